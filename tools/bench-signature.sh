#!/bin/sh
# The bench signature check: `varn-tool bench` must count exactly the nodes named by the
# newest commit message that has a "Bench: N" line, and, once a commit message has a
# "Bench extended: N" line, the bench with "Varn Extended History Pruning" on must count
# the N of the newest such line. A change of the search or the evaluation that changes a
# count says so in its commit message.
#   tools/bench-signature.sh VARN_TOOL REPOSITORY
# Exit 0 when they agree, 1 when they differ, 77 (skipped) without git history or count.
tool=$1
repo=$2
if ! git -C "$repo" rev-parse --git-dir >/dev/null 2>&1; then
  echo "no git history: skipped"
  exit 77
fi
expected=$(git -C "$repo" log --format=%B 2>/dev/null | sed -n 's/^Bench: *\([0-9][0-9]*\) *$/\1/p' | head -n 1)
if [ -z "$expected" ]; then
  echo "no commit message names a bench count: skipped"
  exit 77
fi
actual=$("$tool" bench | sed -n 's/^Nodes searched: \([0-9][0-9]*\)$/\1/p')
echo "bench: $actual nodes, newest commit message says $expected"
[ "$actual" = "$expected" ] || exit 1
extended=$(git -C "$repo" log --format=%B 2>/dev/null | sed -n 's/^Bench extended: *\([0-9][0-9]*\) *$/\1/p' | head -n 1)
[ -z "$extended" ] && exit 0
actual=$("$tool" bench --option "Varn Extended History Pruning=true" | sed -n 's/^Nodes searched: \([0-9][0-9]*\)$/\1/p')
echo "bench extended: $actual nodes, newest commit message says $extended"
[ "$actual" = "$extended" ]

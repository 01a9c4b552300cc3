#!/bin/sh
# The bench signature check: `varn-tool bench` must count exactly the nodes named by the
# newest commit message that has a "Bench: N" line, and, once a commit message has a
# "Bench extended: N" line, the bench with "Varn Extended History Pruning" on must count
# the N of the newest such line; likewise, once one has a "Bench network: N" line, the
# bench with "Varn Network Evaluation" and "Varn Extended History Pruning" on (the
# built-in network). A change of the search, the evaluation or the built-in network that
# changes a count says so in its commit message.
#   tools/bench-signature.sh VARN_TOOL REPOSITORY
# Exit 0 when they agree, 1 when they differ, 77 (skipped) without git history or count.
tool=$1
repo=$2
if ! git -C "$repo" rev-parse --git-dir >/dev/null 2>&1; then
  echo "no git history: skipped"
  exit 77
fi
# The N of the newest commit message line "LABEL: N".
newest() {
  git -C "$repo" log --format=%B 2>/dev/null | sed -n "s/^$1: *\([0-9][0-9]*\) *\$/\1/p" | head -n 1
}
# The node count of a bench with the given options.
count() {
  "$tool" bench "$@" | sed -n 's/^Nodes searched: \([0-9][0-9]*\)$/\1/p'
}
expected=$(newest "Bench")
if [ -z "$expected" ]; then
  echo "no commit message names a bench count: skipped"
  exit 77
fi
actual=$(count)
echo "bench: $actual nodes, newest commit message says $expected"
[ "$actual" = "$expected" ] || exit 1
extended=$(newest "Bench extended")
if [ -n "$extended" ]; then
  actual=$(count --option "Varn Extended History Pruning=true")
  echo "bench extended: $actual nodes, newest commit message says $extended"
  [ "$actual" = "$extended" ] || exit 1
fi
network=$(newest "Bench network")
if [ -n "$network" ]; then
  actual=$(count --option "Varn Network Evaluation=true" --option "Varn Extended History Pruning=true")
  echo "bench network: $actual nodes, newest commit message says $network"
  [ "$actual" = "$network" ] || exit 1
fi
exit 0

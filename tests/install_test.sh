#!/bin/sh
# `cmake --install` of this build (what `make install` runs) into a temporary prefix: the
# tree it makes, the xboard adapter file it writes for that prefix, and the installed
# engine, tool and bitbase library at work.
#
# Usage: install_test.sh CMAKE BUILD_DIR SOURCE_DIR VERSION
set -u
cmake=$1 build=$2 source=$3 version=$4

work=$(mktemp -d "${TMPDIR:-/tmp}/varn-install.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/install_checks.sh"

prefix=$work/prefix
if ! "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "FAIL: cmake --install"
  exit 1
fi

# The files, exactly: nothing in games/ (the package's layout) and nothing of the tests.
(cd "$prefix" && find . -type f | sort) >"$work/files"
sort >"$work/expected" <<'LIST'
./bin/varn
./bin/varn-tool
./lib/varn/egbbso.so
./share/doc/varn/README.bitbases.md
./share/doc/varn/README.md
./share/varn/varn.ini
LIST
if ! diff "$work/expected" "$work/files" >"$work/files.diff"; then
  fail "the installed files differ from the expected list (- expected, + installed):"
  cat "$work/files.diff"
fi
for program in bin/varn bin/varn-tool; do
  [ -x "$prefix/$program" ] || fail "$program is not executable"
done

# The adapter file names this prefix's engine and library and is otherwise the shipped one.
ini=$prefix/share/varn/varn.ini
grep -qx "EngineCommand = $prefix/bin/varn" "$ini" || fail "varn.ini does not name $prefix/bin/varn"
grep -qx "Bitbases Path = $prefix/lib/varn/" "$ini" || fail "varn.ini does not name $prefix/lib/varn/"
changed=$(diff "$source/tools/xboard/varn.ini" "$ini" | grep -c '^>')
[ "$changed" -eq 3 ] || fail "varn.ini differs from the shipped file in $changed lines, expected 3"

check_installed_programs "$prefix/bin" "$prefix/lib/varn/"
checks_end "install"

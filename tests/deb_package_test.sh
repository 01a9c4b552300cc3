#!/bin/sh
# The Debian package as `make package` makes it, built by cpack from this build into a
# temporary directory (the build tree keeps no package). Checks its file list, its control
# fields, that its dependencies name the package of every shared library its programs
# load and of the Gaviota tables the bitbase library reads, and then runs the packaged
# engine, tool and library unpacked: "uci" answers, and the engine given the packaged
# library as "Bitbases Path" scores a queen ending as a mate at a depth where its search
# alone cannot see one.
#
# Usage: deb_package_test.sh CPACK BUILD_DIR VERSION TABLES_DIR
# Exit status 77 (skipped) when cpack, the dpkg tools or readelf are missing.
set -u
cpack=$1 build=$2 version=$3 tables=$4

for tool in "$cpack" dpkg-deb dpkg readelf; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/varn-deb.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/install_checks.sh"

if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack could not build the package"
  exit 1
fi
set -- "$work"/out/*.deb
[ $# -eq 1 ] && [ -f "$1" ] || { echo "FAIL: cpack made no single .deb: $*"; exit 1; }
deb=$1
echo "package: $(basename "$deb")"

# The regular files, exactly: nothing of the build tree (tests, stand-in libraries,
# benchmarks) and nothing in /usr/bin.
dpkg-deb -c "$deb" | awk '$1 ~ /^-/ { print $1, $NF }' | sort >"$work/files"
sort >"$work/expected" <<'EOF'
-rw-r--r-- ./usr/lib/varn/egbbso.so
-rw-r--r-- ./usr/share/doc/varn/README.bitbases.md
-rw-r--r-- ./usr/share/doc/varn/README.md
-rw-r--r-- ./usr/share/varn/varn.ini
-rwxr-xr-x ./usr/games/varn
-rwxr-xr-x ./usr/games/varn-tool
EOF
if ! diff "$work/expected" "$work/files" >"$work/files.diff"; then
  fail "the package's files differ from the expected list (- expected, + packaged):"
  cat "$work/files.diff"
fi

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
check_field() {
  value=$(field "$1")
  [ "$value" = "$2" ] || fail "$1 is '$value', expected '$2'"
}
check_field Package varn
check_field Version "$version"
check_field Section games
check_field Architecture "$(dpkg --print-architecture)"
field Maintainer | grep -q '^[^<]*[^ <][^<]* <[^@>]*@[^>]*>$' || fail "Maintainer '$(field Maintainer)' is no 'Name <address>'"
[ -n "$(field Description)" ] || fail "no Description"

# The package names in Depends, without versions.
depends=$(field Depends | tr ',' '\n' | sed 's/(.*)//; s/|.*//; s/[[:space:]]//g' | grep -v '^$')
echo "depends:" $depends
depends_on() { echo "$depends" | grep -qx "$1"; }
for needed in libgaviotatb1 gaviotatb libc6; do
  depends_on "$needed" || fail "Depends does not name $needed"
done

# The owner of a file as dpkg knows it; with a merged /usr a library found in /lib may be
# registered under /usr/lib, or the other way round.
owner() {
  for candidate in "$1" "/usr$1" "${1#/usr}"; do
    found=$(dpkg -S "$candidate" 2>/dev/null | head -n 1 | sed 's/:.*//; s/,.*//')
    [ -n "$found" ] && { echo "$found"; return 0; }
  done
  return 1
}

# Unpack, then every shared library a packaged program links directly (its NEEDED
# entries, found where the loader finds them) must come from a package that Depends
# names, and so must the tables the bitbase library reads. What those libraries load in
# turn (zlib for Gaviota's) is their own packages' dependency.
root=$work/root
dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg-deb -x"; exit 1; }
for program in usr/games/varn usr/games/varn-tool usr/lib/varn/egbbso.so; do
  ldd "$root/$program" >"$work/ldd" 2>&1
  if grep -q "not found" "$work/ldd"; then
    fail "$program: a shared library is not found:"
    cat "$work/ldd"
  fi
  for name in $(readelf -d "$root/$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    library=$(awk -v name="$name" '$1 == name && $2 == "=>" { print $3 }' "$work/ldd")
    [ -n "$library" ] || { fail "$program needs $name, which the loader does not find"; continue; }
    package=$(owner "$library") || { fail "$program loads $library, which no package owns"; continue; }
    depends_on "$package" || fail "$program loads $library from $package, which Depends does not name"
  done
done
package=$(owner "$tables") || package="(none)"
depends_on "$package" || fail "the bitbase library reads $tables, of package $package, which Depends does not name"

# The packaged engine, tool and library at work.
check_installed_programs "$root/usr/games" "$root/usr/lib/varn/"

checks_end "package"

# Checks shared by the install and package tests (sourced by tests/install_test.sh and
# tests/deb_package_test.sh): a failure counter, and the installed programs at work.

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Ends the test: status 1 when any check failed.
checks_end() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "$1 checks passed"
  exit 0
}

# check_installed_programs BINDIR EGBBDIR: the installed engine answers "uci" with the name
# of the version the caller sets in $version (the project's, from CMake); given
# EGBBDIR (with its trailing slash) as "Bitbases Path" it scores a queen ending as a mate
# at a depth where its search alone cannot see one; the installed tool probes the library.
check_installed_programs() {
  bindir=$1 egbbdir=$2
  printf 'uci\nquit\n' | timeout 20 "$bindir/varn" >"$work/uci.out" 2>&1
  grep -qx "id name Varn ${version}SE" "$work/uci.out" || fail "$bindir/varn gave no 'id name Varn ${version}SE' line"
  grep -qx "uciok" "$work/uci.out" || fail "$bindir/varn gave no 'uciok'"

  # A queen against the bare king, mate in 6 moves: two plies of search alone score it in
  # centipawns; with the library loaded, the probes inside the search see the mate.
  fen="8/8/8/8/8/2k5/8/KQ6 w - - 0 1"
  without=$(kqk_score "$bindir/varn" "")
  with=$(kqk_score "$bindir/varn" "setoption name Bitbases Path value $egbbdir
")
  echo "KQK at depth 2: without bitbases '$without', with $egbbdir '$with'"
  case $without in cp\ *) ;; *) fail "without bitbases the score is '$without', expected centipawns" ;; esac
  [ "$with" = "mate 6" ] || fail "with $egbbdir the score is '$with', expected 'mate 6'"

  # The tool asks the library itself: mate in 11 plies, 30000 - 11.
  probe=$("$bindir/varn-tool" probe --path "$egbbdir" "$fen" 2>&1 | tail -n 1)
  [ "$probe" = "29989" ] || fail "varn-tool probe --path $egbbdir gave '$probe', expected 29989"
}

# The score of the last principal variation of a depth-2 search of the KQK position.
kqk_score() {
  printf '%sposition fen %s\ngo depth 2\n' "$2" "$fen" | timeout 20 "$1" 2>&1 |
    awk '/^info multipv/ { line = $0 } END { sub(/.* score /, "", line); sub(/ time .*/, "", line); print line }'
}

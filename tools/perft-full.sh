#!/bin/sh
# Runs every position of tests/data/perft.epd to every depth it lists through
# "varn-tool perft" and reports each mismatch; exit status 1 if there is any.
# Usage: tools/perft-full.sh [VARN_TOOL] [EPD]
tool=${1:-build/release/varn-tool}
epd=${2:-tests/data/perft.epd}
failures=0
checked=0
while IFS= read -r line; do
  [ -z "$line" ] && continue
  fen=${line%% ;*}
  counts=${line#* ;}
  for field in $(echo ";$counts" | tr ';' '\n' | tr -d ' '); do
    depth=$(echo "$field" | sed 's/^D\([0-9]*\).*/\1/')
    want=$(echo "$field" | sed 's/^D[0-9]*//')
    got=$("$tool" perft "$depth" "$fen")
    checked=$((checked + 1))
    if [ "$got" != "$want" ]; then
      echo "MISMATCH $fen depth $depth: expected $want, got $got"
      failures=$((failures + 1))
    fi
  done
done < "$epd"
echo "perft-full: $checked counts checked, $failures mismatches"
[ "$failures" -eq 0 ]

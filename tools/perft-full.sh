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
  # The fields after the FEN, one ";Dn count" per depth, as "n count" lines.
  fields=$(echo "${line#"$fen"}" | tr ';' '\n' | sed -n 's/^ *D\([0-9][0-9]*\) \{1,\}\([0-9][0-9]*\) *$/\1 \2/p')
  while read -r depth want; do
    [ -z "$depth" ] && continue
    got=$("$tool" perft "$depth" "$fen")
    checked=$((checked + 1))
    if [ "$got" != "$want" ]; then
      echo "MISMATCH $fen depth $depth: expected $want, got $got"
      failures=$((failures + 1))
    fi
  done <<EOT
$fields
EOT
done < "$epd"
echo "perft-full: $checked counts checked, $failures mismatches"
[ "$failures" -eq 0 ]

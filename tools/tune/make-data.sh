#!/bin/sh
# Makes the tuner's training positions from games the referee plays at a fixed depth:
# Varn against itself, against Glaurung and against Stockfish, each from random opening
# lines (the referee's openings, four random plies after each), every position after
# the opening labelled with the game's result, then the quiet positions kept once each.
#
#   tools/tune/make-data.sh OUTDIR [SELF SELF2 GLAURUNG STOCKFISH [DEPTH]]
#
# (the numbers of games of each set; the defaults are those of the shipped fit).
#
# Run from the source root after `make release`. Four games at once in all (two
# self-play, one against each other engine); wall time about as long as the longest set. The engines search to a fixed depth on
# one thread, so the games, and with them the positions, come out the same on every
# run (up to the order in which parallel games finish).
set -eu
out=${1:?usage: make-data.sh OUTDIR [SELF SELF2 GLAURUNG STOCKFISH [DEPTH]]}
self_games=${2:-1361}
self2_games=${3:-833}
glaurung_games=${4:-1087}
stockfish_games=${5:-1445}
depth=${6:-5}
bin=build/release
mkdir -p "$out"

for set in self:11 self2:44 glaurung:22 stockfish:33; do
    "$bin/varn-tune" openings 20000 4 "${set#*:}" tools/referee/openings.txt > "$out/open-${set%%:*}.txt"
done

common="--depth $depth --resign 4 1500"
# Self-play: the pair of games of an opening (colours swapped) would be the same game
# twice at a fixed depth, so in the second set the second engine skips the lazy exit,
# which changes its search enough for the pair to differ.
(
    "$bin/varn-referee" --engine1 "$bin/varn" --engine2 "$bin/varn" --option OwnBook=false \
        --openings "$out/open-self.txt" --games "$self_games" --concurrency 2 $common \
        --positions "$out/pos-self.txt" > "$out/games-self.txt"
    "$bin/varn-referee" --engine1 "$bin/varn" --engine2 "$bin/varn" --option OwnBook=false \
        --option2 "Varn Lazy Eval=false" \
        --openings "$out/open-self2.txt" --games "$self2_games" --concurrency 2 $common \
        --positions "$out/pos-self2.txt" > "$out/games-self2.txt"
) &
"$bin/varn-referee" --engine1 "$bin/varn" --option1 OwnBook=false \
    --engine2 /usr/games/glaurung --option2 Threads=1 --option2 OwnBook=false \
    --openings "$out/open-glaurung.txt" --games "$glaurung_games" $common \
    --positions "$out/pos-glaurung.txt" > "$out/games-glaurung.txt" &
"$bin/varn-referee" --engine1 "$bin/varn" --option1 OwnBook=false \
    --engine2 /usr/games/stockfish --option2 Threads=1 \
    --openings "$out/open-stockfish.txt" --games "$stockfish_games" $common \
    --positions "$out/pos-stockfish.txt" > "$out/games-stockfish.txt" &
wait

cat "$out/pos-self.txt" "$out/pos-self2.txt" "$out/pos-glaurung.txt" "$out/pos-stockfish.txt" > "$out/positions-all.txt"
"$bin/varn-tune" filter "$out/positions-all.txt" "$out/quiet.txt"
wc -l "$out/quiet.txt"

#!/bin/sh
# Makes the tuner's training positions from games the referee plays at a fixed node count
# per move (every move costs about the same search in every phase, as at a clock, unlike a
# fixed depth): Varn against itself, against Glaurung and against a weakened Stockfish,
# from random opening lines, every position after the opening labelled with the game's
# result, then the quiet positions kept once each.
#
#   tools/tune/make-data-nodes.sh OUTDIR [SELF GLAURUNG STOCKFISH SELF2 [NODES [SEED]]]
#
# (the numbers of games of each set, the nodes per move, and the seed of the openings).
#
# Run from the source root after `make release` (or with VARN_BIN naming a folder holding
# copies of varn, varn-referee and varn-tune, so that a rebuild cannot touch a running
# set). Three games at once in all: self-play, the games against Glaurung, and the games
# against Stockfish followed by a second self-play set; each engine on one thread, Varn
# without its book. In self-play one engine runs the extended history pruning (the second
# in the first set, the first in the second), so that the two games of an opening
# (colours swapped) differ; Stockfish plays at "Skill Level" 4, about Varn's strength at
# these node counts, which also varies its moves (and makes its games' results follow the
# position less: their K is far below the others'). A side whose own score stays below -15 pawns for 4 of its moves
# resigns; games a fault decided are left out. The sets' positions files are written as
# games end, so a stopped run still leaves whole games.
set -eu
out=${1:?usage: make-data-nodes.sh OUTDIR [SELF GLAURUNG STOCKFISH SELF2 [NODES [SEED]]]}
self_games=${2:-8000}
glaurung_games=${3:-4000}
stockfish_games=${4:-255}
self2_games=${5:-8000}
nodes=${6:-10000}
seed=${7:-100}
bin=${VARN_BIN:-build/release}
mkdir -p "$out"

for set in self:1 glaurung:2 stockfish:3 self2:4; do
    "$bin/varn-tune" openings 40000 4 "$((seed + ${set#*:}))" tools/referee/openings.txt \
        > "$out/open-${set%%:*}.txt"
done

common="--nodes $nodes --resign 4 1500 --option Hash=16"
"$bin/varn-referee" --engine1 "$bin/varn" --engine2 "$bin/varn" --option OwnBook=false \
    --option2 "Varn Extended History Pruning=true" \
    --openings "$out/open-self.txt" --games "$self_games" $common \
    --positions "$out/pos-self.txt" > "$out/games-self.txt" &
"$bin/varn-referee" --engine1 "$bin/varn" --option1 OwnBook=false \
    --engine2 /usr/games/glaurung --option2 Threads=1 --option2 OwnBook=false \
    --openings "$out/open-glaurung.txt" --games "$glaurung_games" $common \
    --positions "$out/pos-glaurung.txt" > "$out/games-glaurung.txt" &
(
    "$bin/varn-referee" --engine1 "$bin/varn" --option1 OwnBook=false \
        --engine2 /usr/games/stockfish --option2 Threads=1 --option2 "Skill Level=4" \
        --openings "$out/open-stockfish.txt" --games "$stockfish_games" $common \
        --positions "$out/pos-stockfish.txt" > "$out/games-stockfish.txt"
    "$bin/varn-referee" --engine1 "$bin/varn" --engine2 "$bin/varn" --option OwnBook=false \
        --option1 "Varn Extended History Pruning=true" \
        --openings "$out/open-self2.txt" --games "$self2_games" $common \
        --positions "$out/pos-self2.txt" > "$out/games-self2.txt"
) &
wait

cat "$out/pos-self.txt" "$out/pos-glaurung.txt" "$out/pos-stockfish.txt" "$out/pos-self2.txt" \
    > "$out/positions-all.txt"
"$bin/varn-tune" filter "$out/positions-all.txt" "$out/quiet.txt"
wc -l "$out/quiet.txt"

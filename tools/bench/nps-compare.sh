#!/bin/sh
# Nodes per second of Varn and of another UCI engine (glaurung by default) on the same
# positions, one thread each, searched in turn for the same fixed time; prints each
# engine's speed per position and the ratio Varn / other.
#   tools/bench/nps-compare.sh [VARN [OTHER [SECONDS [RUNS]]]]
# Speeds are the last "nps" each engine reports. Engines count nodes in their own ways, so
# the ratio compares search speed only roughly; run it on an otherwise idle machine.
# One engine's speed on one position can move by a fifth from one run to the next on a
# shared machine, so a single run's ratio is good to a few per cent at best: RUNS > 1
# repeats the whole set and ends with the ratio of the speeds summed over every run.
varn=${1:-build/release/varn}
other=${2:-/usr/games/glaurung}
seconds=${3:-5}
runs=${4:-1}
ms=$((seconds * 1000))

# The last nps figure an engine prints for one position.
nps_of() {
    engine=$1
    position=$2
    {
        echo uci
        echo "setoption name Threads value 1"
        echo "setoption name Number of Threads value 1"
        echo "setoption name Hash value 64"
        echo "setoption name OwnBook value false"
        echo isready
        echo "position $position"
        echo "go movetime $ms"
        sleep $((seconds + 1))
        echo quit
    } | "$engine" 2>/dev/null | sed -n 's/.* nps \([0-9][0-9]*\).*/\1/p' | tail -n 1
}

echo "one thread each, $seconds s per position; nps of $varn and $other"
pooled_varn=0
pooled_other=0
run=1
while [ "$run" -le "$runs" ]; do
    [ "$runs" -gt 1 ] && echo "run $run of $runs"
    total_varn=0
    total_other=0
    for position in \
        "startpos" \
        "startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 f1e1 b7b5 a4b3 d7d6 c2c3 e8g8" \
        "fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1" \
        "fen r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w - - 0 1" \
        "fen 2q1rr1k/3bbnnp/p2p1pp1/2pPp3/PpP1P1P1/1P2BNNP/2BQ1PRK/7R b - - 0 1" \
        "fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"; do
        a=$(nps_of "$varn" "$position")
        b=$(nps_of "$other" "$position")
        echo "$a $b $position" | awk '{ printf "varn %9d  other %9d  ratio %.2f   %s", $1, $2, $1 / $2, $3; for (i = 4; i <= NF && i <= 6; i++) printf " %s", $i; printf "\n" }'
        total_varn=$((total_varn + a))
        total_other=$((total_other + b))
    done
    echo "$total_varn $total_other" | awk '{ printf "mean ratio (sum of speeds): %.2f\n", $1 / $2 }'
    pooled_varn=$((pooled_varn + total_varn))
    pooled_other=$((pooled_other + total_other))
    run=$((run + 1))
done
if [ "$runs" -gt 1 ]; then
    echo "$pooled_varn $pooled_other $runs" | awk '{ printf "pooled ratio over %d runs (sum of speeds): %.3f\n", $3, $1 / $2 }'
fi

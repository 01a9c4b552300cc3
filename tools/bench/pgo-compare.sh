#!/bin/sh
# Bench speed of the plain release build against the profile-guided one (make release,
# make profile-build). The runs alternate, release then profile, on one core, so that both
# builds see the same state of the machine; prints every run, both medians and the ratio
# profile / release. Both builds must search the same tree: every run has to count the
# same nodes, or the script says so and exits with status 1.
#   tools/bench/pgo-compare.sh [CORE [RUNS [RELEASE_TOOL [PROFILE_TOOL]]]]
# CORE defaults to 14 (pick one the other work on the machine leaves free), RUNS to 5.
core=${1:-14}
runs=${2:-5}
release=${3:-build/release/varn-tool}
profile=${4:-build/profile/varn-tool}

for tool in "$release" "$profile"; do
    if [ ! -x "$tool" ]; then
        echo "pgo-compare: no $tool (make release, make profile-build)" >&2
        exit 2
    fi
done

# One bench on the chosen core: "NODES NPS".
bench_once() {
    taskset -c "$core" "$1" bench | awk '
        /^Nodes searched:/ { nodes = $3 }
        /^Nodes\/second:/  { nps = $2 }
        END { print nodes, nps }'
}

# The median of the numbers on standard input, one a line.
median() {
    sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.0f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "bench on core $core, $runs runs each, alternating: release $release, profile $profile"
list_release=""
list_profile=""
counts=""
i=1
while [ "$i" -le "$runs" ]; do
    set -- $(bench_once "$release")
    echo "run $i  release  nodes $1  nps $2"
    counts="$counts $1"
    list_release="$list_release $2"
    set -- $(bench_once "$profile")
    echo "run $i  profile  nodes $1  nps $2"
    counts="$counts $1"
    list_profile="$list_profile $2"
    i=$((i + 1))
done

median_release=$(printf '%s\n' $list_release | median)
median_profile=$(printf '%s\n' $list_profile | median)
echo "release nps:$list_release"
echo "profile nps:$list_profile"
echo "median release $median_release  median profile $median_profile" |
    awk -v r="$median_release" -v p="$median_profile" '{ print; printf "ratio profile / release %.3f\n", p / r }'

distinct=$(printf '%s\n' $counts | sort -u)
if [ "$(printf '%s\n' "$distinct" | wc -l)" -ne 1 ]; then
    echo "node counts differ between runs:" $distinct
    exit 1
fi
echo "every run searched $distinct nodes"

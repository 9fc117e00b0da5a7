#!/bin/sh
# Runs bench_scan of a given commit beside bench_scan of this working tree, on the
# same machine in the same session, and prints each case's time and the ratio
# (old time / new time), so a speed-up holds whatever the machine.
#
#   bench/compare_scan.sh <commit> [rounds]
#
# The commit is built in a temporary clone (release preset), this tree in its own
# build/release. For each case the two programs run in turn, rounds times (default 5),
# each run with five repetitions; the figure per case and program is the median over
# the rounds of each run's median CPU time. A case that one program lacks is shown
# without a ratio.
set -eu

if [ $# -lt 1 ]; then
    echo "usage: $0 <commit> [rounds]" >&2
    exit 2
fi
base_commit=$1
rounds=${2:-5}
case $rounds in
    '' | *[!0-9]*) echo "rounds must be a number: $rounds" >&2; exit 2 ;;
esac
jobs=${JOBS:-4}
root=$(cd "$(dirname "$0")/.." && pwd)

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT INT TERM

echo "== building $base_commit in a temporary clone"
git clone -q "$root" "$tmp/base"
git -C "$tmp/base" checkout -q "$base_commit"
(cd "$tmp/base" && cmake --preset release >/dev/null &&
    cmake --build --preset release -j "$jobs" --target bench_scan >/dev/null)
old="$tmp/base/build/release/bin/bench_scan"

echo "== building this tree"
(cd "$root" && cmake --preset release >/dev/null &&
    cmake --build --preset release -j "$jobs" --target bench_scan >/dev/null)
new="$root/build/release/bin/bench_scan"

# One run of one case: "name cpu_time_ns", the median of five repetitions.
run() {
    "$1" --benchmark_filter="^$2\$" --benchmark_repetitions=5 \
        --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
        awk -F, '$1 ~ /_median"$/ {
            name = $1; gsub(/"/, "", name); sub(/_median$/, "", name)
            t = $4
            if ($5 == "us") t *= 1000; else if ($5 == "ms") t *= 1000000
            print name, t }'
}

# The cases of either program, each run by both in turn (old, new), round after round,
# so that a change in the machine's load falls on both alike.
cases=$( ("$old" --benchmark_list_tests; "$new" --benchmark_list_tests) 2>/dev/null | sort -u)
echo "== load before: $(uptime)"
i=0
while [ "$i" -lt "$rounds" ]; do
    for c in $cases; do
        run "$old" "$c" | sed 's/^/old /' >>"$tmp/times"
        run "$new" "$c" | sed 's/^/new /' >>"$tmp/times"
    done
    i=$((i + 1))
done
echo "== load after:  $(uptime)"

# The median over the runs of each program, then the ratio per case.
printf "%-26s %14s %14s %8s\n" "case" "old ns" "new ns" "ratio"
LC_ALL=C sort -k2,2 -k1,1 -k3,3g "$tmp/times" | awk '
    function median(list, n,   parts) {
        split(list, parts, " ")
        return n % 2 ? parts[(n + 1) / 2] : (parts[n / 2] + parts[n / 2 + 1]) / 2
    }
    { key = $2 SUBSEP $1; values[key] = values[key] " " $3; count[key]++; cases[$2] = 1 }
    END {
        for (c in cases) {
            if (!count[c SUBSEP "old"] || !count[c SUBSEP "new"]) {
                # A case that only one of the two programs has.
                o = count[c SUBSEP "old"] ? sprintf("%.0f", median(values[c SUBSEP "old"], count[c SUBSEP "old"])) : "-"
                n = count[c SUBSEP "new"] ? sprintf("%.0f", median(values[c SUBSEP "new"], count[c SUBSEP "new"])) : "-"
                printf "%-26s %14s %14s %8s\n", c, o, n, "-"
                continue
            }
            o = median(values[c SUBSEP "old"], count[c SUBSEP "old"])
            n = median(values[c SUBSEP "new"], count[c SUBSEP "new"])
            printf "%-26s %14.0f %14.0f %7.2fx\n", c, o, n, o / n
        }
    }' | LC_ALL=C sort

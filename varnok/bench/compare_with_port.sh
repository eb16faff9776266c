#!/usr/bin/env bash
# Times the built varnok against the straightforward port it replaced (commit dc88fd2: plain
# in-order sums, every pass parsing the text) on the benchmark's generated jobs, the two
# programs run alternately, best of three each; checks that their outputs are identical.
#   varnok/bench/compare_with_port.sh <varnok binary> <varnok_bench binary>
set -euo pipefail
bin=$(realpath "$1") bench=$(realpath "$2")
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git -C "$root" archive dc88fd2 | tar -x -C "$work"
cmake -S "$work" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DPROGRAMS=varnok >/dev/null
cmake --build "$work/build" --target varnok >/dev/null
port="$work/build/varnok/varnok"
"$bench" --write-jobs="$work/jobs" --benchmark_filter=none >/dev/null 2>&1
seconds() { local s=$(date +%s.%N); "$@" > "$work/out"; awk -v a="$s" -v b="$(date +%s.%N)" 'BEGIN { print b - a }'; }
smaller() { awk -v a="$1" -v b="$2" 'BEGIN { print (a < b ? a : b) }'; }
for side in 14 28; do
    job="$work/jobs/job$side.pat"
    best_port=999999 best_new=999999
    for run in 1 2 3; do
        t=$(seconds "$port" -t31 -a "$job"); mv "$work/out" "$work/port.out"
        best_port=$(smaller "$t" "$best_port")
        t=$(seconds "$bin" -t31 -a "$job"); mv "$work/out" "$work/new.out"
        best_new=$(smaller "$t" "$best_new")
    done
    mask='s/training completed in [0-9]+ seconds/training completed in N seconds/'
    if ! cmp -s <(sed -E "$mask" "$work/port.out") <(sed -E "$mask" "$work/new.out"); then
        echo "${side}x${side}: outputs differ!" >&2
        exit 1
    fi
    passes=$(grep -o 'passes thru file: [0-9]*' "$work/new.out" | grep -o '[0-9]*$')
    printf '%sx%s: %s passes; port %.2f s, now %.3f s, ratio %.1f; outputs identical\n' \
        "$side" "$side" "$passes" "$best_port" "$best_new" "$(awk -v a="$best_port" -v b="$best_new" 'BEGIN { print a / b }')"
done

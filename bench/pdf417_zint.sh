#!/usr/bin/env bash
# The zint command line encoding the same three PDF417 pieces as bench_print's BM_Pdf417Set,
# for comparison: prints the time per set (three zint runs).
#   bench/pdf417_zint.sh [path/to/bench_print]
set -euo pipefail
bench=${1:-build-bench/bench/bench_print}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
VARNOOK_BENCH_PIECES="$work" "$bench" --benchmark_filter=Pdf417Set --benchmark_min_time=0.01 > /dev/null
runs=50
start=$(date +%s.%N)
for _ in $(seq 1 $runs); do
  for i in 1 2 3; do
    zint -b 55 --binary --secure=6 --structapp=$i,3,123456 -i "$work/piece$i.bin" --filetype=SVG -o "$work/out$i.svg"
  done
done
end=$(date +%s.%N)
awk -v s="$start" -v e="$end" -v n=$runs 'BEGIN { printf "zint command line: %.1f ms per 3-symbol set\n", (e - s) * 1000 / n }'

#!/usr/bin/env bash
# End to end: keyed records (method 3, default 100) sent one at a time over a real pseudo-terminal
# pair into `varnook feed --pdf-dir`, each at a random moment; for each, the time from writing its
# line end to its PDF being in place (the job handed over, drawn and written). Prints the median
# and the 90th percentile. bench_feedlatency times the hand-over alone.
#   bench/feed_latency.sh [path/to/varnook] [records]
set -euo pipefail
cd "$(dirname "$0")/.."
varnook=$(realpath "${1:-build/varnook}")
records=${2:-100}
source bench/feed_pty.sh
mkdir -p "$work/home" "$work/out"
cp "examples/labels/CABINET PARTS.LBL" "$work/home/cab.lbl"
seq 1 "$records" | awk '{ printf "Q%04d,CAB,PRG%d,600,400,18,Oak,YN\n", $1, $1 }' > "$work/home/parts.csv"
start_pty_pair
printf '[CommSpecs]\nCSVFromSerialPort= 1\nDataMethod= 3\nDataFieldNumber= 1\nPort= 1\nBaudRate=9600\nParity=None\nBits=8\nStopBits=1\n[RawPorts]\nCOM1=%s\n' \
  "$work/ttyA" > "$work/home/QUORLB.INI"
"$varnook" feed --home "$work/home" --label "$work/home/cab.lbl" --data "$work/home/parts.csv" --pdf-dir "$work/out" 2> "$work/log" &
feed_pid=$!
sleep 1.5  # the feed opens the port at its first tick
exec 3> "$work/ttyB"
: > "$work/times"
for i in $(seq 1 "$records"); do
  pdf=$(printf '%s/out/job-%06d.pdf' "$work" "$i")
  printf 'PRG%d,x' "$i" >&3
  sleep "$(printf "0.%03d" $(( RANDOM % 250 + 50 )))"
  start=$(date +%s%N)
  printf '\r\n' >&3
  while [ ! -e "$pdf" ]; do
    kill -0 "$feed_pid" 2>/dev/null || { cat "$work/log" >&2; exit 1; }
  done
  echo $(( ($(date +%s%N) - start) / 1000 )) >> "$work/times"
done
exec 3>&-
sort -n "$work/times" | awk -v n="$records" '{ t[NR] = $1 } END {
  printf "varnook feed: %d keyed records, line end to PDF in place: median %.1f ms, 90th percentile %.1f ms, max %.1f ms\n",
    n, t[int((NR + 1) / 2)] / 1000, t[int(NR * 0.9 + 0.5)] / 1000, t[NR] / 1000 }'

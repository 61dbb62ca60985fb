#!/usr/bin/env bash
# End to end: a burst of complete label records (default 10,000) sent over a real pseudo-terminal
# pair into `varnook feed --pdf-dir` (20 labels a sheet, one PDF per sheet). Prints the time from
# the first byte sent to the last PDF in place, records per second and the feed's peak memory.
# Run it with 10000 and with 50000: the peak memory should not grow with the number of records.
#   bench/feed_cli.sh [path/to/varnook] [records]
set -euo pipefail
cd "$(dirname "$0")/.."
varnook=$(realpath "${1:-build/varnook}")
records=${2:-10000}
source bench/feed_pty.sh
seq 1 "$records" | awk '{ printf "Part %d,Cabinet %d,PRG%d,%d,%d,White melamine 18\r\n", $1, $1/12, $1, 300+$1%900, 200+$1%500 }' > "$work/burst"
style='FontName=15;ObjectFontName=\"Arial\";FontSize=10;FontBold=0;'
{
  echo '{"format":"tallimo-label","version":1,"pageWidth":5760,"pageHeight":1440,"objects":['
  echo '{"name":"Lab","kind":12,"x":-1000,"y":-1000,"width":0,"height":0,"data":"","attributes":"DataSet=Custom CSV;KFd1= 3;KFd2= 4;KFd3= 5;LabPerPage=20;PLoLabWidth=4;PLoLabHeight=1;PLoTop=0.5;PLoLeft=0.15625;PLoVSpace=0.1875;PLoHeight=11;PLoWidth=8.5;"},'
  for f in 1 2 3 4 5 6; do
    x=$(( 100 + (f - 1) % 2 * 2800 )); y=$(( 80 + (f - 1) / 2 * 420 ))
    echo "{\"name\":\"DAT$f\",\"kind\":1,\"x\":$x,\"y\":$y,\"width\":2600,\"height\":300,\"data\":\"Field\",\"attributes\":\"${style}FldNumb= $f;Text=Field\"},"
  done
  echo '{"name":"GEORECTANGLE1","kind":9,"x":40,"y":40,"width":5680,"height":1360,"data":"","attributes":""}'
  echo ']}'
} > "$work/bench.lbl"
mkdir -p "$work/home" "$work/out"
start_pty_pair
printf '[CommSpecs]\nCSVFromSerialPort= 1\nDataMethod= 1\nPort= 1\nBaudRate=9600\nParity=None\nBits=8\nStopBits=1\n[RawPorts]\nCOM1=%s\n' \
  "$work/ttyA" > "$work/home/QUORLB.INI"
"$varnook" feed --home "$work/home" --label "$work/bench.lbl" --pdf-dir "$work/out" 2> "$work/log" &
feed_pid=$!
sleep 1.5  # the feed opens the port at its first tick
pages=$(( (records + 19) / 20 ))
start=$(date +%s.%N)
cat "$work/burst" > "$work/ttyB"
last=$(printf 'job-%06d.pdf' "$pages")
while [ ! -e "$work/out/$last" ]; do
  sleep 0.05
  kill -0 "$feed_pid" 2>/dev/null || { cat "$work/log" >&2; exit 1; }
done
end=$(date +%s.%N)
kilobytes=$(awk '/^VmHWM:/ { print $2 }' "/proc/$feed_pid/status")
kill -TERM "$feed_pid"
wait "$feed_pid" || true
feed_pid=""
printed=$(grep -c '^job-' "$work/log" || true)
awk -v a="$start" -v b="$end" -v n="$records" -v p="$printed" -v kb="$kilobytes" \
  'BEGIN { s = b - a; printf "varnook feed: %d records, %d sheets in %.2f s = %.0f records/s, peak memory %.0f MB\n", n, p, s, n / s, kb / 1024 }'

#!/usr/bin/env bash
# End to end: `varnook print` of 10,000 labels (20 to a sheet, 6 data fields, a text, a date, a
# machine field and 2 shapes) to PDF. Prints the time, labels per second and peak memory.
#   bench/print_cli.sh [path/to/varnook] [labels]
set -euo pipefail
cd "$(dirname "$0")/.."
varnook=${1:-build/varnook}
# VARNOOK_BENCH_KEEP=DIR keeps the job (bench.lbl, parts.csv, home, out.pdf) in DIR.
if [ -n "${VARNOOK_BENCH_KEEP:-}" ]; then
  work=$VARNOOK_BENCH_KEEP
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
labels=${2:-10000}
seq 1 "$labels" | awk '{ printf "Part %d,Cabinet %d,PRG%d,%d,%d,White melamine 18\r\n", $1, $1/12, $1, 300+$1%900, 200+$1%500 }' > "$work/parts.csv"
style='FontName=15;ObjectFontName=\"Arial\";FontSize=10;FontBold=0;'
{
  echo '{"format":"tallimo-label","version":1,"pageWidth":5760,"pageHeight":1440,"objects":['
  echo '{"name":"Lab","kind":12,"x":-1000,"y":-1000,"width":0,"height":0,"data":"","attributes":"DataSet=Custom CSV;KFd1= 3;KFd2= 4;KFd3= 5;LabPerPage=20;PLoLabWidth=4;PLoLabHeight=1;PLoTop=0.5;PLoLeft=0.15625;PLoVSpace=0.1875;PLoHeight=11;PLoWidth=8.5;"},'
  for f in 1 2 3 4 5 6; do
    x=$(( 100 + (f - 1) % 2 * 2800 )); y=$(( 80 + (f - 1) / 2 * 420 ))
    echo "{\"name\":\"DAT$f\",\"kind\":1,\"x\":$x,\"y\":$y,\"width\":2600,\"height\":300,\"data\":\"Field\",\"attributes\":\"${style}FldNumb= $f;Text=Field\"},"
  done
  echo "{\"name\":\"TXT1\",\"kind\":1,\"x\":100,\"y\":1150,\"width\":900,\"height\":250,\"data\":\"Printed\",\"attributes\":\"${style}Text=Printed\"},"
  echo "{\"name\":\"DTE1\",\"kind\":1,\"x\":1000,\"y\":1150,\"width\":1400,\"height\":250,\"data\":\"MM/DD/YY\",\"attributes\":\"${style}Text=MM/DD/YY\"},"
  echo "{\"name\":\"FLD1\",\"kind\":1,\"x\":4000,\"y\":1150,\"width\":900,\"height\":250,\"data\":\"MF\",\"attributes\":\"${style}Text=MF\"},"
  echo '{"name":"GEOHLINE1","kind":8,"x":100,"y":1100,"width":5500,"height":0,"data":"","attributes":""},'
  echo '{"name":"GEORECTANGLE1","kind":9,"x":40,"y":40,"width":5680,"height":1360,"data":"","attributes":""}'
  echo ']}'
} > "$work/bench.lbl"
mkdir -p "$work/home"
/usr/bin/time -f "%e %M" -o "$work/time" "$varnook" print --home "$work/home" --label "$work/bench.lbl" \
  --data "$work/parts.csv" --pdf "$work/out.pdf"
read -r seconds kilobytes < "$work/time"
pages=$(pdfinfo "$work/out.pdf" | awk '/^Pages:/ { print $2 }')
awk -v s="$seconds" -v kb="$kilobytes" -v n="$labels" -v p="$pages" \
  'BEGIN { printf "varnook print: %d labels, %d pages in %.2f s = %.0f labels/s, peak memory %.0f MB\n", n, p, s, n / s, kb / 1024 }'

#!/usr/bin/env bash
# Large PNG pages: one label on a 100 x 100 inch sheet at 300 dpi (900 megapixels) and on a letter
# sheet at 2400 dpi (538 megapixels), through `varnook print --png`. Prints time and peak memory.
#   bench/png_large.sh [path/to/varnook]
set -euo pipefail
cd "$(dirname "$0")/.."
varnook=${1:-build/varnook}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'Part 1,PRG1,600,400\r\n' > "$work/parts.csv"
mkdir -p "$work/home"
sheet() {  # width height (inches)
  local style='FontName=15;ObjectFontName=\"Arial\";FontSize=10;FontBold=0;'
  echo '{"format":"tallimo-label","version":1,"pageWidth":5760,"pageHeight":1440,"objects":['
  echo "{\"name\":\"Lab\",\"kind\":12,\"x\":-1000,\"y\":-1000,\"width\":0,\"height\":0,\"data\":\"\",\"attributes\":\"DataSet=Custom CSV;KFd1= 2;LabPerPage=1;PLoLabWidth=4;PLoLabHeight=1;PLoTop=0.5;PLoLeft=0.5;PLoHeight=$2;PLoWidth=$1;\"},"
  echo "{\"name\":\"DAT1\",\"kind\":1,\"x\":100,\"y\":80,\"width\":2600,\"height\":300,\"data\":\"Field\",\"attributes\":\"${style}FldNumb= 1;Text=Field\"},"
  echo '{"name":"GEORECTANGLE1","kind":9,"x":40,"y":40,"width":5680,"height":1360,"data":"","attributes":""}'
  echo ']}'
}
run() {  # width height dpi
  sheet "$1" "$2" > "$work/sheet.lbl"
  rm -rf "$work/png"
  /usr/bin/time -f "%e %M" -o "$work/time" "$varnook" print --home "$work/home" --label "$work/sheet.lbl" \
    --data "$work/parts.csv" --png "$work/png" --dpi "$3" || true
  read -r seconds kilobytes < "$work/time"
  size=$(stat -c %s "$work/png/page-0001.png" 2>/dev/null || echo 0)
  echo "$1 x $2 inches at $3 dpi: $seconds s, peak memory $((kilobytes / 1024)) MB, PNG $((size / 1024)) KB"
}
run 100 100 300
run 8.5 11 2400

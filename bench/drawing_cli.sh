#!/usr/bin/env bash
# End to end: `varnook print` of labels with a part drawing each (20 to a sheet, two data fields
# and the drawing of a 2,000-line TCN program with about 1,200 holes, rows, grooves and routed
# arcs) to PDF. Prints the time, labels per second, peak memory and the PDF's size.
#   bench/drawing_cli.sh [path/to/varnook] [labels] [own|same]
#     own: every label its own program (default); same: one program on every label
set -euo pipefail
cd "$(dirname "$0")/.."
varnook=${1:-build/varnook}
labels=${2:-1000}
mode=${3:-own}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
programs=$labels
[ "$mode" = same ] && programs=1
mkdir -p "$work/cnc" "$work/home"
# The programs: holes (plain numbers and expressions), rows, grooves, routed lines and arcs.
awk -v n="$programs" -v dir="$work/cnc" 'BEGIN {
  for (p = 0; p < n; ++p) {
    f = dir "/P" p
    printf "TCN bench panel\r\n::SIDE=1;3;4;5;6;\r\n::UNm DL=2400 DH=600 DS=18\r\nVARV{\r\n#0=Edge|37\r\n#1=Pitch|32\r\n}VARV\r\nSIDE#1{\r\n" > f
    for (i = 0; i < 1991; ++i) {
      x = (i * 37 + p) % 2300 + 50; y = (i * 53 + p) % 500 + 50; k = i % 10
      if (k < 3) printf "W#81{ ::WTh #1=%d #2=%d #3=12 #1002=8 #205=1 }W\r\n", x, y > f
      else if (k == 3) printf "W#81{ ::WTh #1=l-%d #2=v0 #3=12 #1002=5 }W\r\n", x % 500 > f
      else if (k == 4) printf "W#1902{ ::WTs #8510=%d #8517=%d #8520=32 #8021=%d #8514=-12 #1002=5 }W\r\n", x, x + 96, y > f
      else if (k == 5) printf "W#89{ ::WTr #1=%d #2=%d }W\r\n", x, y > f
      else if (k == 6) printf "W#2201{ #1=%d #2=%d }W\r\n", x + 40, y > f
      else if (k == 7) printf "W#2111{ #1=%d #2=%d #8017=10 #34=0 }W\r\n", x + 50, y - 10 > f
      else if (k == 8) printf "W#2101{ #1=%d #2=%d #34=1 }W\r\n", x + 50, y + 30 > f
      else printf "W#1050{ ::WTg #8510=0 #8511=%d #8517=l }W\r\n", y > f
    }
    printf "}SIDE\r\n" > f
    close(f)
  }
}'
awk -v n="$labels" -v same="$([ "$mode" = same ] && echo 1 || echo 0)" \
  'BEGIN { for (i = 0; i < n; ++i) printf "P%d,2400,600,1111\r\n", same ? 0 : i }' > "$work/parts.csv"
style='FontName=15;ObjectFontName=\"Arial\";FontSize=10;FontBold=0;'
cat > "$work/bench.lbl" <<LBL
{"format":"tallimo-label","version":1,"pageWidth":5760,"pageHeight":1440,"objects":[
{"name":"Lab","kind":12,"x":-1000,"y":-1000,"width":0,"height":0,"data":"","attributes":"DataSet=Custom CSV;KFd1= 1;KFd2= 2;KFd3= 3;KFd5= 4;LabPerPage=20;PLoLabWidth=4;PLoLabHeight=1;PLoTop=0.5;PLoLeft=0.15625;PLoVSpace=0.1875;PLoHeight=11;PLoWidth=8.5;"},
{"name":"DAT1","kind":1,"x":100,"y":100,"width":2600,"height":300,"data":"Program","attributes":"${style}FldNumb= 1;Text=Program"},
{"name":"DAT2","kind":1,"x":100,"y":500,"width":1200,"height":300,"data":"Length","attributes":"${style}FldNumb= 2;Text=Length"},
{"name":"ICN1","kind":7,"x":3000,"y":100,"width":2600,"height":1200,"data":"","attributes":""}
]}
LBL
/usr/bin/time -f "%e %M" -o "$work/time" "$varnook" print --home "$work/home" --label "$work/bench.lbl" \
  --data "$work/parts.csv" --cnc-folder "$work/cnc" --folder-list --pdf "$work/out.pdf"
read -r seconds kilobytes < "$work/time"
pages=$(pdfinfo "$work/out.pdf" | awk '/^Pages:/ { print $2 }')
bytes=$(stat -c %s "$work/out.pdf")
awk -v s="$seconds" -v kb="$kilobytes" -v n="$labels" -v p="$pages" -v m="$mode" -v b="$bytes" \
  'BEGIN { printf "varnook print (%s programs): %d labels, %d pages in %.2f s = %.0f labels/s, peak memory %.0f MB, PDF %.1f MB\n", m, n, p, s, n / s, kb / 1024, b / 1e6 }'

#!/usr/bin/env bash
# The printer path against the PDF path: the 10,000-label job of print_cli.sh printed with
# `varnook print --pdf` and with `--printer` on a private CUPS queue that passes the PDF through
# (scripts/cups-test-server). Prints both times; the queue's file must equal the --pdf file but
# for its dates.
#   bench/print_printer.sh [path/to/varnook] [labels]
set -euo pipefail
cd "$(dirname "$0")/.."
varnook=${1:-build/varnook}
labels=${2:-10000}
work=$(mktemp -d)
chmod 755 "$work"  # the queue's backend runs as another user
cups="$work/cups"
trap 'scripts/cups-test-server stop "$cups" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
scripts/cups-test-server start "$cups" >/dev/null
export CUPS_SERVER="$cups/cups.sock"
VARNOOK_BENCH_KEEP="$work/job" bench/print_cli.sh "$varnook" "$labels"
job="$work/job"
/usr/bin/time -f "%e %M" -o "$work/time" "$varnook" print --home "$job/home" --label "$job/bench.lbl" \
  --data "$job/parts.csv" --printer Labels
read -r seconds kilobytes < "$work/time"
# The job is handed over when the command ends; wait until the queue has written it.
for _ in $(seq 1 600); do
  [ -s "$cups/out/label.pdf" ] && [ -z "$(lpstat -o Labels)" ] && break
  sleep 0.1
done
awk -v s="$seconds" -v kb="$kilobytes" -v n="$labels" \
  'BEGIN { printf "varnook print --printer: %d labels in %.2f s = %.0f labels/s, peak memory %.0f MB\n", n, s, n / s, kb / 1024 }'
mask() { LC_ALL=C sed -E 's/D:[0-9]{14}[^)]*/D:DATE/g' "$1" | cksum; }
if [ "$(mask "$job/out.pdf")" = "$(mask "$cups/out/label.pdf")" ]; then
  echo "the queue's PDF is the --pdf file but for its dates"
else
  echo "the queue's PDF differs from the --pdf file ($(stat -c %s "$cups/out/label.pdf") against $(stat -c %s "$job/out.pdf") bytes)"
fi

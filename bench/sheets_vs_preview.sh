#!/bin/sh
# A merge printed onto sheets of labels as a PDF (Avery L7160, 21 a sheet),
# whole process, beside the continuous preview of the same records into a
# PDF: the wall time of each run and its peak memory (GNU time's maximum
# resident set), then the median of the runs.
#
#   bench/sheets_vs_preview.sh [BUILD_DIR] [RECORDS] [RUNS]
#
# Needs varnello built in BUILD_DIR (default: build).
set -eu

build=${1:-build}
records=${2:-10000}
runs=${3:-3}
varnello=$build/shell/varnello
[ -x "$varnello" ] || { echo "no $varnello: build the varnello target first" >&2; exit 2; }
. "$(dirname "$0")/measure.sh"

dir=$(mktemp -d "${TMPDIR:-/tmp}/sheets_vs_preview.XXXXXX")
trap 'rm -rf "$dir"' EXIT INT TERM

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

awk -v n="$records" 'BEGIN { for (i = 1; i <= n; i++) printf "Name %d,%d Quay Road,Whitby,YO21 %dBX\n", i, i, i % 10 }' \
  > "$dir/records.csv"

bench() {
  name=$1
  shift
  : > "$dir/times"
  : > "$dir/peaks"
  i=1
  while [ "$i" -le "$runs" ]; do
    rm -f "$dir/out.pdf"
    measure "$varnello" print --merge "$dir/records.csv" --quiet "$@" 2>"$dir/report"
    [ ! -s "$dir/report" ] || { echo "$name:" >&2; head -n 3 "$dir/report" >&2; exit 1; }
    echo "$ms" >> "$dir/times"
    echo "$kib" >> "$dir/peaks"
    i=$((i + 1))
  done
  printf '%-22s median %6d ms  (runs: %s)  peak %6d KiB  PDF %d bytes, %s pages\n' "$name" \
    "$(median < "$dir/times")" "$(tr '\n' ' ' < "$dir/times" | sed 's/ $//')" \
    "$(median < "$dir/peaks")" "$(wc -c < "$dir/out.pdf")" \
    "$(pdfinfo "$dir/out.pdf" 2>/dev/null | sed -n 's/^Pages: *//p')"
}

echo "$records records, $runs runs"
bench "sheets (avery-l7160)" --stock avery-l7160 --printer "$dir/out.pdf"
bench "continuous preview" --preview "$dir/out.pdf"

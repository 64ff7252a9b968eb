#!/bin/sh
# Whole-process previews into a PDF: standard labels on the default stock
# and two-part labels (skips 3 and 3) at 1.5 in pitch, the wall time of each
# run and its peak memory (GNU time's maximum resident set), then the median
# of the runs.
#
#   bench/preview_pdf.sh [BUILD_DIR] [COPIES] [RUNS]
#
# Needs varnello and the print_job target built in BUILD_DIR (default: build).
set -eu

build=${1:-build}
copies=${2:-10000}
runs=${3:-5}
job=$build/bench/print_job
varnello=$build/shell/varnello
[ -x "$job" ] || { echo "no $job: build the print_job target first" >&2; exit 2; }
[ -x "$varnello" ] || { echo "no $varnello: build the varnello target first" >&2; exit 2; }
. "$(dirname "$0")/measure.sh"

dir=$(mktemp -d "${TMPDIR:-/tmp}/preview_pdf.XXXXXX")
trap 'rm -rf "$dir"' EXIT INT TERM

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

bench() {
  name=$1
  shift
  : > "$dir/times"
  : > "$dir/peaks"
  i=1
  while [ "$i" -le "$runs" ]; do
    rm -f "$dir/labels.pdf"
    measure "$varnello" preview "$dir/$name.prn" -o "$dir/labels.pdf" "$@" 2>"$dir/report"
    [ ! -s "$dir/report" ] || { echo "$name: the labels did not fit:" >&2; head -n 3 "$dir/report" >&2; exit 1; }
    echo "$ms" >> "$dir/times"
    echo "$kib" >> "$dir/peaks"
    i=$((i + 1))
  done
  printf '%-9s %8d bytes  median %6d ms  (runs: %s)  peak %6d KiB  PDF %d bytes\n' "$name" \
    "$(wc -c < "$dir/$name.prn")" "$(median < "$dir/times")" "$(tr '\n' ' ' < "$dir/times" | sed 's/ $//')" \
    "$(median < "$dir/peaks")" "$(wc -c < "$dir/labels.pdf")"
}

"$job" --standard --copies "$copies" "$dir/standard.prn"
"$job" --copies "$copies" --skips 3 3 "$dir/two-part.prn"
echo "$copies copies each, $runs runs"
bench standard
bench two-part --pitch 1.5

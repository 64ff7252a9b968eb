#!/bin/sh
# A whole-process preview of two-part labels (skips 3 and 3, each part on a
# label of 1.5 in pitch) into a PDF, side by side with `cat` copying the same
# printer stream into a file, and the peak memory of both.
#
#   bench/preview_vs_cat.sh [BUILD_DIR] [COPIES] [RUNS]
#
# Needs varnello and the print_job target built in BUILD_DIR (default: build).
# Wall time is taken around each process; peak memory is GNU time's maximum
# resident set.
set -eu

build=${1:-build}
copies=${2:-10000}
runs=${3:-3}
job=$build/bench/print_job
varnello=$build/shell/varnello
[ -x "$job" ] || { echo "no $job: build the print_job target first" >&2; exit 2; }
[ -x "$varnello" ] || { echo "no $varnello: build the varnello target first" >&2; exit 2; }
. "$(dirname "$0")/measure.sh"

dir=$(mktemp -d "${TMPDIR:-/tmp}/preview_vs_cat.XXXXXX")
trap 'rm -rf "$dir"' EXIT INT TERM

"$job" --copies "$copies" --skips 3 3 "$dir/job.prn"
bytes=$(wc -c < "$dir/job.prn")
echo "two-part labels, skips 3 and 3, $copies copies: $bytes bytes of printer stream"
echo "run  preview ms  cat ms  ratio  preview KiB  cat KiB"
total_preview=0
total_cat=0
i=1
while [ "$i" -le "$runs" ]; do
  rm -f "$dir/labels.pdf" "$dir/copy.prn"
  measure "$varnello" preview "$dir/job.prn" -o "$dir/labels.pdf" --pitch 1.5 2>"$dir/report"
  preview_ms=$ms preview_kib=$kib
  [ ! -s "$dir/report" ] || { echo "run $i: the labels did not fit:" >&2; head -n 3 "$dir/report" >&2; exit 1; }
  measure sh -c 'exec cat "$1" > "$2"' cat "$dir/job.prn" "$dir/copy.prn"
  cat_ms=$ms cat_kib=$kib
  ratio=$(awk -v a="$preview_ms" -v b="$cat_ms" 'BEGIN { printf "%.0f", (b > 0 ? a / b : 0) }')
  printf '%3d  %10d  %6d  %5s  %11d  %7d\n' "$i" "$preview_ms" "$cat_ms" "$ratio" "$preview_kib" "$cat_kib"
  total_preview=$((total_preview + preview_ms))
  total_cat=$((total_cat + cat_ms))
  i=$((i + 1))
done
pages=$(grep -ac '/Type /Page\b' "$dir/labels.pdf" || true)
echo "PDF: $(wc -c < "$dir/labels.pdf") bytes, $pages pages"
awk -v a="$total_preview" -v b="$total_cat" -v n="$runs" \
  'BEGIN { printf "mean preview %.0f ms, cat %.0f ms\n", a / n, b / n }'

# Peak memory does not grow with the number of labels: a page at a time.
for n in 10 1000 "$copies"; do
  "$job" --copies "$n" --skips 3 3 "$dir/$n.prn"
  measure "$varnello" preview "$dir/$n.prn" -o "$dir/$n.pdf" --pitch 1.5
  echo "peak memory, $n copies: $kib KiB"
done

#!/bin/sh
# A whole-process print of two-part labels with skips 32767 into a file, side
# by side with `cat` copying the same bytes into a file, in one run.
#
#   bench/print_vs_cat.sh [BUILD_DIR] [COPIES] [RUNS]
#
# Needs the print_job target built in BUILD_DIR (default: build). Wall time is
# taken around each process; peak memory is GNU time's maximum resident set.
set -eu

build=${1:-build}
copies=${2:-1000}
runs=${3:-5}
job=$build/bench/print_job
[ -x "$job" ] || { echo "no $job: build the print_job target first" >&2; exit 2; }
. "$(dirname "$0")/measure.sh"

dir=$(mktemp -d "${TMPDIR:-/tmp}/print_vs_cat.XXXXXX")
trap 'rm -rf "$dir"' EXIT INT TERM

"$job" --copies "$copies" --skips 32767 32767 "$dir/reference.prn"
bytes=$(wc -c < "$dir/reference.prn")
echo "two-part labels, skips 32767 and 32767, $copies copies: $bytes bytes per print"
echo "run  print_job ms  cat ms  ratio  print_job KiB  cat KiB"

total_job=0
total_cat=0
i=1
while [ "$i" -le "$runs" ]; do
  rm -f "$dir/print.prn" "$dir/cat.prn"
  measure "$job" --copies "$copies" --skips 32767 32767 "$dir/print.prn"
  job_ms=$ms job_kib=$kib
  cmp -s "$dir/print.prn" "$dir/reference.prn" || { echo "run $i: print_job wrote different bytes" >&2; exit 1; }
  measure sh -c 'exec cat "$1" > "$2"' cat "$dir/reference.prn" "$dir/cat.prn"
  cat_ms=$ms cat_kib=$kib
  ratio=$(awk -v a="$job_ms" -v b="$cat_ms" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
  printf '%3d  %12d  %6d  %5s  %13d  %7d\n' "$i" "$job_ms" "$cat_ms" "$ratio" "$job_kib" "$cat_kib"
  total_job=$((total_job + job_ms))
  total_cat=$((total_cat + cat_ms))
  i=$((i + 1))
done
awk -v a="$total_job" -v b="$total_cat" -v n="$runs" \
  'BEGIN { printf "mean print_job %.0f ms, cat %.0f ms, ratio %.2f\n", a / n, b / n, (b > 0 ? a / b : 0) }'

# Peak memory does not grow with the copy count.
for n in 1 10 100 "$copies"; do
  rm -f "$dir/print.prn"
  measure "$job" --copies "$n" --skips 32767 32767 "$dir/print.prn"
  echo "peak memory, $n copies: $kib KiB"
done

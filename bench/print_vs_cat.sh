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
before_run() { rm -f "$dir/print.prn"; }
check_run() {
  cmp -s "$dir/print.prn" "$dir/reference.prn" || { echo "run $1: print_job wrote different bytes" >&2; exit 1; }
}
versus_cat "$runs" print_job "$dir/reference.prn" "$job" --copies "$copies" --skips 32767 32767 "$dir/print.prn"

# Peak memory does not grow with the copy count.
for n in 1 10 100 "$copies"; do
  rm -f "$dir/print.prn"
  measure "$job" --copies "$n" --skips 32767 32767 "$dir/print.prn"
  echo "peak memory, $n copies: $kib KiB"
done

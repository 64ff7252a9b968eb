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
before_run() { rm -f "$dir/labels.pdf"; }
# The preview reports a label that does not fit on standard error.
check_run() {
  [ ! -s "$dir/job.err" ] || { echo "run $1: the labels did not fit:" >&2; head -n 3 "$dir/job.err" >&2; exit 1; }
}
versus_cat "$runs" preview "$dir/job.prn" "$varnello" preview "$dir/job.prn" -o "$dir/labels.pdf" --pitch 1.5
pages=$(grep -ac '/Type /Page\b' "$dir/labels.pdf" || true)
echo "PDF: $(wc -c < "$dir/labels.pdf") bytes, $pages pages"

# Peak memory does not grow with the number of labels: a page at a time.
for n in 10 1000 "$copies"; do
  "$job" --copies "$n" --skips 3 3 "$dir/$n.prn"
  measure "$varnello" preview "$dir/$n.prn" -o "$dir/$n.pdf" --pitch 1.5
  echo "peak memory, $n copies: $kib KiB"
done

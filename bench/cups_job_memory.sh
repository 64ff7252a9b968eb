#!/bin/sh
# Peak memory of a whole-process print into a CUPS queue: two-part labels
# with skips 32767 (197,028 bytes a copy), streamed to the server as one raw
# job, against the same print into a file.
#
#   bench/cups_job_memory.sh QUEUE [BUILD_DIR] [COPIES]
#
# QUEUE is a raw queue of the CUPS server (the local one, or CUPS_SERVER's);
# 508 copies (the default) are a 100 MB job. Needs the print_job target built
# in BUILD_DIR (default: build) and GNU time.
set -eu

queue=${1:?usage: bench/cups_job_memory.sh QUEUE [BUILD_DIR] [COPIES]}
build=${2:-build}
copies=${3:-508}
job=$build/bench/print_job
[ -x "$job" ] || { echo "no $job: build the print_job target first" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs GNU time (/usr/bin/time)" >&2; exit 2; }

dir=$(mktemp -d "${TMPDIR:-/tmp}/cups_job_memory.XXXXXX")
trap 'rm -rf "$dir"' EXIT INT TERM

/usr/bin/time -f %M -o "$dir/file.rss" "$job" --copies "$copies" --skips 32767 32767 "$dir/job.prn"
bytes=$(wc -c < "$dir/job.prn")
/usr/bin/time -f '%M %e' -o "$dir/cups.rss" "$job" --copies "$copies" --skips 32767 32767 \
  "cups:$queue"
read -r kib seconds < "$dir/cups.rss"
echo "$copies two-part copies, $bytes bytes, one job to cups:$queue:" \
  "peak RSS $kib KiB, $seconds s until CUPS completed it;" \
  "into a file: $(tail -n 1 "$dir/file.rss") KiB"

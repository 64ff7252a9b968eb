#!/usr/bin/env bash
# A whole-process mail merge: `varnello print --two-part --merge` of RECORDS
# records (skips 3 and 3) into a file, side by side with `cat` copying the
# same output bytes into a file, in one run; then the peak memory of merges of
# 1,000 and 1,000,000 records, from a file and from standard input (a pipe,
# which the program spools).
#
#   bench/merge_vs_cat.sh [BUILD_DIR] [RECORDS] [RUNS]
#
# Needs the varnello target built in BUILD_DIR (default: build). Wall time is
# taken around each process; peak memory is GNU time's maximum resident set.
set -euo pipefail

build=${1:-build}
records=${2:-100000}
runs=${3:-5}
program=$build/shell/varnello
[ -x "$program" ] || { echo "no $program: build the varnello target first" >&2; exit 2; }
. "$(dirname "$0")/measure.sh"

dir=$(mktemp -d "${TMPDIR:-/tmp}/merge_vs_cat.XXXXXX")
trap 'rm -rf "$dir"' EXIT INT TERM

# N records of five fields, some quoted with commas inside, as an address
# export looks.
make_records() {
  awk -v n="$1" 'BEGIN {
    for (i = 1; i <= n; i++)
      printf "Customer %d,\"Flat %d, %d Mill Lane\",District %d,Town %d,AB%d %dCD\r\n",
        i, i % 40, i % 997, i % 50, i % 300, i % 90, i % 9
  }' > "$2"
}

# The sender: a label file of ten 40-byte lines and CR LF.
for line in "Varnello Labels Ltd" "1 High Street" "Hove" "East Sussex" "BN3 1AA" "" "" "" "" ""; do
  printf '%-40s\r\n' "$line"
done > "$dir/SENDER.LBL"

merge() { # INPUT OUTPUT: the merge, reading INPUT ("-" for standard input)
  "$program" print --two-part "$dir/SENDER.LBL" --skip-before 3 --skip-after 3 --quiet \
    --merge "$1" --printer "$2"
}

make_records "$records" "$dir/records.csv"
merge "$dir/records.csv" "$dir/reference.prn"
bytes=$(wc -c < "$dir/reference.prn")
echo "two-part merge, skips 3 and 3, $records records: $(wc -c < "$dir/records.csv") bytes in, $bytes bytes out"
before_run() { rm -f "$dir/print.prn"; }
check_run() {
  cmp -s "$dir/print.prn" "$dir/reference.prn" || { echo "run $1: different bytes" >&2; exit 1; }
}
versus_cat "$runs" varnello "$dir/reference.prn" "$program" print --two-part "$dir/SENDER.LBL" \
  --skip-before 3 --skip-after 3 --quiet --merge "$dir/records.csv" --printer "$dir/print.prn"

# Peak memory does not grow with the records, from a file or from a pipe.
for n in 1000 1000000; do
  make_records "$n" "$dir/peak.csv"
  rm -f "$dir/peak.prn"
  measure "$program" print --two-part "$dir/SENDER.LBL" --skip-before 3 --skip-after 3 --quiet \
    --merge "$dir/peak.csv" --printer "$dir/peak.prn"
  echo "peak memory, $n records from a file: $kib KiB"
  rm -f "$dir/peak.prn"
  measure "$program" print --two-part "$dir/SENDER.LBL" --skip-before 3 --skip-after 3 --quiet \
    --merge - --printer "$dir/peak.prn" < <(cat "$dir/peak.csv")
  echo "peak memory, $n records from standard input: $kib KiB"
done
rm -f "$dir/peak.csv" "$dir/peak.prn"

#!/usr/bin/env bash
# A whole-process merge of a European address list beside the same merge of
# a plain one: RECORDS records of five fields as LibreOffice writes them in
# German or French (semicolons, Windows-1252, accented names and streets in
# nine records of ten, CR LF), read with --encoding cp1252 and the separator
# found from the file, against a UTF-8 ASCII list with commas of the same
# shape; standard labels into a file, RUNS runs each, in one run.
#
#   bench/merge_european.sh [BUILD_DIR] [RECORDS] [RUNS]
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

dir=$(mktemp -d "${TMPDIR:-/tmp}/merge_european.XXXXXX")
trap 'rm -rf "$dir"' EXIT INT TERM

# Accented names, streets and towns as Windows-1252 bytes (octal escapes),
# nine of ten records; the tenth plain.
awk -v n="$records" 'BEGIN {
  split("J\374rgen M\374ller|Ren\351 Lef\350vre|Zo\353 \305gren|Fran\347ois Ga\353l|Se\341n \323 Briain|Bj\370rn J\366nsson|Mar\355a N\372\361ez|Ana\357s No\353l|H\345kon S\346ther", name, "|")
  split("Hauptstra\337e|Rue de l\222\311glise|Gro\337e Bleiche|Boulevard Saint-Andr\351|Pla\347a Major|Storgatan|\330stergade|Calle Mayor|Stra\337e des 17. Juni", street, "|")
  split("K\366ln|Lyon|Mainz|Montr\351al|Barcelona|Malm\366|\305rhus|M\341laga|Z\374rich", town, "|")
  for (i = 1; i <= n; i++) {
    k = i % 10
    if (k == 0)
      printf "Customer %d;%d Mill Lane;District %d;Town %d;AB%d %dCD\r\n", i, i % 997, i % 50, i % 300, i % 90, i % 9
    else
      printf "%s %d;%s %d;Bezirk %d;%05d %s;Europa\r\n", name[k], i, street[k], i % 997, i % 50, i % 99999, town[k]
  }
}' > "$dir/european.csv"
awk -v n="$records" 'BEGIN {
  for (i = 1; i <= n; i++)
    printf "Customer %d,%d Mill Lane,District %d,Town %d,AB%d %dCD\r\n", i, i % 997, i % 50, i % 300, i % 90, i % 9
}' > "$dir/plain.csv"

merge() { # FILE OUT [OPTIONS...]
  local file=$1 out=$2
  shift 2
  "$program" print --quiet --merge "$file" --printer "$out" "$@"
}

merge "$dir/european.csv" "$dir/european.ref" --encoding cp1252
merge "$dir/plain.csv" "$dir/plain.ref"
echo "standard labels, $records records:"
echo "  European: $(wc -c < "$dir/european.csv") bytes in (';', Windows-1252), $(wc -c < "$dir/european.ref") out"
echo "  plain:    $(wc -c < "$dir/plain.csv") bytes in (',', UTF-8 ASCII), $(wc -c < "$dir/plain.ref") out"
echo "run  European ms  plain ms  ratio  European KiB  plain KiB"

total_eu=0
total_plain=0
for ((i = 1; i <= runs; i++)); do
  rm -f "$dir/european.prn" "$dir/plain.prn"
  measure "$program" print --quiet --merge "$dir/european.csv" --printer "$dir/european.prn" --encoding cp1252
  eu_ms=$ms eu_kib=$kib
  cmp -s "$dir/european.prn" "$dir/european.ref" || { echo "run $i: different bytes" >&2; exit 1; }
  measure "$program" print --quiet --merge "$dir/plain.csv" --printer "$dir/plain.prn"
  plain_ms=$ms plain_kib=$kib
  cmp -s "$dir/plain.prn" "$dir/plain.ref" || { echo "run $i: different bytes" >&2; exit 1; }
  ratio=$(awk -v a="$eu_ms" -v b="$plain_ms" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
  printf '%3d  %11d  %8d  %5s  %12d  %9d\n' "$i" "$eu_ms" "$plain_ms" "$ratio" "$eu_kib" "$plain_kib"
  total_eu=$((total_eu + eu_ms))
  total_plain=$((total_plain + plain_ms))
done
awk -v a="$total_eu" -v b="$total_plain" -v n="$runs" \
  'BEGIN { printf "mean European %.0f ms, plain %.0f ms, ratio %.2f\n", a / n, b / n, (b > 0 ? a / b : 0) }'

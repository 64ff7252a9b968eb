#!/usr/bin/env bash
# Peak memory (GNU time) of `varnello print --merge` on inputs that are no
# address list a record at a time: one field of 1 GB, a 1 GB export with a
# quote never closed, a 2 GB sparse file (NULs); and of `varnello preview` on
# a stream that stays on one label (ESC 3 0, then 20 MB of text) and on one
# of line feeds only. Each must stay far below the input: under 32 MiB.
#
#   bench/merge_and_preview_memory.sh BUILD_DIR [SCRATCH_DIR]
set -eu
build=${1:?usage: $0 BUILD_DIR [SCRATCH_DIR]}
program=$(cd "$build" && pwd)/shell/varnello
scratch=${2:-$(mktemp -d)}
mkdir -p "$scratch"
cd "$scratch"

# 1 GB of one field: a single line of letters.
[ -e field.csv ] || head -c 1073741824 /dev/zero | tr '\0' 'x' > field.csv
# A 1 GB export whose second record opens a quote that is never closed.
if [ ! -e quote.csv ]; then
  { printf 'Ann,Hove\nBob,"Whitby\n'
    yes 'Cara,12 Mill Lane,York,YO1 7HH' | head -c 1073741824; } > quote.csv
fi
# 2 GB of NULs, taking no disk.
[ -e sparse.csv ] || truncate -s 2G sparse.csv
# A stream that stays on one label: ESC 3 0 (no line spacing), then 20 MB
# of text lines; and 10 MB of line feeds.
if [ ! -e one_label.prn ]; then
  { printf '\0333\0'; yes 'The same label line, printed over itself again' | head -c 20971520; } \
    > one_label.prn
fi
[ -e line_feeds.prn ] || head -c 10485760 /dev/zero | tr '\0' '\n' > line_feeds.prn

peak() {
  local name=$1; shift
  local log err
  log=$(mktemp)
  err=$(mktemp)
  /usr/bin/time -f '%M' -o "$log" "$@" > /dev/null 2> "$err" || true
  printf '%-36s %8d KiB peak  (%s)\n' "$name" "$(tail -1 "$log")" "$(tail -1 "$err")"
  rm -f "$log" "$err"
}

peak "merge: one 1 GB field" "$program" print --merge field.csv --printer out.prn
peak "merge: 1 GB, a quote never closed" "$program" print --merge quote.csv --printer out.prn
peak "merge: 2 GB sparse file" "$program" print --merge sparse.csv --printer out.prn
peak "preview: one label, 20 MB of text" "$program" preview one_label.prn -o one_label.pdf
peak "preview: 10 MB of line feeds" "$program" preview line_feeds.prn -o line_feeds.pdf

#!/usr/bin/env bash
# What reading outside files costs the program, run in tmux as a user runs it:
#  1. peak memory (GNU time) while the settings are read from a VRNO.INI that
#     is a link to /dev/zero and a 4 GB sparse label file is loaded, with the
#     time the Load takes beside the time cat takes to read the file once;
#  2. how long the program takes to end on SIGTERM in the middle of the Load
#     of a 1 TB sparse file.
# Usage: bench/file_bounds.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
bin=$(cd "$build" && pwd)/shell/varnello
[ -x "$bin" ] || { echo "no program at $bin" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "GNU time is needed (package time)" >&2; exit 1; }

work=$(mktemp -d)
sock="$work/tmux.sock"
trap 'tmux -S "$sock" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

# A left click at a screen cell (row, column counted from 0), SGR encoded.
click() {
  local press release
  press=$(printf '\033[<0;%d;%dM' $(($2 + 1)) $(($1 + 1)) | od -An -tx1)
  release=$(printf '\033[<0;%d;%dm' $(($2 + 1)) $(($1 + 1)) | od -An -tx1)
  # shellcheck disable=SC2086
  tmux -S "$sock" send-keys -H $press $release
}
# Cells of the main window's controls (the layout table plus the borders).
btn2part() { click 5 19; }
firstEntry() { click 8 3; }
cmdOk() { click 22 49; }

programIn() {
  local dir=$1 p
  for p in /proc/[0-9]*; do
    if [ "$(readlink "$p/cwd" 2>/dev/null)" = "$dir" ] &&
      [ "$(cat "$p/comm" 2>/dev/null)" = varnello ]; then
      basename "$p"
      return 0
    fi
  done
  return 1
}
waitFor() { # command..., up to 120 s
  local i
  for i in $(seq 12000); do
    if "$@"; then return 0; fi
    sleep 0.01
  done
  echo "timed out: $*" >&2
  exit 1
}
shows() { tmux -S "$sock" capture-pane -p | grep -qF "$1"; }
hasOpen() { [ "$(readlink "/proc/$1/fd/"* 2>/dev/null | grep -c "$2")" -gt 0 ]; }
readBytes() { awk '/^rchar/ {print $2}' "/proc/$1/io"; }
ended() { ! kill -0 "$1" 2>/dev/null; }
now() { date +%s%N; }

start() { # dir
  tmux -S "$sock" new-session -d -x 80 -y 25 -e TERM=xterm-256color \
    "cd '$1' && /usr/bin/time -v -o '$work/time.txt' '$bin' --printer /dev/null; sleep 60"
  waitFor shows " Varnello "
  pid=$(programIn "$1") || { echo "program not found" >&2; exit 1; }
}

echo "== 1: VRNO.INI -> /dev/zero, then Load of a 4 GB sparse label file"
dir1="$work/run1"
mkdir "$dir1"
ln -s /dev/zero "$dir1/VRNO.INI"
truncate -s 4G "$dir1/HOME.LBL"
# The same kind of file, new to the page cache as the label file is, for cat.
truncate -s 4G "$work/cat.bin"
c0=$(now)
cat "$work/cat.bin" >/dev/null
c1=$(now)
rm "$work/cat.bin"
echo "cat of a new 4 GB sparse file: $(((c1 - c0) / 1000000)) ms"
start "$dir1"
btn2part
waitFor shows "From:"
firstEntry
sleep 0.5
t0=$(now)
cmdOk
waitFor hasOpen "$pid" HOME.LBL
notOpen() { ! hasOpen "$@"; }
waitFor notOpen "$pid" HOME.LBL
t1=$(now)
echo "bytes read by the program: $(readBytes "$pid")"
echo "Load of the 4 GB label file: $(((t1 - t0) / 1000000)) ms (from the click; polled every 10 ms)"
kill -TERM "$pid"
waitFor ended "$pid"
waitFor test -s "$work/time.txt"
grep -E "Maximum resident set size|Exit status" "$work/time.txt"
tmux -S "$sock" kill-server 2>/dev/null || true
rm -f "$work/time.txt"

echo "== 2: SIGTERM in the middle of the Load of a 1 TB sparse file"
dir2="$work/run2"
mkdir "$dir2"
truncate -s 1T "$dir2/HOME.LBL"
start "$dir2"
firstEntry
sleep 0.5
cmdOk
waitFor hasOpen "$pid" HOME.LBL
sleep 1
before=$(readBytes "$pid")
t0=$(now)
kill -TERM "$pid"
while ! ended "$pid"; do :; done
t1=$(now)
echo "read when the signal came: $((before / 1048576)) MiB"
echo "SIGTERM to the end of the process: $(((t1 - t0) / 1000)) us"
waitFor test -s "$work/time.txt"
grep -E "Maximum resident set size|Exit status" "$work/time.txt"

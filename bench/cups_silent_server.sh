#!/bin/bash
# How long the program waits on a CUPS server that takes the connection and
# never answers, as CUPS_SERVER names it: for --help and --list-printers,
# and at start-up before the screen (the default destination is looked up
# first; without a terminal the program stops right after, with status 1).
#
#   bench/cups_silent_server.sh [BUILD_DIR]
#
# The silent server is a socket on 127.0.0.1 that listens and never accepts
# (perl, from perl-base). Needs the varnello target built in BUILD_DIR
# (default: build) and GNU time.
set -euo pipefail

build=${1:-build}
varnello=$build/shell/varnello
[ -x "$varnello" ] || { echo "no $varnello: build the varnello target first" >&2; exit 2; }
dir=$(mktemp -d "${TMPDIR:-/tmp}/cups_silent_server.XXXXXX")
. "$(dirname "$0")/measure.sh"

perl -MIO::Socket::INET -e '
  my $s = IO::Socket::INET->new(LocalAddr => "127.0.0.1", LocalPort => 0, Listen => 64)
    or die "cannot listen: $!\n";
  open(my $out, ">", $ARGV[0]) or die; print $out $s->sockport, "\n"; close $out;
  sleep 3600;' "$dir/port" &
listener=$!
trap 'kill $listener 2>/dev/null; rm -rf "$dir"' EXIT INT TERM
for _ in $(seq 100); do [ -s "$dir/port" ] && break; sleep 0.05; done
[ -s "$dir/port" ] || { echo "the silent server did not start" >&2; exit 1; }
export CUPS_SERVER=127.0.0.1:$(cat "$dir/port")
home=$dir/home
mkdir "$home"

for what in "--help" "--list-printers" "start-up"; do
  if [ "$what" = start-up ]; then
    HOME=$home measure "$varnello" </dev/null >/dev/null 2>&1 || true
  else
    HOME=$home measure "$varnello" "$what" >/dev/null
  fi
  echo "$what with CUPS_SERVER=$CUPS_SERVER silent: $ms ms"
done

#!/usr/bin/env bash
# Checks a built Debian package as a user meets it: the unpacked program
# answers --version and --help, links the libraries it uses and is hardened
# as Debian builds its programs, and uses them (a PDF, a PNG, CUPS asked, the
# screen); nothing in it has an RPATH; its manual page reads without a warning, the
# documents Debian wants are there (gzipped manual page and changelog, the
# copyright), the package names its files and dependencies, and it installs
# (the installed program prints through a private cupsd) and removes cleanly,
# leaving nothing behind. Its debug symbols are in varnello-dbgsym (the
# .ddeb beside it), found by the program's build-id, also by gdb; lintian finds nothing
# wrong with either beyond packaging/lintian-accepted.
#
#   tests/package/check_package.sh DEB [AGAIN]
#
# AGAIN is the .deb of another build of the same commit: both packages, and
# both debug packages, are the same byte for byte.
set -euo pipefail
deb=$(realpath "$1")
fail() { echo "check_package: $*" >&2; exit 1; }
root=$(cd "$(dirname "$0")/../.." && pwd)
ddeb_of() { local d=${1%.deb}.ddeb; echo "${d%/*}/varnello-dbgsym_${d##*/varnello_}"; }
ddeb=$(ddeb_of "$deb")
[ -f "$ddeb" ] || fail "no debug package $ddeb beside the package"

if [ $# -gt 1 ]; then
  again=$(realpath "$2")
  cmp "$deb" "$again" >&2 || fail "two builds of one commit differ: $deb and $again"
  cmp "$ddeb" "$(ddeb_of "$again")" >&2 ||
    fail "two builds of one commit differ: $ddeb and $(ddeb_of "$again")"
fi

version=$(dpkg-deb -f "$deb" Version)
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"

program="$unpacked/usr/bin/varnello"
for command in "" print preview; do
  [ "$("$program" $command --version)" = "varnello $version" ] ||
    fail "varnello $command --version does not say $version"
done
"$program" --help | grep -q -- '--printer' || fail "--help does not list --printer"

# The program links the libraries it uses, and loads nothing of its own.
needed() { LC_ALL=C readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }
for lib in libcups libcairo libncursesw; do
  needed "$program" | grep -q "^$lib\." || fail "the program does not link $lib"
done
[ ! -e "$unpacked/usr/lib/varnello" ] || fail "the package still has /usr/lib/varnello"
# Hardened as Debian's own programs are: PIE, stack protector, FORTIFY,
# read-only relocations bound at start. Not the control-flow marks: the C
# library's start files on this release carry none, so no program linked
# here has them (/usr/bin/ls neither).
hardening-check --nocfprotection "$program" >/dev/null ||
  fail "the program is not hardened: $(hardening-check --nocfprotection "$program")"
while IFS= read -r -d '' file; do
  if LC_ALL=C readelf -h "$file" >/dev/null 2>&1 && LC_ALL=C readelf -d "$file" | grep -Eq '\((RPATH|RUNPATH)\)'; then
    fail "${file#"$unpacked"} has an RPATH or RUNPATH"
  fi
done < <(find "$unpacked" -type f -print0)

# The debug package holds the program's debug information under its
# build-id, and the program, stripped, names it.
build_id() { LC_ALL=C readelf -n "$1" 2>/dev/null | sed -n 's/^ *Build ID: \([0-9a-f]*\)$/\1/p'; }
id=$(build_id "$program")
[ -n "$id" ] || fail "the program has no build-id"
dpkg-deb -x "$ddeb" "$unpacked/dbgsym"
debug="$unpacked/dbgsym/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug"
[ -f "$debug" ] || fail "varnello-dbgsym has no ${debug#"$unpacked/dbgsym"} for the program's build-id $id"
[ "$(build_id "$debug")" = "$id" ] || fail "the debug file's build-id is not the program's"
LC_ALL=C readelf -S "$debug" 2>/dev/null | grep -q ' \.debug_info ' || fail "the debug file holds no debug information"
LC_ALL=C readelf -S "$program" | grep -q ' \.debug_info ' && fail "the program is not stripped"
LC_ALL=C readelf -S "$program" | grep -q ' \.gnu_debuglink ' || fail "the program names no debug file"
[ "$(dpkg-deb -f "$ddeb" Depends)" = "varnello (= $version)" ] ||
  fail "varnello-dbgsym does not depend on varnello $version"
# gdb finds it by the build-id, as it would under /usr/lib/debug, and names
# the source line of a function: what a backtrace of a crash shows.
line=$(gdb -batch -nx -iex "set debug-file-directory $unpacked/dbgsym/usr/lib/debug" \
  -ex 'info line main' "$program" 2>&1)
grep -q '^Line [0-9]* of "shell/main\.cpp"' <<<"$line" ||
  fail "gdb finds no source line of main with varnello-dbgsym: $line"

# No maintainer script: the package has nothing to do as it is installed
# or removed (and so dpkg keeps nothing of it once removed).
scripts=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -E '(pre|post)(inst|rm)$' || true)
[ -z "$scripts" ] || fail "the package has maintainer scripts: $scripts"

# lintian, pedantic: no error and no warning but those accepted, each for a
# reason packaging/lintian-accepted gives.
accepted=$(sed -n 's/^\([a-z0-9][a-z0-9-]*\)\( .*\)\{0,1\}$/\1/p' "$root/packaging/lintian-accepted")
command -v lintian >/dev/null || fail "no lintian (Debian package lintian; tools/setup.sh installs it)"
# Its status tells only whether it ran; the tags are judged here.
lintian_all=$(lintian --pedantic --fail-on none --no-tag-display-limit "$deb" "$ddeb" 2>&1) ||
  fail "lintian did not run: $lintian_all"
lintian_out=$(grep -E '^[EW]: ' <<<"$lintian_all" || true)
unaccepted=$(while IFS= read -r line; do
  [ -n "$line" ] || continue
  tag=$(awk '{print $3}' <<<"$line")
  grep -qx -- "$tag" <<<"$accepted" || echo "$line"
done <<<"$lintian_out")
[ -z "$unaccepted" ] || fail "lintian: $unaccepted"

# The unpacked program: pictures drawn, CUPS reached (no server answers on
# this socket, which only libcups can tell).
work="$unpacked/work"
mkdir "$work"
printf '\033l\012Ann Smith\r\n12 Mill Lane\r\n' > "$work/job.prn"
(cd "$work" && "$program" preview job.prn -o labels.pdf 2>/dev/null) || fail "no PDF preview"
pdftotext "$work/labels.pdf" - | grep -q 'Mill Lane' || fail "the PDF preview lacks the label"
(cd "$work" && "$program" preview job.prn -o labels.png 2>/dev/null) || fail "no PNG preview"
[ "$(head -c 4 "$work/labels.png" | od -An -c | tr -d ' ')" = '211PNG' ] || fail "the PNG is none"
listing=$(CUPS_SERVER=/nonexistent/cups.sock "$program" --list-printers 2>&1) || fail "--list-printers failed"
grep -q -e 'CUPS server at /nonexistent/cups.sock' -e '^/dev/' <<<"$listing" ||
  fail "--list-printers did not ask CUPS: $listing"
# The screen starts, and finds no terminal (none is there).
screen=$(cd "$work" && setsid -w "$program" </dev/null 2>&1) && fail "the screen ran without a terminal"
grep -q 'no terminal to run in' <<<"$screen" || fail "the screen did not say it has no terminal: $screen"

# Compressed as Debian wants, gzip -9n: the header holds no file name (flags
# 0), no time stamp (0) and says best compression (2).
gzipped_by_policy() {
  [ "$(od -An -tx1 -N9 "$1" | tr -d ' \n')" = 1f8b08000000000002 ]
}
page="$unpacked/usr/share/man/man1/varnello.1.gz"
[ -f "$page" ] || fail "no gzipped manual page"
gzipped_by_policy "$page" || fail "the manual page is not gzipped with -9n"
zcat "$page" | grep -q "^\.TH VARNELLO 1 .*\"varnello $version\"" || fail "the manual page is not of $version"
warnings=$(zcat "$page" | groff -man -ww -z 2>&1)
[ -z "$warnings" ] || fail "groff warns about the manual page: $warnings"
shown=$(LC_ALL=C MANWIDTH=80 man -l "$page" 2>/dev/null)
grep -q 'PRINTER TARGETS' <<<"$shown" || fail "man -l does not show the page"
wide=$(awk 'length > 80' <<<"$shown")
[ -z "$wide" ] || fail "lines of the manual page run past 80 columns: $wide"
[ -f "$unpacked/usr/share/bash-completion/completions/varnello" ] || fail "no bash completion"
docs="$unpacked/usr/share/doc/varnello"
# The README for those who installed the package, gzipped: the paths it
# names are in the package, and it links nothing.
readme="$docs/README.gz"
[ -f "$readme" ] || fail "no README.gz"
[ ! -e "$docs/README.md" ] || fail "the developers' README.md is installed"
gzipped_by_policy "$readme" || fail "the README is not gzipped with -9n"
zcat "$readme" >"$unpacked/README"
! grep -nE '\]\(|\.md\b' "$unpacked/README" || fail "the README links what is not there"
for path in $(grep -oE '/usr/[A-Za-z0-9_./-]*[A-Za-z0-9]' "$unpacked/README"); do
  [ -e "$unpacked$path" ] || fail "the README names $path, which the package does not hold"
done

# A native package (its packaging is the project's own) keeps its changelog as
# changelog.gz; the newest entry is of this version.
changelog="$docs/changelog.gz"
[ -f "$changelog" ] || fail "no changelog.gz"
gzipped_by_policy "$changelog" || fail "the changelog is not gzipped with -9n"
zcat "$changelog" >"$unpacked/changelog"
[ "$(dpkg-parsechangelog -l "$unpacked/changelog" -S Version)" = "$version" ] ||
  fail "the changelog's newest entry is not of $version"

# The copyright in the machine-readable format: a header paragraph, then a
# Files paragraph with its Copyright and License.
copyright="$docs/copyright"
[ -f "$copyright" ] || fail "no copyright file"
head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file does not name its format"
for field in Upstream-Name Files Copyright License; do
  grep -q "^$field: " "$copyright" || fail "the copyright file has no $field"
done

# The description tells the terminal size the screen needs as the README does.
needs=$(sed -n 's/^Terminal: \([0-9]*x[0-9]*\) or larger.*/\1/p' "$unpacked/README")
[ -n "$needs" ] || fail "the README does not say what terminal the screen needs"
told=$(dpkg-deb -f "$deb" Description | grep -o '[0-9]\+x[0-9]\+' | sort -u)
[ "$told" = "$needs" ] || fail "the description says ${told:-no size} for the terminal, the README $needs"

dpkg-deb -I "$deb"
dpkg-deb -c "$deb"
dpkg-deb -f "$deb" Depends | grep -q 'libncursesw6' || fail "the dependencies were not computed"

# dpkg takes its lock; another installation on the machine may hold it.
with_dpkg_lock() {
  local tries=0 out
  until out=$("$@" 2>&1); do
    grep -q 'lock' <<<"$out" || fail "$* failed: $out"
    tries=$((tries + 1))
    [ $tries -lt 60 ] || fail "dpkg stayed locked"
    sleep 5
  done
  printf '%s\n' "$out"
}
# The installed program prints a label into a raw queue of a cupsd of the
# check's own (set up as tests/devices/cups_server.h sets up the tests' one:
# everything in one directory, reached through its socket only), whose
# backend keeps the job: the bytes are those of a print into a file.
cupsd_pid=""
cups=""
stop_cupsd() {
  if [ -n "$cupsd_pid" ]; then kill "$cupsd_pid" 2>/dev/null || true; wait "$cupsd_pid" 2>/dev/null || true; fi
  [ -z "$cups" ] || rm -rf "$cups"
}
trap 'stop_cupsd; rm -rf "$unpacked"' EXIT
print_through_cups() {
  [ -x /usr/sbin/cupsd ] || fail "no /usr/sbin/cupsd (Debian package cups)"
  cups=$(mktemp -d)
  mkdir -p "$cups"/{root,spool/tmp,cache,state,log,bin/backend,out,home}
  # cupsd runs backends as lp, through directories lp may read.
  chmod 755 "$cups" "$cups"/{root,log,bin,bin/backend}
  chmod 777 "$cups/out"
  chmod 1777 "$cups/spool/tmp"
  for sub in daemon filter monitor notifier cgi-bin driver; do ln -s "/usr/lib/cups/$sub" "$cups/bin/$sub"; done
  cat >"$cups/root/cups-files.conf" <<CONF
User lp
Group lp
SystemGroup root
ServerRoot $cups/root
ServerBin $cups/bin
DataDir /usr/share/cups
RequestRoot $cups/spool
TempDir $cups/spool/tmp
CacheDir $cups/cache
StateDir $cups/state
AccessLog $cups/log/access_log
ErrorLog $cups/log/error_log
PageLog $cups/log/page_log
FileDevice No
CONF
  cat >"$cups/root/cupsd.conf" <<CONF
LogLevel info
Listen $cups/cups.sock
Browsing Off
DefaultAuthType None
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
CONF
  printf '#!/bin/sh\n[ $# -eq 0 ] && exit 0\ncat "${6:-/dev/stdin}" >> %s\n' "$cups/out/labels.prn" \
    >"$cups/bin/backend/labels"
  chmod 755 "$cups/bin/backend/labels"
  /usr/sbin/cupsd -f -c "$cups/root/cupsd.conf" -s "$cups/root/cups-files.conf" \
    </dev/null >"$cups/log/cupsd.out" 2>&1 &
  cupsd_pid=$!
  export CUPS_SERVER="$cups/cups.sock"
  local tries=0
  until lpstat -r 2>/dev/null | grep -q 'is running'; do
    tries=$((tries + 1))
    [ $tries -lt 300 ] || fail "the check's cupsd did not come up: $(cat "$cups/log/cupsd.out")"
    sleep 0.1
  done
  lpadmin -p labels -v labels:/ -E || fail "no queue on the check's cupsd"
  printf '%-40s\r\n' "Ann Smith" "12 Mill Lane" "" "" "" "" "" "" "" "" >"$work/HOME.LBL"
  (cd "$work" && HOME="$cups/home" /usr/bin/varnello print HOME.LBL --copies 2 --printer labels.prn &&
    HOME="$cups/home" /usr/bin/varnello print HOME.LBL --copies 2 --printer cups:labels) ||
    fail "the installed program did not print through CUPS"
  cmp -s "$cups/out/labels.prn" "$work/labels.prn" ||
    fail "the CUPS job is not the bytes of the print into a file"
  unset CUPS_SERVER
  stop_cupsd
  cupsd_pid=""
  cups=""
}

[ "$(id -u)" -eq 0 ] || { echo "check_package: not root, install and removal not checked"; exit 0; }
# Two checks on one machine would install and remove each other's package.
exec 9>/tmp/varnello-package-check.lock
flock 9
with_dpkg_lock dpkg -i "$deb"
installed=$(dpkg -L varnello)
[ "$(/usr/bin/varnello --version)" = "varnello $version" ] || fail "the installed program is not $version"
(cd "$work" && rm -f labels.pdf && /usr/bin/varnello preview job.prn -o labels.pdf 2>/dev/null) ||
  fail "the installed program draws no PDF"
pdftotext "$work/labels.pdf" - | grep -q 'Mill Lane' || fail "the installed program's PDF lacks the label"
print_through_cups
with_dpkg_lock dpkg -r varnello
status=$(dpkg-query -W -f='${Status}' varnello 2>/dev/null || true)
[ -z "$status" ] || [ "$status" = "unknown ok not-installed" ] ||
  fail "dpkg keeps varnello as '$status' after its removal"
for f in $installed; do
  case "$f" in /usr | /usr/bin | /usr/lib | /usr/share | /usr/share/man | /usr/share/man/man1 | /usr/share/doc | \
    /usr/share/bash-completion | /usr/share/bash-completion/completions) continue ;; esac
  [ ! -e "$f" ] || fail "$f is left after removal"
done
echo "check_package: $deb is good"

#!/usr/bin/env bash
# Checks a built Debian package as a user meets it: the unpacked program
# answers --version and --help, its manual page reads without a warning, the
# package names its files and dependencies, and it installs and removes
# cleanly, leaving nothing behind.
set -euo pipefail
deb=$(realpath "$1")
fail() { echo "check_package: $*" >&2; exit 1; }

version=$(dpkg-deb -f "$deb" Version)
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"

program="$unpacked/usr/bin/varnello"
[ "$("$program" --version)" = "varnello $version" ] || fail "--version does not say $version"
"$program" --help | grep -q -- '--printer' || fail "--help does not list --printer"

page="$unpacked/usr/share/man/man1/varnello.1"
grep -q "^\.TH VARNELLO 1 .*\"varnello $version\"" "$page" || fail "the manual page is not of $version"
warnings=$(groff -man -ww -z "$page" 2>&1)
[ -z "$warnings" ] || fail "groff warns about the manual page: $warnings"
MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q 'PRINTER TARGETS' || fail "man -l does not show the page"
[ -f "$unpacked/usr/share/bash-completion/completions/varnello" ] || fail "no bash completion"
[ -f "$unpacked/usr/share/doc/varnello/README.md" ] || fail "no README"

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
[ "$(id -u)" -eq 0 ] || { echo "check_package: not root, install and removal not checked"; exit 0; }
# Two checks on one machine would install and remove each other's package.
exec 9>/tmp/varnello-package-check.lock
flock 9
with_dpkg_lock dpkg -i "$deb"
installed=$(dpkg -L varnello)
[ "$(/usr/bin/varnello --version)" = "varnello $version" ] || fail "the installed program is not $version"
with_dpkg_lock dpkg -r varnello
for f in $installed; do
  case "$f" in /usr | /usr/bin | /usr/share | /usr/share/man | /usr/share/man/man1 | /usr/share/doc | \
    /usr/share/bash-completion | /usr/share/bash-completion/completions) continue ;; esac
  [ ! -e "$f" ] || fail "$f is left after removal"
done
echo "check_package: $deb is good"

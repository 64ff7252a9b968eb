#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
#   tools/setup.sh           everything: the build, the tests, the fuzzing
#   tools/setup.sh --build   only what building the program and its package
#                            needs (tools/package)
# and says what it installs.
set -euo pipefail

# What building the program and its Debian package takes: the compiler and
# CMake, pkg-config, dpkg-dev (dpkg-buildflags, dpkg-shlibdeps,
# dpkg-parsechangelog), and the libraries' -dev packages (libunistring-dev:
# Unicode normalisation of merge text).
build_packages=(cmake g++ make pkg-config dpkg-dev
  libncurses-dev libcli11-dev libcairo2-dev libfontconfig-dev libfreetype-dev
  libcsv-dev libunistring-dev libcups2-dev libgnutls28-dev)

# What the tests, benchmarks and fuzzing take besides.
# locales: the end-to-end tests run the program in an ISO-8859-1 locale;
# x11-utils: luit, which makes a UTF-8 terminal an ISO-8859-1 one for them;
# openssl: the tests make their TLS certificates with it;
# iproute2: ss, with which a test breaks a connection to the test's cupsd;
# xterm, xvfb, xdotool: the end-to-end tests drive the screen in a real xterm
# on a private X display and type into it; ncurses-term: the terminfo of
# xterm-direct, on which a test draws in direct colour;
# lintian: the package check holds the package against Debian's policy;
# gdb: it reads the program's debug symbols from varnello-dbgsym.
test_packages=(libgtest-dev libgmock-dev googletest
  libbenchmark-dev tmux time
  groff man-db bash-completion clang libclang-rt-dev
  poppler-utils qpdf
  fonts-dejavu-core fonts-liberation fonts-freefont-ttf fonts-urw-base35 fonts-ocr-a fonts-ocr-b
  locales x11-utils
  cups cups-client cups-bsd
  openssl iproute2
  xterm xvfb xdotool ncurses-term
  lintian gdb)
# devscripts: hardening-check, which the package check runs on the program;
# its recommends (a mail transport among them) are not wanted here.
plain_packages=(devscripts)

only_build=""
case "${1-}" in
  --build) only_build=1 ;;
  "") ;;
  *) echo "usage: tools/setup.sh [--build]" >&2; exit 2 ;;
esac
packages=("${build_packages[@]}")
if [ -n "$only_build" ]; then
  plain_packages=()
else
  packages+=("${test_packages[@]}")
fi

installed() {
  # A package whose triggers wait (man-db while another package is being
  # installed) is there all the same.
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null |
    grep -q -E "install ok (installed|triggers-pending|triggers-awaited)"
}
missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
missing_plain=()
for p in "${plain_packages[@]}"; do
  installed "$p" || missing_plain+=("$p")
done
if ((${#missing[@]} + ${#missing_plain[@]})); then
  echo "tools/setup.sh: installing ${missing[*]} ${missing_plain[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  # Several set-ups may run at once on one machine: wait for the package lock.
  $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
  if ((${#missing[@]})); then
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${missing[@]}"
  fi
  if ((${#missing_plain[@]})); then
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
      --no-install-recommends "${missing_plain[@]}"
  fi
fi

[ -z "$only_build" ] || exit 0

# The locales the tests need: C.UTF-8 (built into the C library) and
# en_US.ISO-8859-1, generated when missing.
if ! locale -a 2>/dev/null | grep -qix 'en_US.iso88591'; then
  echo "tools/setup.sh: generating the locale en_US.ISO-8859-1"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  if grep -q '^# *en_US ISO-8859-1$' /etc/locale.gen; then
    $sudo sed -i 's/^# *\(en_US ISO-8859-1\)$/\1/' /etc/locale.gen
  elif ! grep -q '^en_US ISO-8859-1$' /etc/locale.gen; then
    echo 'en_US ISO-8859-1' | $sudo tee -a /etc/locale.gen >/dev/null
  fi
  $sudo locale-gen >/dev/null
fi

#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail

# locales: the end-to-end tests run the program in an ISO-8859-1 locale;
# x11-utils: luit, which makes a UTF-8 terminal an ISO-8859-1 one for them;
# openssl: the tests make their TLS certificates with it;
# libunistring-dev: Unicode normalisation of merge text;
# iproute2: ss, with which a test breaks a connection to the test's cupsd;
# xterm, xvfb, xdotool: the end-to-end tests drive the screen in a real xterm
# on a private X display and type into it.
packages=(cmake g++ make pkg-config libncurses-dev libgtest-dev libgmock-dev googletest
  libbenchmark-dev tmux time
  groff man-db bash-completion dpkg-dev clang libclang-rt-dev
  libcli11-dev libcairo2-dev libfontconfig-dev libfreetype-dev poppler-utils qpdf
  fonts-dejavu-core fonts-liberation fonts-freefont-ttf fonts-urw-base35 fonts-ocr-a fonts-ocr-b
  locales x11-utils
  libcsv-dev libunistring-dev
  libcups2-dev cups cups-client cups-bsd
  libgnutls28-dev openssl iproute2
  xterm xvfb xdotool)
# devscripts: hardening-check, which the package check runs on the program;
# its recommends (a mail transport among them) are not wanted here.
plain_packages=(devscripts)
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
  echo "Installing: ${missing[*]} ${missing_plain[*]}"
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

# The locales the tests need: C.UTF-8 (built into the C library) and
# en_US.ISO-8859-1, generated when missing.
if ! locale -a 2>/dev/null | grep -qix 'en_US.iso88591'; then
  echo "Generating the locale en_US.ISO-8859-1"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  if grep -q '^# *en_US ISO-8859-1$' /etc/locale.gen; then
    $sudo sed -i 's/^# *\(en_US ISO-8859-1\)$/\1/' /etc/locale.gen
  elif ! grep -q '^en_US ISO-8859-1$' /etc/locale.gen; then
    echo 'en_US ISO-8859-1' | $sudo tee -a /etc/locale.gen >/dev/null
  fi
  $sudo locale-gen >/dev/null
fi

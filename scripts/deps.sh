#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing, packaging and running need.
# Does nothing when they are all present; needs root (or sudo) otherwise.
set -euo pipefail
packages=(
  cmake g++ make pkg-config clang libclang-rt-14-dev
  qt6-base-dev qt6-qpa-plugins libc-ares-dev libsqlite3-dev sqlite3
  libgtest-dev libgmock-dev libbenchmark-dev libcurl4-openssl-dev
  python3 curl fonts-noto-cjk xvfb xauth
  dbus at-spi2-core python3-pyatspi gir1.2-atspi-2.0 libx11-dev libxtst-dev
  lighttpd
  dpkg-dev fakeroot file lintian desktop-file-utils appstream librsvg2-bin
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO apt-get update -qq
# lighttpd is only a peer for the HTTP tests, which start their own instances on
# loopback: its system service must neither start now (a policy that starts no
# services while installing) nor at the next boot (disabled afterwards).
policy=/usr/sbin/policy-rc.d
own_policy=0
if [ ! -e "$policy" ]; then
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$policy" >/dev/null
  $SUDO chmod 755 "$policy"
  own_policy=1
fi
remove_policy() { if [ "$own_policy" -eq 1 ]; then $SUDO rm -f "$policy"; fi; }
trap remove_policy EXIT
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
remove_policy
own_policy=0
if dpkg-query -W -f='${Status}' lighttpd 2>/dev/null | grep -q 'install ok installed'; then
  if command -v deb-systemd-helper >/dev/null; then
    $SUDO deb-systemd-helper disable lighttpd.service >/dev/null 2>&1 || true
  fi
  if command -v update-rc.d >/dev/null; then
    $SUDO update-rc.d lighttpd disable >/dev/null 2>&1 || true
  fi
  # Started anyway (an existing policy allowed it): stopped.
  if [ -d /run/systemd/system ]; then
    $SUDO systemctl disable --now lighttpd.service >/dev/null 2>&1 || true
  elif [ -x /etc/init.d/lighttpd ]; then
    $SUDO /etc/init.d/lighttpd stop >/dev/null 2>&1 || true
  fi
fi

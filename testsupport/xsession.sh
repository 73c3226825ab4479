#!/usr/bin/env bash
# Runs a command on a private X server without a window manager (Xvfb, on a display it
# picks itself, so runs side by side never meet) and on a private D-Bus session bus, on
# which the accessibility bus starts when the program asks for it. Both go when the
# command ends; the exit code is the command's.
#
#   xsession.sh COMMAND [ARG...]        screen size from PEMVIK_XSESSION_SCREEN (1280x1024x24)
set -uo pipefail
dir=$(mktemp -d)
xvfb=""
cleanup() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

# -terminate: should this script be killed outright, the server ends with its last client.
Xvfb -displayfd 5 -screen 0 "${PEMVIK_XSESSION_SCREEN:-1280x1024x24}" -nolisten tcp -terminate \
  5>"$dir/display" 2>"$dir/xvfb.log" </dev/null &
xvfb=$!
for _ in $(seq 400); do
  [ -s "$dir/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.025
done
if [ ! -s "$dir/display" ]; then
  echo "xsession: Xvfb did not start" >&2
  cat "$dir/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$dir/display")"
export QT_QPA_PLATFORM=xcb
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
dbus-run-session -- "$@"

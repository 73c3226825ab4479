#!/usr/bin/env bash
# Builds the Debian package with CPack from the normal build folder build/
# (RelWithDebInfo; the binary is stripped when packed), reusing what an
# earlier build or test run left there.
#   scripts/package.sh          makes build/package/pemvik_<version>-1_<arch>.deb
#   scripts/package.sh --check  then validates the desktop entry and AppStream
#                               file, runs lintian, installs the package, runs
#                               the installed program and removes it again
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

mode=${1:-}
case "$mode" in
  ""|--check) ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target pemvik pemvik_packaging_files
rm -rf build/package
(cd build && cpack -G DEB -B package)
shopt -s nullglob
debs=(build/package/pemvik_*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "package: expected one .deb in build/package" >&2; exit 1; }
deb=${debs[0]}
echo "Built $deb"
[ "$mode" = "--check" ] || exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

echo "== the package's contents and relations"
dpkg-deb --info "$deb" | sed -n '/Package:/,$p'
dpkg-deb --contents "$deb"

echo "== lintian"
lintian --fail-on error --info "$deb"

work=$(mktemp -d)
installed=0
cleanup() {
  if [ "$installed" -eq 1 ]; then
    $SUDO dpkg -r pemvik >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

echo "== install"
$SUDO dpkg -i "$deb"
installed=1
desktop-file-validate /usr/share/applications/jp.pemvik.Pemvik.desktop
appstreamcli validate --no-net /usr/share/metainfo/jp.pemvik.Pemvik.metainfo.xml
for f in /usr/bin/pemvik /usr/share/man/man1/pemvik.1.gz /usr/share/doc/pemvik/copyright \
         /usr/share/doc/pemvik/changelog.Debian.gz /usr/share/icons/hicolor/scalable/apps/jp.pemvik.Pemvik.svg \
         /usr/share/icons/hicolor/48x48/apps/jp.pemvik.Pemvik.png; do
  [ -f "$f" ] || { echo "package: $f is not installed" >&2; exit 1; }
done

echo "== run the installed program"
version=$(/usr/bin/pemvik --version)
echo "$version"
[[ "$version" == pemvik\ * ]] || { echo "package: unexpected --version output" >&2; exit 1; }
/usr/bin/pemvik --data-dir "$work/data" --export json >"$work/empty.json"
python3 -c 'import json, sys; d = json.load(open(sys.argv[1], encoding="utf-8")); assert d["format"] == "pemvik-stations", d' \
  "$work/empty.json"
echo "exported $(wc -c <"$work/empty.json") bytes of JSON from an empty data folder"
printf '%s\n' '{"format":"pemvik-stations","version":1,"stations":[' \
  '{"kind":"bs","mode":1,"name":"ＮＨＫ ＢＳ１","channel":101}]}' >"$work/one.json"
/usr/bin/pemvik --data-dir "$work/data" --import "$work/one.json"
/usr/bin/pemvik --data-dir "$work/data" --export tsv >"$work/stations.tsv"
[ -f "$work/data/Pemvik.mdb" ] || { echo "package: --data-dir was not used" >&2; exit 1; }
grep -q 'ＮＨＫ ＢＳ１' "$work/stations.tsv" || { echo "package: the imported station was not exported" >&2; exit 1; }

echo "== the installed program shows its window"
# The window comes from the window library in the package's private folder: a
# window that starts makes the database file in its data folder.
dpkg -L pemvik | grep -q '/libpemvik-window\.so$' || { echo "package: the window library is not installed" >&2; exit 1; }
XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=offscreen \
  /usr/bin/pemvik --data-dir "$work/window" --listing-host 127.0.0.1:1 2>"$work/window.err" &
window=$!
for _ in $(seq 200); do
  if [ -f "$work/window/Pemvik.mdb" ] || ! kill -0 "$window" 2>/dev/null; then
    break
  fi
  sleep 0.1
done
kill "$window" 2>/dev/null || true
wait "$window" 2>/dev/null || true
[ -f "$work/window/Pemvik.mdb" ] || { echo "package: the window did not start: $(cat "$work/window.err")" >&2; exit 1; }
echo "the window started"

echo "== bash completion"
# A bash of its own, without the user's start files, completes as a user's shell would.
completion=/usr/share/bash-completion/completions/pemvik
[ -f "$completion" ] || { echo "package: $completion is not installed" >&2; exit 1; }
complete_line() {
  (cd "$work" && bash --norc --noprofile -c '
    source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$(( $# - 1 )); COMPREPLY=()
    _pemvik 2>/dev/null
    printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' _ "$completion" "$@")
}
expect_completion() {
  local want=$1; shift
  local got
  got=$(complete_line "$@")
  echo "pemvik ${*:2}<TAB> -> $got"
  [ "$got" = "$want" ] || { echo "package: completing '$*' gave '$got', not '$want'" >&2; exit 1; }
}
expect_completion '--export ' pemvik --ex
expect_completion 'json tsv xmltv ' pemvik --export ''
expect_completion 'xmltv ' pemvik --export x
expect_completion 'one.json ' pemvik --import on
expect_completion 'stations.tsv ' pemvik --export tsv st
expect_completion '--data-dir ' pemvik --listing-host example.jp --da

echo "== remove"
$SUDO dpkg -r pemvik
installed=0
if [ -e /usr/bin/pemvik ] || [ -e /usr/share/applications/jp.pemvik.Pemvik.desktop ]; then
  echo "package: files left after dpkg -r" >&2
  exit 1
fi
echo "package: built, checked, installed, run and removed cleanly"

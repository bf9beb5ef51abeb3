#!/usr/bin/env bash
# The Windows build: cross-compiled with Debian's mingw-w64 compilers into
# build/windows (the .exe files and bitcrop-VERSION-windows-x64.zip), then
# tested under wine:
#   windows.sh build   only the build and the zip
#   windows.sh         also the tests: the frame's unit tests and the fault
#                      sweep on the host double, and the end-to-end table that
#                      runs every case on the .exe and on the Linux tool
# wine runs headless in its own prefix inside build/windows, with its server
# started for the stage and stopped after it.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
trap 'give_back_to_owner build' EXIT
jobs=$(nproc)
bash scripts/deps.sh windows

# The page of the WebAssembly build goes into the zip when it was built.
page=$PWD/build/wasm/bitcrop.html
[ -f "$page" ] || page=
cmake -S . -B build/windows --no-warn-unused-cli --toolchain cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DWEB_PAGE="$page" \
  -DBUILD_TESTING="$([ "${1:-}" = build ] && echo OFF || echo ON)" >/dev/null
cmake --build build/windows -j "$jobs"
(cd build/windows && cpack -G ZIP >/dev/null)
zip=$(ls build/windows/bitcrop-*-windows-x64.zip)
listing=$(cmake -E tar tf "$zip")
# Every tool has its manual page, so the pages name what the zip must hold.
for manual in man/*.1; do
  tool=$(basename "$manual" .1)
  grep -q "/$tool.exe$" <<<"$listing" || { echo "$zip lacks $tool.exe"; exit 1; }
  grep -q "/man/$tool.1.html$" <<<"$listing" || { echo "$zip lacks man/$tool.1.html"; exit 1; }
done
if [ -n "$page" ]; then
  grep -q '/bitcrop.html$' <<<"$listing" || { echo "$zip lacks bitcrop.html"; exit 1; }
fi
# The guide beside the programs has the line ends of Windows' editors.
readme=$(grep '/README.txt$' <<<"$listing") || { echo "$zip lacks README.txt"; exit 1; }
unpacked=$(mktemp -d)
(cd "$unpacked" && cmake -E tar xf "$OLDPWD/$zip")
grep -q $'\r$' "$unpacked/$readme" || { echo "$zip: README.txt lacks CR LF line ends"; exit 1; }
rm -rf "$unpacked"
echo "windows: $zip"
[ "${1:-}" = build ] && exit 0

# A prefix for each user: wine refuses one that another user owns. Root takes
# its own back from the checkout's owner, to whom the last run handed build/.
export WINEPREFIX=$PWD/build/windows/wineprefix-$(id -u) WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
mkdir -p "$WINEPREFIX"
[ "$(id -u)" -ne 0 ] || chown -R 0:0 "$WINEPREFIX"
# wine 10 aborts at its start when TMPDIR is set; its server's socket is in a
# folder of the user's own under /tmp either way.
unset TMPDIR
# Names on the command line reach wine through the locale.
export LANG=C.UTF-8
# wine's own last lines when one of its steps fails, not only the abort.
wine_failed() {
  echo "windows: $1 failed; wine's last lines ($2):" >&2
  tail -n 20 "$2" >&2
  exit 1
}
wineserver -p >build/windows-wineserver.log 2>&1 || wine_failed wineserver build/windows-wineserver.log
trap 'wineserver -k 2>/dev/null || true; give_back_to_owner build' EXIT
# The prefix's services start here, holding nothing of this script's output
# open: a pipe that one of them inherited would never end.
wineboot --init </dev/null >build/windows-wineboot.log 2>&1 || wine_failed wineboot build/windows-wineboot.log
gtest_stage build/windows-unit-tests.log wine build/windows/tests/unit_tests.exe

build_release_targets windows_e2e_tests
WINDOWS_TOOLS=$PWD/build/windows gtest_stage build/windows-e2e-tests.log build/release/tests/windows_e2e_tests

#!/usr/bin/env bash
# The WebAssembly build: every tool compiled by Debian's clang for WASI into
# build/wasm (fonttottf with Debian's WOFF2 encoder and Brotli, compiled from
# their source packages, scripts/wasm_sources.sh), with the page that runs
# them in a browser (build/wasm/bitcrop.html),
# then the modules run beside the Linux build under Node, by the page's
# runtime and by node:wasi (tests/wasi_e2e_test.cc), and the page tested in
# headless Chromium beside the Linux build (tests/web_page_test.py), and in
# Firefox ESR and WebKitGTK (tests/web_engines_test.py):
#   wasm.sh build   only the build and the page
#   wasm.sh         also the test
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
trap 'give_back_to_owner build' EXIT
jobs=$(nproc)
bash scripts/deps.sh wasm
# The fonts' dates in the page's programs and the Linux tools' alike.
export_source_date_epoch

# fonttottf --woff2 compresses with Debian's encoder and Brotli, and the font
# readers expand gzip with zlib, built here from their source packages. Small rather than fast: the page carries every
# module, and each run is a few milliseconds either way.
bash scripts/wasm_sources.sh build/wasm-sources
cmake -S . -B build/wasm --no-warn-unused-cli --toolchain cmake/wasi.cmake -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DWOFF2_SOURCES="$PWD/build/wasm-sources" -DZLIB_SOURCES="$PWD/build/wasm-sources/zlib" >/dev/null
cmake --build build/wasm -j "$jobs" >/dev/null
echo "wasm: build/wasm/bitcrop.html, $(wc -c <build/wasm/bitcrop.html) bytes"
[ "${1:-}" = build ] && exit 0

# The Linux tools to compare with, built every time, with the table that runs
# the modules beside them under two WASI runtimes (the page's and Node's),
# and the samples.
build_release_targets all wasi_e2e_tests
node tests/wasi_runtime_test.js | tee build/wasi-runtime-tests.log
WASI_TOOLS=$PWD/build/wasm gtest_stage build/wasi-e2e-tests.log build/release/tests/wasi_e2e_tests
samples=$(mktemp -d)
trap 'rm -rf "$samples"; give_back_to_owner build' EXIT
build/release/make_samples "$samples" >/dev/null
(cd "$samples" && "$project_root/build/release/fontgrab" sample.fnt >/dev/null)
/usr/bin/python3 tests/web_page_test.py build/wasm/bitcrop.html build/release "$samples" \
  /usr/share/consolefonts/Lat15-Fixed16.psf.gz | tee build/wasm-tests.log
# The other two engines: Firefox ESR and WebKitGTK, the engine of Safari.
/usr/bin/python3 tests/web_engines_test.py build/wasm/bitcrop.html build/release "$samples" \
  /usr/share/consolefonts/Lat15-Fixed16.psf.gz | tee build/web-engines-tests.log

#!/usr/bin/env bash
# Builds everything and runs every test; fails when any test fails:
#   1. the release build's tests (the tools as shipped, linked statically),
#   2. the Windows build under wine: its unit tests, and the end-to-end table
#      beside the Linux build (scripts/windows.sh),
#   3. the DOS build in DOSBox: the end-to-end table beside the Linux build and
#      the handlers' test builds (scripts/dos.sh),
#   4. the WebAssembly build and the page that runs it, in headless Chromium
#      beside the Linux build (scripts/wasm.sh),
#   5. a proof that each of those stages fails when one of its tests fails
#      (scripts/stages_fail.sh),
#   6. a second build of the release tools, the package and the DOS programs
#      in another folder, compared byte for byte (scripts/reproducible.sh),
#   7. the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer,
#   8. each fuzz target for a bounded time (FUZZ_SECONDS, default 30).
# The last line counts what ran: tests passed, tests skipped (each says why in
# the logs under build/), fuzz targets run.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
trap 'give_back_to_owner build' EXIT
jobs=$(nproc)
bash scripts/deps.sh
export_source_date_epoch

# The page first, so that the package and the Windows zip carry it.
echo "== WebAssembly build and its page"
bash scripts/wasm.sh build

echo "== release build"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DBUILD_BENCHMARKS=ON \
  -DWEB_PAGE="$PWD/build/wasm/bitcrop.html" >/dev/null
cmake --build build/release -j "$jobs"
ctest_stage build/release build/release-tests.log

echo "== windows build under wine"
started=$SECONDS
bash scripts/windows.sh
echo "== windows: $((SECONDS - started)) s"

echo "== dos build in DOSBox"
started=$SECONDS
bash scripts/dos.sh test
echo "== dos: $((SECONDS - started)) s"

echo "== the page in Chromium"
started=$SECONDS
bash scripts/wasm.sh
echo "== wasm: $((SECONDS - started)) s"

echo "== each stage fails when one of its tests fails"
started=$SECONDS
bash scripts/stages_fail.sh
echo "== stages: $((SECONDS - started)) s"

echo "== reproducible build"
bash scripts/reproducible.sh | tee build/reproducible.log

echo "== sanitizer build"
cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON -DBUILD_TESTING=ON >/dev/null
cmake --build build/sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest_stage build/sanitize build/sanitize-tests.log

echo "== fuzzing"
bash scripts/fuzz.sh "${FUZZ_SECONDS:-30}" | tee build/fuzz.log

# Every stage passed, or set -e would have stopped the script.
passed=$(cat build/release-tests.log build/sanitize-tests.log | grep -c 'Test *#[0-9]*: .* Passed ' || true)
skipped=$(cat build/release-tests.log build/sanitize-tests.log | grep -c 'Test *#[0-9]*: .*Skipped ' || true)
fuzzed=$(grep -c '^fuzz_[a-z_]*: no finding' build/fuzz.log || true)
windows=0
for n in $(cat build/windows-*-tests.log build/dos-e2e-tests.log build/wasi-e2e-tests.log | tr -d '\r' |
    sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\.$/\1/p'); do
  windows=$((windows + n))
done
echo
echo "all: $passed tests passed ($windows more under wine, DOSBox and Node), $skipped skipped," \
  "$fuzzed fuzz targets without a finding, 0 failed"

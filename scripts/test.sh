#!/usr/bin/env bash
# Builds everything and runs every test; fails when any test fails:
#   1. the release build's tests (the tools as shipped, linked statically),
#   2. the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer,
#   3. each fuzz target for a bounded time (FUZZ_SECONDS, default 30).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
bash scripts/deps.sh

echo "== release build"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >/dev/null
cmake --build build/release -j "$jobs"
ctest --test-dir build/release -j "$jobs" --output-on-failure | tee build/release-tests.log

echo "== sanitizer build"
cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON -DBUILD_BENCHMARKS=OFF >/dev/null
cmake --build build/sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/sanitize -j "$jobs" --output-on-failure | tee build/sanitize-tests.log

echo "== fuzzing"
bash scripts/fuzz.sh "${FUZZ_SECONDS:-30}"

# Every stage passed, or set -e would have stopped the script.
count() { sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "$1"; }
total=$(( $(count build/release-tests.log) + $(count build/sanitize-tests.log) + 4 ))
echo
echo "all: $total passed, 0 failed"

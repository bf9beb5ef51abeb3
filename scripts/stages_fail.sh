#!/usr/bin/env bash
# Shows that each stage of the test command fails when one of its tests
# fails, so that a stage that loses a status fails the test command itself:
#   - the ctest stages, on a project of one failing test and on a selection
#     that holds no test,
#   - the runner of GoogleTest programs, on one that dies after its passing
#     summary,
#   - the Windows stage, with a failing unit test and then with a failing
#     test of its end-to-end table,
#   - the DOS stage, with a failing test of its table,
#   - the WebAssembly stage, with a failing test of its table, then with a
#     failing check of its page's test in Chromium, then in the other two
#     engines.
# The failing tests are planted (tests/planted_failure_test.cc): GoogleTest
# leaves them out of every run but one that selects them by name.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
work=$(mktemp -d)
# The stages write their logs where the test command counts what passed:
# those of the real runs come back at the end.
logs=(build/windows-unit-tests.log build/windows-e2e-tests.log build/dos-e2e-tests.log build/wasi-e2e-tests.log
  build/wasm-tests.log build/web-engines-tests.log)
mkdir "$work/logs"
for log in "${logs[@]}"; do [ ! -f "$log" ] || cp "$log" "$work/logs/"; done
restore_logs() {
  local log
  for log in "${logs[@]}"; do [ ! -f "$work/logs/${log##*/}" ] || cp "$work/logs/${log##*/}" "$log"; done
  rm -rf "$work"
}
trap restore_logs EXIT

# Runs the command with its output in a log; passes only when the command
# fails and its output names the failure.
must_fail() {
  local what=$1 expected=$2 log
  shift 2
  log=$work/$(echo "$what" | tr -c 'a-z0-9' _).log
  if "$@" >"$log" 2>&1; then
    tail -n 20 "$log"
    echo "stages_fail: $what ended 0 with a failing test" >&2
    exit 1
  fi
  if ! grep -q -- "$expected" "$log"; then
    tail -n 20 "$log"
    echo "stages_fail: $what failed without naming $expected" >&2
    exit 1
  fi
  echo "  fails, naming $expected: $what"
}

planted() {
  GTEST_FILTER="DISABLED_Planted.$1" GTEST_ALSO_RUN_DISABLED_TESTS=1 "${@:2}"
}

mkdir "$work/project"
cat >"$work/project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(planted NONE)
enable_testing()
add_test(NAME Planted.Fails COMMAND false)
add_test(NAME Planted.Passes COMMAND true)
CMAKE
cmake -S "$work/project" -B "$work/project/build" >/dev/null
must_fail "the ctest stage with a failing test" "Planted.Fails" \
  ctest_stage "$work/project/build" "$work/ctest.log"
must_fail "the ctest stage with no test selected" "No tests were found" \
  ctest_stage "$work/project/build" "$work/ctest.log" -R '^nothing$'
# A program whose summary says it passed, and which then dies: its own
# status must fail the stage, whatever its log says.
cat >"$work/dies-after-passing" <<'PROGRAM'
#!/bin/sh
echo "[==========] 1 test from 1 test suite ran. (0 ms total)"
echo "[  PASSED  ] 1 test."
kill -ABRT $$
PROGRAM
chmod +x "$work/dies-after-passing"
must_fail "a GoogleTest program that dies after its passing summary" "status 134" \
  gtest_stage "$work/dies.log" "$work/dies-after-passing"
must_fail "the Windows stage with a failing unit test" "DISABLED_Planted.InTheWindowsUnitTests" \
  planted InTheWindowsUnitTests bash scripts/windows.sh
must_fail "the Windows stage with a failing test of its table" "DISABLED_Planted.InTheWindowsTable" \
  planted InTheWindowsTable bash scripts/windows.sh
must_fail "the DOS stage with a failing test of its table" "DISABLED_Planted.InTheDosTable" \
  planted InTheDosTable bash scripts/dos.sh test
must_fail "the WebAssembly stage with a failing test of its table" "DISABLED_Planted.InTheWasiTable" \
  planted InTheWasiTable bash scripts/wasm.sh
must_fail "the WebAssembly stage with a failing check" "FAILED: planted" \
  env WEB_TEST_PLANTED_FAILURE=1 bash scripts/wasm.sh
must_fail "the WebAssembly stage with a failing check in Firefox or WebKit" "FAILED: planted" \
  env WEB_ENGINES_PLANTED_FAILURE=1 bash scripts/wasm.sh

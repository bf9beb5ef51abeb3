#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time
# (seconds, default 30); fails on a crash or a failed check. Longer runs:
#   bash scripts/fuzz.sh 3600
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
trap 'give_back_to_owner build' EXIT
seconds=${1:-30}
CXX=clang++ cmake -S . -B build/fuzz -DFUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/fuzz -j "$(nproc)"
work=$(mktemp -d)
trap 'rm -rf "$work"; give_back_to_owner build' EXIT
# Every target that tests/fuzz/CMakeLists.txt builds.
for binary in build/fuzz/tests/fuzz/fuzz_*; do
  [ -x "$binary" ] && [ -f "$binary" ] || continue
  target=${binary##*/fuzz_}
  case $target in
    bitcrop) max_len=4096 ;;
    psf_reader | bdf_reader) max_len=8192 ;;
    *) max_len=1024 ;;
  esac
  mkdir -p "$work/$target"
  echo "== fuzz_$target for ${seconds}s"
  if ! "$binary" "$work/$target" "tests/fuzz/seeds/$target" \
      -max_total_time="$seconds" -max_len="$max_len" -print_final_stats=1 \
      -artifact_prefix="build/fuzz/" >"$work/$target.log" 2>&1; then
    tail -40 "$work/$target.log"
    echo "fuzz_$target failed; the input that broke it is in build/fuzz/"
    exit 1
  fi
  grep -E 'stat::number_of_executed_units|stat::average_exec_per_sec' "$work/$target.log"
  echo "fuzz_$target: no finding"
done

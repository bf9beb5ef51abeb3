#!/usr/bin/env bash
# Counts the system calls of one whole successful run of each tool, with
# standard output on a pipe, as strace -f -c sees them (execve included).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v strace >/dev/null || { apt-get update -qq && apt-get install -y -qq strace >/dev/null; }
cmake -S . -B build/sample -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DBUILD_BENCHMARKS=OFF >/dev/null
cmake --build build/sample -j "$(nproc)" --target bitcrop fontgrab make_samples >/dev/null
bin=$PWD/build/sample
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$bin/make_samples" .
count() {
  strace -f -c -o trace.txt "$@" </dev/null | cat >/dev/null
  awk '/total$/ { print $(NF-1) == "" ? $3 : $(NF-1) }' trace.txt | tail -1
}
echo "bitcrop:  $(count "$bin/bitcrop" sample) system calls"
echo "fontgrab: $(count "$bin/fontgrab" sample.fnt) system calls"

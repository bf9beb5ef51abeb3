#!/usr/bin/env bash
# Builds the tools and runs both on the bundled samples in out/sample/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target bitcrop fontgrab make_samples >/dev/null
bin=$PWD/build/release
mkdir -p out/sample
cd out/sample
"$bin/make_samples" .

echo "$ bitcrop sample"
"$bin/bitcrop" sample
echo "$ fontgrab sample.fnt"
"$bin/fontgrab" sample.fnt
echo
ls -l sample.raw sample.srf sample.fnt FONT.BIN

#!/usr/bin/env bash
# Builds the tools and runs both on the bundled samples in out/sample/, then
# draws the results as PBM pictures.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build
cmake -S . -B build/sample -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DBUILD_BENCHMARKS=OFF >/dev/null
cmake --build build/sample -j "$(nproc)" --target bitcrop fontgrab srftopbm fonttopbm make_samples >/dev/null
bin=$PWD/build/sample
mkdir -p out/sample
cd out/sample
"$bin/make_samples" .

echo "$ bitcrop sample"
"$bin/bitcrop" sample
echo "$ fontgrab sample.fnt"
"$bin/fontgrab" sample.fnt
echo "$ srftopbm sample.srf > sample.pbm"
"$bin/srftopbm" sample.srf >sample.pbm
echo "$ fonttopbm FONT.BIN > font.pbm"
"$bin/fonttopbm" FONT.BIN >font.pbm
echo
ls -l sample.raw sample.srf sample.pbm sample.fnt FONT.BIN font.pbm
echo
echo "The pictures are in $PWD: open sample.pbm and font.pbm with any image"
echo "viewer that reads PBM (eog, feh, gimp, display), or convert them, for"
echo "example with 'pnmtopng sample.pbm > sample.png' from netpbm."

#!/usr/bin/env bash
# Builds all eleven tools (and their pages, for cmake --install) into
# build/sample and runs them on the bundled samples in out/sample/: the image
# through bitcrop and back through the picture tools, the whole screen in its
# colours, and the font through fontgrab.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
trap 'give_back_to_owner build out' EXIT
bash scripts/deps.sh build
build_sample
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
echo "$ screentoppm -w sample.raw > sample.ppm"
"$bin/screentoppm" -w sample.raw >sample.ppm
echo "$ fonttopbm FONT.BIN > font.pbm"
"$bin/fonttopbm" FONT.BIN >font.pbm
echo
ls -l sample.raw sample.srf sample.pbm sample.ppm sample.fnt FONT.BIN font.pbm
echo
echo "The pictures are in $PWD: open sample.pbm, font.pbm and the screen in"
echo "its colours, sample.ppm, with any image viewer that reads PBM and PPM"
echo "(eog, feh, gimp, display), or convert them, for"
echo "example with 'pnmtopng sample.pbm > sample.png' from netpbm."
echo "The manual pages: man -l man/bitcrop.1 (and the others in man/)."
echo
echo "$ srftopbm sample.srf | pbmtosrf > back.srf && cmp sample.srf back.srf"
"$bin/srftopbm" sample.srf | "$bin/pbmtosrf" >back.srf
cmp sample.srf back.srf
echo "The picture turned back into the very bitmap bitcrop made: edit sample.pbm"
echo "in any editor and 'pbmtosrf sample.pbm > sample.srf' makes the bitmap of it."

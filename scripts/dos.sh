#!/usr/bin/env bash
# The DOS build: BITCROP.COM and FONTGRAB.COM, compiled by Debian's clang as
# freestanding 16-bit code for a 386 or later and linked by ld.lld into .COM
# programs:
#   dos.sh build DIR   writes them into DIR
#   dos.sh test        builds them into build/dos, and the test builds into
#                      build/dos/tests, and runs the end-to-end table in
#                      DOSBox beside the Linux build
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
mode=${1:-test}
bash scripts/deps.sh dos

# The build itself is CMake's (cmake/dos.cmake, the DOS branch of
# CMakeLists.txt): the tools in the build folder, the test builds in its
# tests/.
configure_and_build() {
  cmake -S . -B "$1" --no-warn-unused-cli --toolchain cmake/dos.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$1" -j "$(nproc)" >/dev/null
}

case $mode in
  build)
    [ $# -eq 2 ] || { echo "usage: dos.sh build DIR" >&2; exit 1; }
    mkdir -p "$2"
    folder=$(mktemp -d)
    trap 'rm -rf "$folder"' EXIT
    configure_and_build "$folder"
    cp "$folder/BITCROP.COM" "$folder/FONTGRAB.COM" "$2"/
    ls -l "$2"/*.COM
    ;;
  test)
    trap 'give_back_to_owner build' EXIT
    configure_and_build build/dos
    ls -l build/dos/BITCROP.COM build/dos/FONTGRAB.COM
    build_release_targets dos_e2e_tests
    DOS_TOOLS=$PWD/build/dos DOS_TEST_BUILDS=$PWD/build/dos/tests \
      gtest_stage build/dos-e2e-tests.log build/release/tests/dos_e2e_tests
    ;;
  *)
    echo "usage: dos.sh build DIR | dos.sh test" >&2
    exit 1
    ;;
esac

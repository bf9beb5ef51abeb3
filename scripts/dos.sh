#!/usr/bin/env bash
# The DOS build: BITCROP.COM and FONTGRAB.COM, compiled by Debian's clang as
# freestanding 16-bit code for a 386 or later and linked by ld.lld into .COM
# programs:
#   dos.sh build DIR   writes them into DIR
#   dos.sh test        builds them into build/dos, and the test builds into
#                      build/dos-tests, and runs the end-to-end table in
#                      DOSBox beside the Linux build
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
mode=${1:-test}
bash scripts/deps.sh dos

flags=(-m16 -march=i386 -std=c++20 -Os -ffreestanding -fno-exceptions -fno-rtti -nostdlib -fno-pic -fno-pie
  -fno-threadsafe-statics -fno-asynchronous-unwind-tables -fno-stack-protector -ffunction-sections
  -Wall -Wextra -Wpedantic -Wshadow -Werror -DFRAME_HOST_DOS -I.)
frame=(frame/bytefile.cc frame/console.cc frame/failure.cc frame/host.cc frame/command_tail.cc frame/dos_runtime.cc)

# Compiles the sources into objects in $1 with the extra flags after --.
compile() {
  local out=$1
  shift
  local extra=()
  while [ "$1" != -- ]; do extra+=("$1"); shift; done
  shift
  mkdir -p "$out"
  local source
  for source in "$@"; do
    clang++ "${flags[@]}" "${extra[@]}" -c "$source" -o "$out/$(basename "${source%.*}").o"
  done
}

# Links the objects into a .COM program.
link() {
  ld.lld -T frame/dos_com.ld --oformat binary --gc-sections -o "$1" "${@:2}"
}

# Builds the tools into $1 and, when $2 is given, the test builds into $2;
# the objects go to a folder of their own that is removed afterwards.
build() {
  local dir=$1 tests=${2:-} obj
  obj=$(mktemp -d)
  compile "$obj" -- "${frame[@]}" frame/host_dos.cc frame/dos_system_host.cc frame/dos_start.S \
    bitcrop/convert_screen.cc bitcrop/main.cc fontgrab/extract_font.cc tests/dos/break_host.cc \
    tests/dos/device_error_host.cc
  # Both tools have a main.cc: fontgrab's goes into a folder of its own.
  compile "$obj/fontgrab" -- fontgrab/main.cc
  local common=("$obj"/{bytefile,console,failure,host,command_tail,dos_runtime,host_dos,dos_start}.o)
  link "$dir/BITCROP.COM" "${common[@]}" "$obj"/{dos_system_host,convert_screen,main}.o
  link "$dir/FONTGRAB.COM" "${common[@]}" "$obj"/{dos_system_host,extract_font}.o "$obj/fontgrab/main.o"
  if [ -n "$tests" ]; then
    # Test builds that raise the break and the critical error themselves,
    # which DOSBox cannot do on a mounted folder: the DOS host in a wrapper.
    mkdir -p "$tests"
    link "$tests/BRKTEST.COM" "${common[@]}" "$obj"/{break_host,convert_screen,main}.o
    link "$tests/DEVTEST.COM" "${common[@]}" "$obj"/{device_error_host,convert_screen,main}.o
  fi
  rm -rf "$obj"
}

case $mode in
  build)
    [ $# -eq 2 ] || { echo "usage: dos.sh build DIR" >&2; exit 1; }
    mkdir -p "$2"
    build "$2"
    ls -l "$2"/*.COM
    ;;
  test)
    trap 'give_back_to_owner build' EXIT
    mkdir -p build/dos
    build build/dos build/dos-tests
    ls -l build/dos/BITCROP.COM build/dos/FONTGRAB.COM
    if [ ! -x build/release/tests/dos_e2e_tests ]; then
      cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >/dev/null
      cmake --build build/release -j "$(nproc)" --target dos_e2e_tests >/dev/null
    fi
    DOS_TOOLS=$PWD/build/dos DOS_TEST_BUILDS=$PWD/build/dos-tests build/release/tests/dos_e2e_tests --gtest_brief=1 >build/dos-e2e-tests.log 2>&1 || true
    tail -3 build/dos-e2e-tests.log
    grep -q '^\[  PASSED  \]' build/dos-e2e-tests.log && ! grep -q '^\[  FAILED  \]' build/dos-e2e-tests.log
    ;;
  *)
    echo "usage: dos.sh build DIR | dos.sh test" >&2
    exit 1
    ;;
esac

#!/usr/bin/env bash
# Installs the Debian packages that a step needs, when any is missing:
#   deps.sh build   building the tools (the sample command)
#   deps.sh windows cross-building for Windows and testing under wine
#   deps.sh dos     building for DOS and testing in DOSBox
#   deps.sh         building and testing everything (the test command)
# As root it installs them; otherwise it prints the command that would.
set -euo pipefail
declare -A why=(
  [cmake]="builds the project"
  [g++]="compiles it"
  [make]="runs the build"
  [gzip]="compresses the manual pages"
  [man-db]="shows the manual pages (man -l)"
  [libgtest-dev]="the unit and end-to-end tests"
  [libbenchmark-dev]="the pack_window benchmark"
  [clang]="the fuzz targets"
  [libclang-rt-14-dev]="the fuzzers' runtime"
  [groff-base]="checks the manual pages"
  [mandoc]="checks the manual pages"
  [dpkg-dev]="builds the Debian package"
  [lintian]="checks the Debian package"
  [strace]="counts the tools' system calls"
  [util-linux]="read-only mounts for the tests (unshare)"
  [kbd]="reads the PSF fonts back in the tests"
  [xfonts-utils]="reads the BDF fonts back in the tests (bdftopcf)"
  [pcf2bdf]="reads the BDF fonts back in the tests"
  [fontconfig]="reads the BDF and PCF fonts in the tests as desktop applications find them (fc-query)"
  [bdf2psf]="makes a console font of the BDF font in the tests"
  [pango1.0-tools]="draws the OpenType bitmap font in the tests as GTK applications do (pango-view)"
  [netpbm]="turns that drawing into a PBM picture in the tests"
  [fontforge-nox]="opens the BDF font in the tests and makes an OpenType bitmap font of it"
  [xvfb]="an X server in the tests that finds the font by its XLFD name"
  [x11-utils]="asks that server for the font in the tests (xlsfonts)"
  [g++-mingw-w64-x86-64-posix]="cross-compiles the Windows build"
  [wine]="runs the Windows build in the tests"
  [wine64]="runs the Windows build in the tests"
  [googletest]="GoogleTest's sources, built for the Windows tests"
  [lld]="links the DOS programs"
  [lib32stdc++-12-dev]="the C++ headers for the 16-bit DOS build"
  [libc6-dev-i386]="the C headers for the 16-bit DOS build"
  [dosbox]="runs the DOS build in the tests"
)
packages=(cmake g++ make gzip man-db)
windows=(g++-mingw-w64-x86-64-posix wine wine64 googletest mandoc)
dos=(clang lld lib32stdc++-12-dev libc6-dev-i386 dosbox)
case ${1:-} in
  build) ;;
  windows) packages+=("${windows[@]}") ;;
  dos) packages+=("${dos[@]}") ;;
  *)
    packages+=(libgtest-dev libbenchmark-dev libclang-rt-14-dev groff-base dpkg-dev lintian strace util-linux
      kbd xfonts-utils pcf2bdf fontconfig bdf2psf pango1.0-tools netpbm fontforge-nox xvfb x11-utils "${windows[@]}" "${dos[@]}")
    ;;
esac
missing=()
for package in "${packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

command="apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
echo "missing packages, from Debian's:" >&2
for package in "${missing[@]}"; do
  echo "  $package: ${why[$package]:-needed}" >&2
done
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null; then
    echo "install them with:  sudo sh -c '$command'" >&2
  else
    echo "install them with:  su -c '$command'" >&2
  fi
  echo "then run this script again as yourself." >&2
  exit 1
fi
echo "installing them (a line for each as it is fetched and as it is set up):" >&2
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
    "${missing[@]}"; } 2>&1 | tee "$log" | sed -un -e 's/^Get:[0-9]* [^ ]* [^ ]* [^ ]* \([^ ]*\) .*/  fetched \1/p' \
      -e 's/^Setting up \([^ ]*\) .*/  set up \1/p' >&2; then
  cat "$log" >&2
  exit 1
fi

#!/usr/bin/env bash
# Installs the Debian packages that a step needs, when any is missing:
#   deps.sh build   building the tools (the sample command)
#   deps.sh windows cross-building for Windows and testing under wine
#   deps.sh dos     building for DOS and testing in DOSBox
#   deps.sh         building and testing everything (the test command)
#   deps.sh list    prints what the test command needs, a package a line with
#                   its reason, installing nothing
# As root it installs them; otherwise it prints the one command that would.
# Names that carry a release's version (CLANG, GXX) are read off the clang and
# g++ that are installed, or that this release would install, never written in.
set -euo pipefail
declare -A why=(
  [cmake]="builds the project"
  [g++]="compiles it"
  [make]="runs the build"
  [gzip]="compresses the manual pages"
  [man-db]="shows the manual pages (man -l)"
  [libgtest-dev]="the unit and end-to-end tests, and the tables that run each other build beside the Linux one"
  [libbenchmark-dev]="the pack_window benchmark"
  [clang]="the fuzz targets, and the DOS build"
  [libclang-rt-CLANG-dev]="the fuzzers' runtime, of the clang installed"
  [groff-base]="checks the manual pages"
  [mandoc]="checks the manual pages, and makes their HTML for the Windows zip"
  [dpkg-dev]="builds the Debian package"
  [lintian]="checks the Debian package"
  [desktop-file-utils]="checks the page's desktop entry in the package test (desktop-file-validate)"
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
  [python3-fonttools]="reads every table of the OpenType fonts in the tests (fontTools)"
  [python3-brotli]="lets fontTools read the WOFF2 fonts in the tests"
  [opentype-sanitizer]="checks the TrueType font in the tests as browsers check web fonts (ots-sanitize)"
  [libwoff-dev]="the WOFF2 encoder of fonttottf --woff2"
  [pkgconf]="finds the WOFF2 encoder for the build"
  [zlib1g-dev]="expands the gzip-compressed fonts that psftofont and bdftofont read"
  [libz-mingw-w64-dev]="the same for the Windows build"
  [zlib1g]="names the version of zlib whose source the WebAssembly build compiles"
  [psf-unifont]="a real console font for the tests of psftofont (Unifont)"
  [xfonts-base]="real X fonts for the tests of bdftofont (pcf2bdf makes them BDF)"
  [chromium]="draws the WOFF2 font on a web page in the tests, headless"
  [xvfb]="an X server in the tests that finds the font by its XLFD name, and that WebKit draws the page in"
  [x11-utils]="asks that server for the font in the tests (xlsfonts)"
  [g++-mingw-w64-x86-64-posix]="cross-compiles the Windows build"
  [wine]="runs the Windows build in the tests"
  [wine64]="runs the Windows build in the tests"
  [googletest]="GoogleTest's sources, built for the Windows tests"
  [lld]="links the DOS programs"
  [lib32stdc++-GXX-dev]="the C++ headers for the 16-bit DOS build, of the g++ installed"
  [libc6-dev-i386]="the C headers for the 16-bit DOS build"
  [dosbox]="runs the DOS build in the tests"
  [wasi-libc]="the C library of the WebAssembly build"
  [llvm]="the archiver of the WebAssembly build (llvm-ar), which indexes WebAssembly objects"
  [libwoff1]="names the version of the WOFF2 encoder whose source the WebAssembly build compiles"
  [libbrotli1]="names the version of Brotli whose source the WebAssembly build compiles"
  [libc++-dev-wasm32]="the C++ library of the WebAssembly build"
  [libclang-rt-dev-wasm32]="the compiler's runtime of the WebAssembly build"
  [console-setup-linux]="real console fonts for the tests of psftofont and of the web page"
  [python3]="drives Chromium in the tests of the web page, and builds the page"
  [nodejs]="runs the WebAssembly modules in the tests, under the page's runtime and node:wasi"
  [firefox-esr]="runs the web page in the tests in Firefox's engine (Marionette)"
  [webkit2gtk-driver]="runs the web page in the tests in WebKit, Safari's engine (WebKitWebDriver)"
  [xauth]="lets xvfb-run start the X server that WebKit draws in, in the tests"
)
build=(cmake g++ make gzip man-db libwoff-dev pkgconf zlib1g-dev)
windows=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 googletest libgtest-dev mandoc)
dos=(clang lld lib32stdc++-GXX-dev libc6-dev-i386 dosbox libgtest-dev)
wasm=(clang lld llvm libgtest-dev wasi-libc libc++-dev-wasm32 libclang-rt-dev-wasm32 libwoff1 libbrotli1 zlib1g dpkg-dev python3 nodejs
  chromium firefox-esr webkit2gtk-driver xvfb xauth
  console-setup-linux)
tests=(libgtest-dev libbenchmark-dev libclang-rt-CLANG-dev groff-base dpkg-dev lintian desktop-file-utils strace util-linux
  kbd xfonts-utils pcf2bdf fontconfig bdf2psf pango1.0-tools netpbm fontforge-nox python3-fonttools python3-brotli opentype-sanitizer libwoff-dev pkgconf chromium xvfb x11-utils
  console-setup-linux psf-unifont xfonts-base)
packages=("${build[@]}")
case ${1:-} in
  build) ;;
  windows) packages+=("${windows[@]}") ;;
  dos) packages+=("${dos[@]}") ;;
  wasm) packages+=("${wasm[@]}") ;;
  ''|list) packages+=("${tests[@]}" "${windows[@]}" "${dos[@]}" "${wasm[@]}") ;;
  *) echo "usage: deps.sh [build | windows | dos | wasm | list]" >&2; exit 1 ;;
esac
declare -A seen=()
unique=()
for package in "${packages[@]}"; do
  [ -n "${seen[$package]:-}" ] || unique+=("$package")
  seen[$package]=1
done
packages=("${unique[@]}")

if [ "${1:-}" = list ]; then
  for package in "${packages[@]}"; do
    echo "$package: ${why[$package]}"
  done
  exit 0
fi

release=$( (. /etc/os-release && echo "${PRETTY_NAME:-$ID}") 2>/dev/null || echo "this system")
apt_options=(-o DPkg::Lock::Timeout=600)

# The major version of the compiler that the package $2 (clang, g++) stands for:
# the one installed, or else the one this release's package lists would install.
major_of() {
  local depends
  if [ "$(dpkg-query -W -f='${db:Status-Abbrev}' "$2" 2>/dev/null)" = "ii " ]; then
    depends=$(dpkg-query -W -f='${Depends}' "$2")
  else
    depends=$(apt-cache depends "$2" 2>/dev/null | sed -n 's/^ *Depends: //p' | tr '\n' ' ')
  fi
  sed -n "s/.*\(^\|[ ,]\)$1-\([0-9][0-9]*\)\([ ,(]\|$\).*/\2/p" <<<"$depends"
}

# Each name with its version put in; a name whose version is not known yet
# (no package lists) is left out and named in unknown.
resolve() {
  local clang gxx package
  clang=$(major_of clang clang)
  gxx=$(major_of 'g++' 'g++')
  resolved=()
  unknown=()
  for package in "${packages[@]}"; do
    case $package in
      *-CLANG-*) [ -n "$clang" ] && resolved+=("${package/CLANG/$clang}") || unknown+=("$package") ;;
      *-GXX-*) [ -n "$gxx" ] && resolved+=("${package/GXX/$gxx}") || unknown+=("$package") ;;
      *) resolved+=("$package") ;;
    esac
  done
}

reason() {
  local package=$1
  package=$(sed -e 's/^libclang-rt-[0-9]*-dev$/libclang-rt-CLANG-dev/' -e 's/^lib32stdc++-[0-9]*-dev$/lib32stdc++-GXX-dev/' <<<"$package")
  echo "${why[$package]:-needed}"
}

resolve
missing=()
for package in "${resolved[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && [ ${#unknown[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  # Names whose version this user's package lists cannot tell yet go in as
  # the release's default, which pulls in the same version.
  generic=()
  for package in "${unknown[@]}"; do
    case $package in
      libclang-rt-CLANG-dev) generic+=(libclang-rt-dev) ;;
      lib32stdc++-GXX-dev) generic+=(g++-multilib) ;;
    esac
  done
  command="apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends"
  command+=" ${apt_options[*]} ${missing[*]} ${generic[*]}"
  echo "missing packages, from Debian's:" >&2
  for package in "${missing[@]}" "${generic[@]}"; do
    echo "  $package: $(reason "$package")" >&2
  done
  if command -v sudo >/dev/null; then
    echo "install them with:  sudo sh -c '$command'" >&2
  else
    echo "install them with:  su -c '$command'" >&2
  fi
  echo "then run this script again as yourself." >&2
  exit 1
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Waits for the package lock while another install or an automatic upgrade
# holds it.
apt-get "${apt_options[@]}" update -qq >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
if [ ${#unknown[@]} -gt 0 ]; then
  resolve
  missing=()
  for package in "${resolved[@]}"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
  done
fi
absent=0
for package in "${unknown[@]}"; do
  echo "deps.sh: $package ($(reason "$package")): $release has no such compiler package" >&2
  absent=1
done
for package in "${missing[@]}"; do
  if [ -z "$(apt-cache show --no-all-versions "$package" 2>/dev/null)" ]; then
    echo "deps.sh: $package ($(reason "$package")) does not exist in $release" >&2
    absent=1
  fi
done
[ $absent -eq 0 ] || exit 1
[ ${#missing[@]} -eq 0 ] && exit 0

echo "missing packages, from Debian's:" >&2
for package in "${missing[@]}"; do
  echo "  $package: $(reason "$package")" >&2
done
echo "installing them (a line for each as it is fetched and as it is set up):" >&2
if ! DEBIAN_FRONTEND=noninteractive apt-get "${apt_options[@]}" install -y --no-install-recommends \
    "${missing[@]}" 2>&1 | tee "$log" | sed -un -e 's/^Get:[0-9]* [^ ]* [^ ]* [^ ]* \([^ ]*\) .*/  fetched \1/p' \
      -e 's/^Setting up \([^ ]*\) .*/  set up \1/p' >&2; then
  cat "$log" >&2
  exit 1
fi

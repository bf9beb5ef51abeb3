#!/bin/sh
# Installs the build into a temporary prefix (install) or builds the Debian
# package and unpacks it there (deb), then runs every tool from that tree on
# fresh samples and checks the manual pages. Nothing of the machine's own
# system is touched.
set -eu
mode=$1 build=$2 make_samples=$3
shift 3
tools="$*"  # every tool that ships
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

case $mode in
  install)
    cmake --install "$build" --prefix "$root/usr" >/dev/null
    ;;
  deb)
    (cd "$root" && cpack --config "$build/CPackConfig.cmake" -B "$root/package" >/dev/null)
    deb=$(ls "$root"/package/*.deb)
    case $(basename "$deb") in
      bitcrop_[0-9]*.[0-9]*.[0-9]*_*.deb) ;;
      *) echo "package file name off Debian's pattern: $deb"; exit 1 ;;
    esac
    fields=$(dpkg-deb -f "$deb" Package Version Architecture Maintainer Description Section)
    for field in Package Version Architecture Maintainer Description Section; do
      echo "$fields" | grep -q "^$field: ." || { echo "control field $field missing"; exit 1; }
    done
    # The description names every tool that the package installs.
    description=$(dpkg-deb -f "$deb" Description)
    for tool in $tools; do
      echo "$description" | grep -q -- "- $tool " || { echo "the package's description does not name $tool"; exit 1; }
    done
    # No error and no warning from Debian's own package checker.
    if command -v lintian >/dev/null; then
      report=$(lintian --fail-on error,warning "$deb" 2>&1) || { echo "$report"; echo "lintian finds fault with $deb"; exit 1; }
    else
      echo "lintian is not installed: the package is not checked by it"
    fi
    dpkg-deb -x "$deb" "$root"
    ;;
esac

for tool in $tools; do
  [ -x "$root/usr/bin/$tool" ] || { echo "missing usr/bin/$tool"; exit 1; }
  page=$root/usr/share/man/man1/$tool.1.gz
  [ -f "$page" ] || { echo "missing $page"; exit 1; }
  gzip -dc "$page" | grep -q "^\.TH $(echo $tool | tr a-z A-Z) 1" || { echo "$page is not its page"; exit 1; }
done

# The page of the WebAssembly build, where the build names one.
if grep -q '^WEB_PAGE:FILEPATH=.' "$build/CMakeCache.txt"; then
  for file in bitcrop.html bitcrop-sw.js bitcrop.webmanifest bitcrop-icon.png; do
    [ -s "$root/usr/share/bitcrop/$file" ] || { echo "missing usr/share/bitcrop/$file"; exit 1; }
  done
  entry=$root/usr/share/applications/bitcrop-page.desktop
  [ -s "$entry" ] && [ -s "$root/usr/share/pixmaps/bitcrop.png" ] || { echo "missing the page's desktop entry or icon"; exit 1; }
  grep -q '^Exec=xdg-open /usr/share/bitcrop/bitcrop.html$' "$entry" || { echo "the desktop entry opens no page"; exit 1; }
  if command -v desktop-file-validate >/dev/null; then
    report=$(desktop-file-validate "$entry" 2>&1) && [ -z "$report" ] || { echo "$report"; exit 1; }
  else
    echo "desktop-file-validate is not installed: the desktop entry is not checked by it"
  fi
fi

# Hardened ELF files: position-independent (type DYN), full RELRO (the
# segment and immediate binding) and a stack that is not executable.
for tool in $tools; do
  file=$root/usr/bin/$tool
  readelf -hW "$file" | grep -q 'Type: *DYN' || { echo "$tool is not position-independent"; exit 1; }
  readelf -lW "$file" | grep -q 'GNU_RELRO' || { echo "$tool has no RELRO segment"; exit 1; }
  readelf -dW "$file" | grep -Eq 'BIND_NOW|FLAGS_1.* NOW' || { echo "$tool binds lazily"; exit 1; }
  readelf -lW "$file" | grep 'GNU_STACK' | grep -q 'RW ' || { echo "$tool has an executable stack"; exit 1; }
done

work=$root/work
mkdir "$work"
cd "$work"
"$make_samples" .
"$root/usr/bin/bitcrop" sample >/dev/null
"$root/usr/bin/fontgrab" sample.fnt >/dev/null
[ "$(wc -c <sample.srf)" -eq 1700 ] || { echo "sample.srf is not 1700 bytes"; exit 1; }
[ "$(wc -c <FONT.BIN)" -eq 4096 ] || { echo "FONT.BIN is not 4096 bytes"; exit 1; }
# Each tool's result in a file of its own, so that a tool that fails fails
# here (sh has no pipefail: a pipeline's status is its last command's).
bin=$root/usr/bin
"$bin/srftopbm" sample.srf >sample.pbm
"$bin/fonttopbm" FONT.BIN >font.pbm
"$bin/pbmtosrf" sample.pbm >back.srf
"$bin/pbmtofont" font.pbm >back.bin
"$bin/fonttopsf" FONT.BIN >font.psf
"$bin/fonttobdf" FONT.BIN >font.bdf
"$bin/fonttootb" FONT.BIN >font.otb
"$bin/fonttottf" FONT.BIN >font.ttf
"$bin/screentoppm" sample.raw >sample.ppm
gzip -9n <font.psf >font.psf.gz
"$bin/psftofont" font.psf.gz >psf.bin
"$bin/bdftofont" font.bdf >bdf.bin
starts() { [ "$(head -c "${#2}" "$1")" = "$2" ] || { echo "$1 does not begin as it should"; exit 1; }; }
starts_hex() { [ "$(head -c "$2" "$1" | od -An -tx1 | tr -d ' \n')" = "$3" ] || { echo "$1 does not begin with $3"; exit 1; }; }
starts sample.pbm P4
starts font.pbm P4
cmp -s back.srf sample.srf || { echo "pbmtosrf round trip"; exit 1; }
cmp -s back.bin FONT.BIN || { echo "pbmtofont round trip"; exit 1; }
cmp -s psf.bin FONT.BIN || { echo "psftofont round trip"; exit 1; }
cmp -s bdf.bin FONT.BIN || { echo "bdftofont round trip"; exit 1; }
starts_hex font.psf 2 3604
grep -q "^ENDFONT$" font.bdf || { echo "fonttobdf output"; exit 1; }
starts_hex font.otb 4 00010000
starts_hex font.ttf 4 00010000
starts_hex sample.ppm 15 50360a333230203230300a3235350a  # P6 320 200 255
[ "$(wc -c <sample.ppm)" -eq 192015 ] || { echo "sample.ppm is not 320x200"; exit 1; }
echo "$mode: working tools and pages"

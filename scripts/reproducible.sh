#!/usr/bin/env bash
# Builds the release tools, the Debian package and the DOS programs a second
# time, from a copy of the sources in another folder, and compares them byte
# for byte with the first build's (build/release, build/dos): the build
# records no folder and no time of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
tools=(bitcrop fontgrab srftopbm fonttopbm pbmtosrf pbmtofont screentoppm fonttopsf fonttobdf fonttootb fonttottf psftofont
  bdftofont)
# Both builds stamp their files with one time (the test command has set it
# before its first build).
export_source_date_epoch
other=$(mktemp -d)
trap 'rm -rf "$other"' EXIT
mkdir "$other/src"
tar --exclude=./build --exclude=./out --exclude=./.git -cf - . | tar -xf - -C "$other/src"

# The first build again, at that time: run alone, after a commit, its files
# would carry the commit before's.
cmake -S . -B build/release >/dev/null
cmake --build build/release -j "$(nproc)" >/dev/null
(cd build/release && rm -f ./*.deb && cpack -G DEB >/dev/null)
# And the first DOS build, which a fresh clone lacks when this runs alone.
bash scripts/dos.sh build build/dos >/dev/null
# The same page in the second package as in the first.
web_page=$(sed -n 's/^WEB_PAGE:FILEPATH=//p' build/release/CMakeCache.txt)
cmake -S "$other/src" -B "$other/build" -DCMAKE_BUILD_TYPE=Release -DWEB_PAGE="$web_page" >/dev/null
cmake --build "$other/build" -j "$(nproc)" >/dev/null
(cd "$other/build" && cpack -G DEB >/dev/null)
(cd "$other/src" && bash scripts/dos.sh build "$other/dos" >/dev/null)

failed=0
compare() {
  if cmp -s "$1" "$2"; then
    echo "  same: $(sha256sum <"$1" | cut -c1-16)  $3"
  else
    echo "  DIFFERENT: $3 ($1, $2)"
    failed=1
  fi
}
echo "reproducible: a second build in $other"
for tool in "${tools[@]}"; do compare "build/release/$tool" "$other/build/$tool" "$tool"; done
deb=$(cd build/release && ls ./*.deb)
compare "build/release/$deb" "$other/build/$deb" "${deb#./}"
for program in BITCROP.COM FONTGRAB.COM; do compare "build/dos/$program" "$other/dos/$program" "$program"; done
exit $failed

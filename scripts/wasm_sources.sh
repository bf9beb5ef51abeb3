#!/usr/bin/env bash
# Debian's WOFF2 encoder, Brotli and zlib, as the source packages of the
# very versions installed (libwoff1, libbrotli1, zlib1g), unpacked into the
# folder $1 for the WebAssembly build of fonttottf, which must compress as the
# Linux tool does, and of the font readers, which expand gzip as it does. apt fetches them through a state of its own (deb-src entries made of
# this system's sources, its own lists), so the system's apt is left as it is.
set -euo pipefail
folder=$1
mkdir -p "$folder"
cd "$folder"
want() { dpkg-query -W -f '${source:Package}=${source:Version}' "$1"; }
packages=("$(want libwoff1)" "$(want libbrotli1)" "$(want zlib1g)")
if [ -f fetched ] && [ "$(cat fetched)" = "${packages[*]}" ]; then exit 0; fi
rm -rf ./*
state=$PWD/apt-state
mkdir -p "$state/parts" "$state/lists/partial" "$state/cache/archives/partial"
apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Identifier: Packages' | sort -u |
  while read -r uri suite component; do
    printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n\n' \
      "$uri" "$suite" "$component"
  done >"$state/parts/sources.sources"
options=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$state/parts" -o "Dir::State::Lists=$state/lists"
  -o "Dir::Cache=$state/cache" -o "APT::Sandbox::User=$(id -un)" -qq)
apt-get "${options[@]}" update
apt-get "${options[@]}" source "${packages[@]}" >/dev/null
rm -rf "$state"
ln -sfn "$(ls -d woff2-*/ | head -n 1)" woff2
ln -sfn "$(ls -d brotli-*/ | head -n 1)" brotli
ln -sfn "$(ls -d zlib-*/ | head -n 1)" zlib
echo "${packages[*]}" >fetched

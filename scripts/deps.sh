#!/usr/bin/env bash
# Installs the Debian packages that building (deps.sh build) or building and
# testing (deps.sh) need, when any is missing: as root; otherwise it only
# says which.
set -euo pipefail
packages=(cmake g++ make gzip)
if [ "${1:-}" != build ]; then
  packages+=(libgtest-dev libbenchmark-dev clang libclang-rt-14-dev groff-base mandoc dpkg-dev)
fi
missing=()
for package in "${packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages: ${missing[*]} (install them as root)" >&2
  exit 1
fi
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null

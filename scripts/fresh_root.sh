#!/usr/bin/env bash
# Runs the README's two commands as a newcomer would on a fresh machine of a
# named Debian release: makes a minimal root of it (debootstrap's minbase,
# from the archive this machine's apt uses), copies a clean clone of this
# checkout's last commit into it, and runs there, as root, the sample command,
# the README's ways to use the fonts as new users would follow them
# (tests/readme_fonts.sh, with nothing installed but what the sample command
# and the README's words install), and then the test command, saying each
# step's time:
#   bash scripts/fresh_root.sh trixie
#   bash scripts/fresh_root.sh bookworm readme   # the test command left out
# Needs root. The root is made anew in FRESH_ROOTS (default /var/tmp/bitcrop-roots)
# and removed at the end unless KEEP_ROOT=1. Its mounts live in a mount
# namespace of their own and its processes in a PID namespace of their own,
# so that both vanish with this script however it ends: no mount is left
# behind, not even after a kill.
set -euo pipefail
cd "$(dirname "$0")/.."
release=${1:-}
mode=${2:-all}
[ -n "$release" ] && { [ "$mode" = all ] || [ "$mode" = readme ]; } ||
  { echo "usage: fresh_root.sh RELEASE [readme]   (bookworm, trixie, ...)" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "fresh_root.sh: needs root (debootstrap, chroot, mounts)" >&2; exit 1; }
roots=${FRESH_ROOTS:-/var/tmp/bitcrop-roots}
root=$roots/$release

step() {
  local name=$1 started=$SECONDS
  shift
  echo "== fresh $release root: $name"
  "$@"
  echo "== fresh $release root: $name took $((SECONDS - started)) s"
}

if ! command -v debootstrap >/dev/null; then
  step "installing debootstrap" sh -c 'apt-get -o DPkg::Lock::Timeout=600 update -qq &&
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends \
      debootstrap >/dev/null'
fi
# The Debian archive that this machine's own packages come from.
mirror=$(apt-get indextargets --format '$(REPO_URI)' 'Identifier: Packages' 2>/dev/null |
  grep -v -e security -e updates | grep '/debian/*$' | head -n 1 || true)
mirror=${mirror:-http://deb.debian.org/debian/}

# A removal never crosses into another file system: were a mount of the root
# ever visible here, what it shows would be left alone.
remove_root() { [ ! -e "$root" ] || rm -rf --one-file-system "$root"; }
[ "${KEEP_ROOT:-}" = 1 ] || trap remove_root EXIT
remove_root
mkdir -p "$roots"
log=$roots/$release-debootstrap.log
step "debootstrap --variant=minbase from $mirror" sh -c \
  "debootstrap --variant=minbase '$release' '$root' '$mirror' >'$log' 2>&1 || { tail -n 20 '$log'; exit 1; }"
cp /etc/resolv.conf "$root/etc/resolv.conf"
git -c safe.directory="$PWD" clone --quiet --no-hardlinks "$PWD" "$root/root/bitcrop"
echo "== fresh $release root: $root, with a clone of $(git -c safe.directory="$PWD" log -1 --format='%h %s' | cut -c1-60)"

# Inside: the root a mount point of its own (as a machine's is, so that the
# tests' unshare -m can work), its own /proc of the new PID namespace, the
# machine's devices and /sys, and a clean environment such as a login gives.
# It runs in the background, so that this script can take an interrupt: unshare
# passes no SIGINT or SIGTERM on, but killed, it kills the namespace's first
# process, and with it every process in there. What runs inside gets SIGINT
# back from the ignoring that a background job starts with.
inside() {
  local command=$1 child status
  unshare --mount --propagation private --pid --fork --kill-child env --default-signal=INT,QUIT sh -c '
      root=$1 command=$2
      mount --bind "$root" "$root" && mount -t proc proc "$root/proc" && mount --rbind /sys "$root/sys" &&
        mount --rbind /dev "$root/dev" &&
        exec chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
          LANG=C.UTF-8 TERM=dumb ${FUZZ_SECONDS:+FUZZ_SECONDS=$FUZZ_SECONDS} sh -c "cd /root/bitcrop && $command" </dev/null' \
    fresh_root "$root" "$command" &
  child=$!
  trap 'kill -KILL $child 2>/dev/null; wait $child || true; echo "== fresh $release root: interrupted" >&2; exit 130' INT TERM
  status=0
  wait $child || status=$?
  trap - INT TERM
  return $status
}
step "bash scripts/sample.sh" inside "bash scripts/sample.sh"
step "bash tests/readme_fonts.sh" inside "bash tests/readme_fonts.sh"
if [ "$mode" = readme ]; then
  echo "== fresh $release root: the sample command and the README's font blocks passed"
  exit 0
fi
step "bash scripts/test.sh" inside "bash scripts/test.sh"
echo "== fresh $release root: both commands and the README's font blocks passed"

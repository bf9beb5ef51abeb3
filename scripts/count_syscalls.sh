#!/usr/bin/env bash
# Counts the system calls of one whole successful run of each tool, with
# standard output on a pipe, as strace -f -c sees them (execve included).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
if ! command -v strace >/dev/null; then
  echo "count_syscalls.sh: strace is needed to count system calls; install it with" >&2
  echo "  sudo apt-get install strace   (or: bash scripts/deps.sh as root)" >&2
  exit 1
fi
trap 'give_back_to_owner build' EXIT
build_sample bitcrop fontgrab make_samples
bin=$PWD/build/sample
work=$(mktemp -d)
trap 'rm -rf "$work"; give_back_to_owner build' EXIT
cd "$work"
"$bin/make_samples" .
count() {
  if ! strace -f -c -o trace.txt "$@" </dev/null | cat >/dev/null; then
    echo "count_syscalls.sh: strace could not trace $1" >&2
    exit 1
  fi
  local total
  # % time, seconds, usecs/call, calls, [errors,] total
  total=$(awk '$NF == "total" { print $4 }' trace.txt | tail -1)
  case $total in
    '' | *[!0-9]*)
      echo "count_syscalls.sh: no count in strace's report for $1 (is tracing allowed here?)" >&2
      exit 1
      ;;
  esac
  echo "$total"
}
echo "bitcrop:  $(count "$bin/bitcrop" sample) system calls"
echo "fontgrab: $(count "$bin/fontgrab" sample.fnt) system calls"

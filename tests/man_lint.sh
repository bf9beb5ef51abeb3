#!/bin/sh
# Lints every manual page in a folder; any warning fails.
set -eu
status=0
for page in "$1"/*.1; do
  # man runs tbl only for a page whose first line asks for it.
  if grep -q '^\.TS' "$page" && [ "$(head -n 1 "$page")" != "'\\\" t" ]; then
    echo "$page: has a table, but its first line is not '\\\" t"
    status=1
  fi
  if command -v mandoc >/dev/null 2>&1; then
    report=$(mandoc -T lint -W warning "$page" 2>&1) || true
    [ -z "$report" ] || { echo "$report"; status=1; }
  fi
  report=$(groff -t -man -ww -z "$page" 2>&1) || true
  [ -z "$report" ] || { echo "$page: $report"; status=1; }
done
exit $status

#!/usr/bin/env bash
# The fuzz runner's verdict on its targets' finding folders. Every file that
# libFuzzer left in a folder (crash-, leak-, timeout-, oom-, slow-unit-...) is
# a finding, and so is a fuzzer that ended with a status other than 0, which
# the runner writes to the folder's .status file (a missing file counts: the
# target never ran to its end). Prints one line per finding and exits 1 if
# there is any; prints nothing and exits 0 if there is none.
#   tests/fuzz/verdict.sh FOLDER...
set -uo pipefail
findings=0
for dir in "$@"; do
  name=$(basename "$dir")
  status=$(cat "$dir/.status" 2>/dev/null || echo "unknown (no .status)")
  if [ "$status" != 0 ]; then
    echo "finding: $name: the fuzzer ended with status $status"
    findings=$((findings + 1))
  fi
  for file in "$dir"/*; do
    [ -f "$file" ] || continue
    echo "finding: $name: $file"
    findings=$((findings + 1))
  done
done
[ "$findings" -eq 0 ]

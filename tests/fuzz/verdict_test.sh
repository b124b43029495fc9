#!/usr/bin/env bash
# The fuzz runner's verdict on made-up finding folders: every kind of file
# libFuzzer leaves, and a fuzzer that failed without leaving one, is a
# finding; clean folders are not.
set -uo pipefail
verdict="$(dirname "$0")/verdict.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# folder NAME STATUS [FILE...]: a target's folder with its .status and files.
folder() {
  local dir=$work/$1 status=$2
  shift 2
  mkdir -p "$dir"
  [ "$status" = none ] || echo "$status" >"$dir/.status"
  for file in "$@"; do echo input >"$dir/$file"; done
  echo "$dir"
}

# expect WANT(0|1) WHAT FOLDER...: the verdict's status, and no output when
# it finds nothing.
expect() {
  local want=$1 what=$2
  shift 2
  local out status=0
  out=$("$verdict" "$@") || status=$?
  if [ "$status" -ne "$want" ]; then
    echo "FAIL: $what: status $status, wanted $want; output: $out"
    failures=$((failures + 1))
  elif [ "$want" -eq 0 ] && [ -n "$out" ]; then
    echo "FAIL: $what: a clean run printed: $out"
    failures=$((failures + 1))
  fi
}

clean_image=$(folder clean/image 0)
clean_sound=$(folder clean/sound 0)
expect 0 "clean folders" "$clean_image" "$clean_sound"

for artifact in slow-unit-3f2a timeout-91bc oom-77aa crash-0d1e leak-5c5c; do
  dir=$(folder "$artifact/font" 0 "$artifact")
  expect 1 "$artifact beside a clean folder" "$clean_image" "$dir"
  if ! grep -q "$artifact" <<<"$("$verdict" "$dir")"; then
    echo "FAIL: $artifact is not listed"
    failures=$((failures + 1))
  fi
done
expect 1 "a fuzzer that ended with status 77 and no file" "$clean_image" "$(folder failed/sound 77)"
expect 1 "a fuzzer that never wrote its status" "$(folder unfinished/sound none)"

[ "$failures" -eq 0 ] && echo "verdict: all cases right"
exit $((failures > 0))

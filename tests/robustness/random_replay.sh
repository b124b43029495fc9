#!/usr/bin/env bash
# A long replay of random keys (both players, never Escape) through
# talvo-replay, started in the asset tree. Fails when the tool does not end
# with exit 0 after every frame, when a sanitizer or anything else writes to
# standard error, or when the play never went from a match back to the title.
#   tests/robustness/random_replay.sh TALVO_REPLAY ASSET_DIR [FRAMES] [SEED]
set -euo pipefail
replay=$(realpath "$1")
assets=$2
frames=${3:-12000}
seed=${4:-1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each player leans towards the other and attacks often, so matches end.
awk -v n="$frames" -v seed="$seed" 'BEGIN {
  srand(seed)
  split("32 0.3 30 0.05 17 0.2 31 0.2 203 0.3 205 0.05 200 0.2 208 0.2", k, " ")
  for (i = 0; i < n; i++) {
    line = ""
    for (j = 1; j < 16; j += 2) if (rand() < k[j + 1]) line = line (line == "" ? "" : " ") k[j]
    print line
  }
}' >"$work/keys.txt"

status=0
(cd "$assets" && "$replay" <"$work/keys.txt" >"$work/trace.txt" 2>"$work/stderr.txt") || status=$?

fail() {
  echo "random_replay: $* ($frames frames, seed $seed)" >&2
  head -c 20000 "$work/stderr.txt" >&2
  exit 1
}
[ "$status" -eq 0 ] || fail "talvo-replay exited with $status"
[ ! -s "$work/stderr.txt" ] || fail "talvo-replay wrote to standard error"
lines=$(wc -l <"$work/trace.txt")
[ "$lines" -eq $((frames + 1)) ] || fail "$lines trace lines, expected one per frame and the exit line"
tail -n 1 "$work/trace.txt" | grep -q '^{"exit":0,' || fail "the run did not end with 0: $(tail -n 1 "$work/trace.txt")"
# Matches that went back to the title: a frame run as a match, then a title frame.
ended=$(grep -o '"scene":[01]' "$work/trace.txt" | awk -F: '$2 == 0 && last == 1 { n++ } { last = $2 } END { print n + 0 }')
[ "$ended" -gt 0 ] || fail "no match ended"
echo "random_replay: $frames frames, $ended matches back to the title, clean"

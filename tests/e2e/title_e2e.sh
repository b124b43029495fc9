#!/usr/bin/env bash
# The real program under Xvfb: the title's outlines blink, W starts a match
# (the music is heard), Escape ends the program with status 0.
source "$(dirname "$0")/lib.sh"

start_xvfb
start_game

# The title blinks: hidden 30 frames, shown 60. Sample it for two cycles.
shown=0
hidden=0
for i in $(seq 1 12); do
  shot "title$i"
  black=$(check "$OUT/title$i.png" 140 140 460 300 000000 40)
  if [ "$black" -gt 200 ]; then shown=$((shown + 1)); else hidden=$((hidden + 1)); fi
  sleep 0.25
done
echo "title samples: shown $shown, hidden $hidden"
[ "$shown" -gt 0 ] || fail "the title's outlines never showed"
[ "$hidden" -gt 0 ] || fail "the title never blinked off"
white=$(check "$OUT/title1.png" 0 0 640 140 ffffff 0)
[ "$white" -eq $((640 * 140)) ] || fail "the title screen is not white above the words ($white)"

before_w=$(elapsed)
tap w
sleep 2.5
shot match
floor=$(check "$OUT/match.png" 22 422 618 478 b0b0b0 4)
red=$(check "$OUT/match.png" 21 11 219 39 ff8080 4)
blue=$(check "$OUT/match.png" 421 11 619 39 8080ff 4)
echo "match: floor $floor red $red blue $blue"
[ "$floor" -gt 25000 ] || fail "no floor cells after W"
[ "$red" -gt 4000 ] && [ "$blue" -gt 4000 ] || fail "no health boxes after W"

tap Escape
wait_exit
ended=$(elapsed)
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS after Escape"

# Silence on the title; the round call and the music start with the match.
# The capture begins when the game opens its audio, a little after launch, and
# the disk driver runs a little slower than the clock: scale by the lengths.
read -r onset length < <(/usr/bin/python3 "$HERE/audio_onset.py" "$OUT/audio.raw")
w_at=$(awk -v w="$before_w" -v l="$length" -v e="$ended" 'BEGIN { print w * l / e }')
echo "audio: first sound at $onset s of $length s; W at about $w_at s of it"
awk -v o="$onset" -v w="$w_at" 'BEGIN { exit !(o > w - 0.8 && o < w + 0.8) }' ||
  fail "the first sound ($onset s) does not follow W ($before_w s)"
loud=$(audio_rms "$(add "$onset" 0.1)" 1.0)
awk -v l="$loud" 'BEGIN { exit !(l > 0.02) }' || fail "the match is too quiet ($loud)"
echo "PASS"

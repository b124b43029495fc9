#!/usr/bin/env bash
# A whole match played with real key presses: W starts it, red wins five
# rounds with kicks from two cells (one round after blue's kick has earned red
# the rising special, which red lands), "RED WIN" shows, the title comes back
# and Escape ends the program with status 0. What a player would see is
# checked on screenshots of chosen moments, what they would hear on the
# captured sound.
source "$(dirname "$0")/lib.sh"

HITS=()      # times in the sound capture at which a hit was seen landing
HIT_NAMES=() # and what it was

# After the first kick of a round every key goes down when the screen shows
# the pose that opens the window in which the game remembers a press: no
# clock decides when, so a slow machine only makes the waits longer.

# Red steps in and kicks from two cells; S pressed again once the kick's last
# pose shows (its frames 60 to 89) starts the next kick as the first ends, and
# that one knocks blue out.
kick_round() {
  local r=$1 intro=${2:--} kick=${3:--} ko=${4:--} landed
  see "$intro" 8 "msg_yellow > 500 and red_hp == 4 and blue_hp == 4" "round $r: FIGHT! never showed"
  press d # in the introduction's last frames: carried out on the fight's first frame
  see - 3 "msg_yellow == 0" "round $r: the fight did not begin after FIGHT!"
  see "$kick" 3 "blue_hp == 2 and red_hp == 4" \
    "round $r: red's kick from two cells did not land (blue should be left with 2 boxes)" s
  HITS+=("${MEASURE[audio]}")
  HIT_NAMES+=("round $r, red's kick")
  landed=${MEASURE[at]}
  see - 3 "red_w == 50" "round $r: red's kick did not go on to its last pose"
  NEVER="red_w == 36" # red standing idle: the second kick did not follow at once
  see "$ko" 4 "blue_hp == 0 and red_hp == 4 and msg_black > 300" \
    "round $r: the second kick, pressed late in the first, did not follow it at once and knock blue out" s
  echo "round $r: kick landed, K.O. $(awk -v a="$landed" -v b="$(seen at)" -v w="$(seen waited)" \
    -v p="$(seen polls)" 'BEGIN { printf "%.2f s (%d frames of 17 ms) later; red not seen idle in \
between (a look every %d ms)", b - a, (b - a) / 0.017 + 0.5, 1000 * w / p }')"
}

# Blue steps in and kicks red down to 2 boxes, which earns red the flame. D
# pressed once red lies on the floor (the stun's frames 30 to 63) steps red in
# as the stun ends; W and S together land the rising special; S pressed once
# red is back on the ground (the special's frames 40 to 70) kicks straight
# out of it.
special_round() {
  local r=$1
  see - 8 "msg_yellow > 500 and red_hp == 4 and blue_hp == 4" "round $r: FIGHT! never showed"
  press Left
  see - 3 "msg_yellow == 0" "round $r: the fight did not begin after FIGHT!"
  see flame 3 "red_hp == 2 and blue_hp == 4 and flame > 1500" \
    "round $r: blue's kick from two cells did not leave red with 2 boxes and the flame" Down
  HITS+=("${MEASURE[audio]}")
  HIT_NAMES+=("round $r, blue's kick")
  see - 3 "px(160, 300, 300, 390) == 0" "round $r: red did not fall to the floor after blue's kick"
  see - 3 "red_hp == 2 and flame_x > 260" "round $r: red did not step in when the stun ended" d
  see special 2 "blue_hp == 2 and red_hp == 2" "round $r: red's rising special did not land" w s
  HITS+=("${MEASURE[audio]}")
  HIT_NAMES+=("round $r, red's special")
  see - 3 "air == 0" "round $r: red did not come down from the special"
  see - 4 "blue_hp == 0 and red_hp == 2 and msg_black > 300" \
    "round $r: red's kick after the special did not knock blue out" s
  echo "round $r: blue's kick, red's special and red's kick landed"
}

start_xvfb
start_keys
start_game
see title 5 "white > 250000 and title > 200 and floor == 0" "the title's words never showed"
sleep 0.5
w_at=$(audio_pos)
press w

kick_round 1 intro kick ko
kick_round 2
special_round 3
kick_round 4
kick_round 5

see result 5 "msg_red > 300 and blue_hp == 0" "RED WIN did not show after red's fifth round"
result_at=$(seen at)
see title_back 10 "floor == 0 and red_box == 0 and blue_box == 0 and white > 250000" \
  "the title did not come back after the result"
title_at=$(seen at)
back=$(seen audio)
shown=$(awk -v a="$result_at" -v b="$title_at" 'BEGIN { printf "%.2f", b - a }')
echo "result shown for $shown s (241 frames are 4.10 s at 17 ms)"
# Paced frames are never shorter than 16 ms, so 241 of them take 3.8 s at least.
awk -v s="$shown" 'BEGIN { exit !(s > 3.5) }' || fail "the result went away after $shown s"
see - 3 "title > 200 and floor == 0" "the title's words did not come back"
sleep 1
press Escape
wait_exit
ended=$(elapsed)
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS after Escape"
echo "match played in $ended s"

# What was on the screen at the chosen moments.
full_hud="floor == 31360 and outline == 1184 and clock > 200"
expect_shot title "white > 250000 and title > 200 and floor == 0 and red_box == 0" \
  "the title is not a white screen with the words"
expect_shot intro "$full_hud and red_hp == 4 and blue_hp == 4 and msg_yellow > 500 and \
  225 < red_x < 250 and 390 < blue_x < 415" "the introduction does not show both fighters on their cells, full health and FIGHT!"
expect_shot kick "$full_hud and red_hp == 4 and blue_hp == 2 and red_body > 500 and blue_any > 500 and \
  red_x > 320" "the landing kick does not show red kicking from cell 4 and blue's two boxes gone"
expect_shot ko "$full_hud and blue_hp == 0 and msg_black > 300 and msg_yellow == 0 and msg_red == 0" \
  "K.O. is not shown in the message band"
expect_shot flame "$full_hud and red_hp == 2 and flame > 1500 and flame_x < 260" \
  "the flame is not drawn behind red"
expect_shot special "$full_hud and blue_hp == 2 and air > 100" \
  "red is not seen rising in the special"
expect_shot result "$full_hud and msg_red > 300 and msg_black > 300 and red_body > 500 and blue_any > 300" \
  "the result does not show RED WIN over the arena"

# What was heard, placed in the capture by how much of it had been written at
# each moment (the disk driver writes a little slower than the clock).
read -r onset length < <(/usr/bin/python3 "$HERE/audio_onset.py" "$OUT/audio.raw")
echo "audio: first sound at $onset s of $length s; W pressed at $w_at s of it"
awk -v o="$onset" -v w="$w_at" 'BEGIN { exit !(o > w - 0.2 && o < w + 0.8) }' ||
  fail "the first sound ($onset s) does not follow W ($w_at s)"
quiet=$(audio_rms 0 "$(add "$w_at" -0.2)")
loud=$(audio_rms "$(add "$onset" 0.1)" 1.0)
echo "audio: level $quiet on the title, $loud after W"
awk -v q="$quiet" -v l="$loud" 'BEGIN { exit !(q < 0.001 && l > 0.02) }' ||
  fail "the title is not silent ($quiet) or the match start is too quiet ($loud)"
# A hit is heard from its frame on; the screen shows it a little later, or
# much later when a busy machine holds the watcher up.
i=0
while read -r want found level ratio; do
  echo "audio: ${HIT_NAMES[$i]} seen at $want s, sharpest rise at $found s: level $level, $ratio x the level before"
  awk -v l="$level" -v r="$ratio" 'BEGIN { exit !(l > 0.15 && r > 3) }' ||
    fail "no sharp rise of the sound near ${HIT_NAMES[$i]} at $want s"
  i=$((i + 1))
done < <(/usr/bin/python3 "$HERE/audio_rises.py" "$OUT/audio.raw" 0.6 0.2 "${HITS[@]}")
[ "$i" -eq "${#HITS[@]}" ] || fail "the sound of only $i of ${#HITS[@]} hits was looked at"
playing=$(audio_rms "$(add "$back" -2.0)" 1.5)
after=$(audio_rms "$(add "$back" 0.4)" 0.8)
echo "audio: level $playing during the result, $after back on the title"
awk -v p="$playing" -v a="$after" 'BEGIN { exit !(p > 0.01 && a < 0.002) }' ||
  fail "the music did not stop with the return to the title ($playing, then $after)"

for s in title intro kick ko flame special result title_back; do echo "screenshot: $OUT/$s.png"; done
echo "PASS"

#!/usr/bin/env bash
# The 640x480 picture fills any screen, with or without a window manager:
# whole, shape kept, sharp pixels, black bars, centred. Checked on the title
# screen at 640x480 (1:1), 1280x1024 (scale 2, bars above and below) and
# 1920x1080 (scale 2.25, bars at the sides), bare and under openbox, and on a
# bare screen after the window is made 1000x600 (scale 1.25, bars of 100 at
# the sides), against where the scale puts it.
source "$(dirname "$0")/lib.sh"

# The title frame with its words shown: the picture's measures in FIT.
declare -A FIT=()
title_fit() {
  local i kv
  for i in $(seq 1 40); do
    shot "$1"
    FIT=()
    for kv in $(/usr/bin/python3 "$HERE/picture_fit.py" "$OUT/$1.png"); do FIT[${kv%%=*}]=${kv#*=}; done
    [ "${FIT[dark]}" -gt 0 ] && return 0
    sleep 0.1
  done
  fail "$1: the title's words never showed (${FIT[*]})"
}

near() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; exit !(d <= t && d >= -t) }'; }

# Checks the frame against the picture put at X,Y with SCALE; the title's
# words must be where the 1:1 run found them, scaled.
check_fit() {
  local name=$1 x=$2 y=$3 scale=$4 k want
  local -A at=(
    [x0]=$x [y0]=$y
    [x1]=$(awk -v x="$x" -v s="$scale" 'BEGIN { print x + 640 * s }')
    [y1]=$(awk -v y="$y" -v s="$scale" 'BEGIN { print y + 480 * s }'))
  for k in wx0 wx1; do at[$k]=$(awk -v x="$x" -v s="$scale" -v r="${REF[$k]}" 'BEGIN { print x + r * s }'); done
  for k in wy0 wy1; do at[$k]=$(awk -v y="$y" -v s="$scale" -v r="${REF[$k]}" 'BEGIN { print y + r * s }'); done
  echo "$name: picture ${FIT[x0]},${FIT[y0]} to ${FIT[x1]},${FIT[y1]} (want ${at[x0]},${at[y0]} to ${at[x1]},${at[y1]});" \
    "words ${FIT[wx0]},${FIT[wy0]} to ${FIT[wx1]},${FIT[wy1]} (want ${at[wx0]},${at[wy0]} to ${at[wx1]},${at[wy1]});" \
    "non-black in the bars ${FIT[stray]}, grey in the picture ${FIT[grey]}"
  for k in x0 y0 x1 y1; do
    near "${FIT[$k]}" "${at[$k]}" 2 || fail "$name: the picture's corner $k is at ${FIT[$k]}, not ${at[$k]}"
  done
  for k in wx0 wy0 wx1 wy1; do
    near "${FIT[$k]}" "${at[$k]}" 3 || fail "$name: the title's words ($k) are at ${FIT[$k]}, not ${at[$k]}"
  done
  [ "${FIT[stray]}" -eq 0 ] || fail "$name: the bars are not black (${FIT[stray]} pixels)"
  [ "${FIT[grey]}" -eq 0 ] || fail "$name: the picture is smoothed (${FIT[grey]} grey pixels)"
}

# The 1:1 run says where the words are on the 640x480 picture.
start_xvfb 640x480
start_game
title_fit s640x480
declare -A REF=()
for k in "${!FIT[@]}"; do REF[$k]=${FIT[$k]}; done
check_fit s640x480 0 0 1
stop_x

for wm in bare openbox; do
  for screen in "1280x1024 0 32 2" "1920x1080 240 0 2.25"; do
    read -r size x y scale <<<"$screen"
    start_xvfb "$size"
    [ "$wm" = bare ] || start_wm
    start_game
    title_fit "s$size-$wm"
    check_fit "s$size-$wm" "$x" "$y" "$scale"
    stop_x
  done
done

# The picture follows the window when it changes size.
start_xvfb 1280x1024
start_game
xdotool search --name "TALVO BRAWL ARENA" windowsize --sync 1000 600 ||
  fail "the window could not be made 1000x600"
sleep 0.5
title_fit resized
check_fit resized 100 0 1.25
echo "PASS"

#!/usr/bin/env bash
# Started outside its asset folder, the real program shows the font failure
# box with its Japanese text legible, writes the text to stderr with the file
# and the folder it looked in, and the box takes the keyboard with and
# without a window manager: Return closes it and the game runs on; Escape
# ends it through the "remove failure" box, with status 0.
source "$(dirname "$0")/lib.sh"

FONT_TEXT="フォント読込失敗"
FONT_FILE="font/FAMania/FAMania2.6.TTF"
# The font the box draws its text in (fonts-ipafont-gothic); the screen is
# compared with this font's rendering of the text.
BOX_FONT=/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf
BOX_SIZE=20
SCRATCH=$(mktemp -d)
trap 'cleanup; rm -rf "$SCRATCH"' EXIT

box() { /usr/bin/python3 "$HERE/message_box.py" "$OUT/$1.png" "$2" "$BOX_FONT" "$BOX_SIZE"; }

# Waits up to 20 s for the box with TEXT on screen; keeps it as NAME.png.
wait_box() {
  local name=$1 text=$2 i out=""
  for i in $(seq 1 100); do
    shot "$name"
    if out=$(box "$name" "$text"); then
      echo "$name: $out"
      return 0
    fi
    kill -0 "$GAME_PID" 2>/dev/null || fail "$name: the game ended ($(cat "$LOG"))"
    sleep 0.2
  done
  fail "$name: no box showing \"$text\" legibly ($out)"
}

# Waits up to 20 s for a line on the game's stderr (fixed string).
wait_line() {
  local i
  for i in $(seq 1 100); do
    grep -qF -- "$1" "$LOG" && return 0
    sleep 0.2
  done
  fail "no line \"$1\" on stderr: $(cat "$LOG")"
}

# name | window manager | folder the game is started in | locale (SDL's own
# X11 box showed the text as garbage in the C locale)
cases=(
  "bare|none|$(dirname "$ASSETS")|C"
  "openbox|openbox|$SCRATCH|C.UTF-8"
  "root|none|/|C.UTF-8"
)
start_xvfb
for c in "${cases[@]}"; do
  IFS='|' read -r name wm folder locale <<<"$c"
  [ "$wm" = none ] || start_wm
  LOG="$OUT/$name.log"
  (cd "$folder" && LC_ALL=$locale SDL_AUDIODRIVER=dummy \
    exec timeout -k 5 120 "$GAME" >"$OUT/$name.out" 2>"$LOG") &
  GAME_PID=$!

  wait_line "$FONT_TEXT"
  where=$(cd "$folder" && pwd -P)
  grep -qF "$FONT_TEXT: font file \"$FONT_FILE\" not found in the folder $where," "$LOG" ||
    fail "$name: stderr does not name the file and the folder $where: $(cat "$LOG")"
  wait_box "$name-font-box" "$FONT_TEXT"

  # Return goes to whichever window has the keyboard: it must be the box.
  xdotool key Return
  for i in $(seq 1 100); do
    shot "$name-title"
    [ "$(check "$OUT/$name-title.png" 0 0 640 480 ffffff 0)" -gt 200000 ] && break
    [ "$i" -lt 100 ] || fail "$name: after Return the game's white title did not show"
    sleep 0.2
  done
  box "$name-title" "$FONT_TEXT" >/dev/null && fail "$name: the box is still shown"

  press Escape
  wait_line "remove failure"
  wait_box "$name-remove-box" "remove failure"
  xdotool key Return
  wait_exit
  [ "$EXIT_STATUS" -eq 0 ] || fail "$name: exit status $EXIT_STATUS ($(cat "$LOG"))"
  [ "$(grep -c . "$LOG")" -eq 2 ] || fail "$name: stderr holds more than the two lines: $(cat "$LOG")"
  echo "$name: $(head -1 "$LOG")"
  [ "$wm" = none ] || stop_wm
  if [ -n "${KEYS_FD:-}" ]; then exec {KEYS_FD}>&-; KEYS_FD=""; fi
done
echo "PASS"

# Shared steps of the end-to-end runs: a private Xvfb screen (640x480 unless
# asked otherwise, with or without a window manager), the real game started in
# the asset folder with its audio written to a file, real key events through
# xdotool, screenshots of the root window.
# Sourced by the *_e2e.sh scripts; they pass: GAME ASSET_DIR OUT_DIR.

set -euo pipefail
GAME=$(readlink -f "$1")
ASSETS=$(readlink -f "$2")
OUT_ROOT=$3
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
NAME=$(basename "$0" .sh)
OUT="$OUT_ROOT/$NAME"
rm -rf "$OUT"
mkdir -p "$OUT"
XVFB_PID=""
WM_PID=""
GAME_PID=""

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cleanup() {
  [ -n "${WATCHER_PID:-}" ] && kill "$WATCHER_PID" 2>/dev/null || true
  # The key feeder ends when its input closes.
  if [ -n "${KEYS_FD:-}" ]; then exec {KEYS_FD}>&-; fi
  stop_x
  wait 2>/dev/null || true
}
trap cleanup EXIT

# Starts a private X server with a screen of SIZE (default 640x480, on which
# the picture maps 1:1, so screenshots show the back buffer pixel for pixel).
start_xvfb() {
  local size=${1:-640x480} fifo="$OUT/displayfd"
  rm -f "$fifo"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$fifo" >>"$OUT/xvfb.log" 2>&1 &
  XVFB_PID=$!
  local n
  read -r -t 20 n <"$fifo" || fail "Xvfb did not start"
  export DISPLAY=":$n"
}

# Starts openbox, a small window manager, and waits until it manages the
# screen. It has been seen to fail to open a fresh display: three tries.
start_wm() {
  local try i
  for try in 1 2 3; do
    openbox --sm-disable >>"$OUT/openbox.log" 2>&1 &
    WM_PID=$!
    for i in $(seq 1 100); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
      kill -0 "$WM_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill "$WM_PID" 2>/dev/null || true
    wait "$WM_PID" 2>/dev/null || true
    WM_PID=""
    sleep 0.5
  done
  fail "openbox did not take the screen: $(cat "$OUT/openbox.log")"
}

stop_wm() {
  [ -n "$WM_PID" ] || return 0
  kill "$WM_PID" 2>/dev/null || true
  wait "$WM_PID" 2>/dev/null || true
  WM_PID=""
}

# Ends the game, the window manager and the X server: the next run may start
# another screen.
stop_x() {
  local pid
  for pid in "$GAME_PID" "$WM_PID" "$XVFB_PID"; do
    [ -n "$pid" ] || continue
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  GAME_PID=""
  WM_PID=""
  XVFB_PID=""
}

# Starts the game in the asset folder; its audio goes to $OUT/audio.raw
# (44.1 kHz, 16-bit, stereo), written in real time by SDL's disk driver.
start_game() {
  (cd "$ASSETS" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$OUT/audio.raw" \
    exec "$GAME" >"$OUT/game.log" 2>&1) &
  GAME_PID=$!
  date +%s.%N >"$OUT/start_time"
  local i
  for i in $(seq 1 300); do
    if xdotool search --name "TALVO BRAWL ARENA" >/dev/null 2>&1; then
      wait_first_frame
      return 0
    fi
    if ! kill -0 "$GAME_PID" 2>/dev/null; then
      local status=0
      wait "$GAME_PID" || status=$?
      fail "the game exited during start-up with status $status: $(cat "$OUT/game.log")"
    fi
    sleep 0.1
  done
  fail "no window titled TALVO BRAWL ARENA"
}

# The window shows black until the assets are loaded and the first frame is
# flipped; every frame the game draws has white in it.
wait_first_frame() {
  local i
  for i in $(seq 1 150); do
    shot first
    [ "$(check "$OUT/first.png" 0 0 640 480 ffffff 0)" -gt 0 ] && return 0
    sleep 0.1
  done
  fail "no frame was shown"
}

# Seconds since the game was started.
elapsed() { awk -v now="$(date +%s.%N)" -v t0="$(cat "$OUT/start_time")" 'BEGIN { print now - t0 }'; }

# a + b for decimal seconds.
add() { awk -v a="$1" -v b="$2" 'BEGIN { print a + b }'; }

shot() { import -window root -display "$DISPLAY" "$OUT/$1.png"; }

# Holds a key for about two frames, as a player taps it.
tap() {
  xdotool keydown "$1"
  sleep 0.05
  xdotool keyup "$1"
}

# Whether the game ends within SECONDS; sets EXIT_STATUS when it does.
game_ended() {
  local i
  for i in $(seq 1 $(($1 * 10))); do
    if ! kill -0 "$GAME_PID" 2>/dev/null; then
      EXIT_STATUS=0
      wait "$GAME_PID" || EXIT_STATUS=$?
      GAME_PID=""
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Waits up to 10 s for the game to end; sets EXIT_STATUS.
wait_exit() {
  game_ended 10 || fail "the game did not end"
}

# Asks the window to close, as a window manager's close button does.
close_window() { /usr/bin/python3 "$HERE/close_window.py" "TALVO BRAWL ARENA"; }

check() { /usr/bin/python3 "$HERE/check_screen.py" "$@"; }

# RMS level (0..1) of the captured audio between two times in seconds.
audio_rms() {
  sox -t raw -r 44100 -e signed -b 16 -c 2 "$OUT/audio.raw" -n trim "$1" "$2" stat 2>&1 |
    awk '/RMS +amplitude/ {print $3}'
}

# Real key events from one xdotool that carries out its commands as they
# come: a press is not late by the start of a new xdotool (a tenth of a
# second or more on a busy machine).
start_keys() { exec {KEYS_FD}> >(exec xdotool - >/dev/null 2>&1); }

# Presses keys together and holds them for a quarter of a second, as a
# player does. xdotool itself waits between down and up, so that however a
# busy machine stalls the X server or the game, the keys are down together
# in some frame.
press() {
  [ -n "${KEYS_FD:-}" ] || start_keys
  printf 'keydown --delay 0 %s\nsleep 0.25\nkeyup --delay 0 %s\n' "$*" "$*" >&"$KEYS_FD"
}

# Waits until the screen shows what EXPR says over screen.py's measures, keeps
# that frame as $OUT/NAME.png (NAME - keeps none) and its measures in SEEN
# and MEASURE; fails with WHY when it does not come within TIMEOUT seconds (a
# whole number), or when the expression NEVER (if set for this one call)
# holds on the way. KEYS, when given, are pressed together once the watch is
# running, so that the screen is watched from before they go down. One
# screen.py serves all the watches, so that none waits for Python to start,
# and nothing here starts a process: on a busy machine a key must follow
# what the screen shows within a few frames.
declare -A MEASURE=()
see() {
  local name=$1 timeout=$2 expr=$3 why=$4
  shift 4
  local save="$OUT/$name.png" keep=1 never=${NEVER:-} answer="" kv
  [ "$name" != - ] || save="$OUT/seen.png" keep=0
  NEVER=""
  if [ -z "${WATCHER_PID:-}" ]; then
    coproc WATCHER { exec /usr/bin/python3 "$HERE/screen.py" serve; }
  fi
  printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$expr" "$timeout" "$save" "$keep" "$never" "$#" >&"${WATCHER[1]}"
  read -r -t $((timeout + 10)) answer <&"${WATCHER[0]}" || fail "the screen watcher did not answer"
  if [ $# -gt 0 ] && [ "$answer" = ready ]; then
    press "$@"
    read -r -t $((timeout + 10)) answer <&"${WATCHER[0]}" || fail "the screen watcher did not answer"
  fi
  SEEN=${answer#* }
  MEASURE=()
  for kv in $SEEN; do MEASURE[${kv%%=*}]=${kv#*=}; done
  [ "${answer%% *}" = ok ] ||
    fail "$why (${*:+pressed $*, }waited up to $timeout s for: $expr${never:+, never: $never}; the screen showed: $SEEN)"
}

# One measure of the last frame that see() waited for.
seen() { echo "${MEASURE[$1]}"; }

# Fails with WHY unless EXPR holds over the measures of screenshot $OUT/NAME.png.
expect_shot() {
  local out
  out=$(/usr/bin/python3 "$HERE/screen.py" check "$OUT/$1.png" "$2") ||
    fail "$3 ($1.png: $2 does not hold: $out)"
}

# Seconds of sound written to the capture so far: times in the capture of
# what happens now.
export E2E_AUDIO="$OUT/audio.raw"
audio_pos() { awk -v b="$(stat -c %s "$E2E_AUDIO")" 'BEGIN { printf "%.3f", b / 176400 }'; }

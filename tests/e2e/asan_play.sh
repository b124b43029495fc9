#!/usr/bin/env bash
# The sanitizer build of the real program (AddressSanitizer, LeakSanitizer,
# UBSan) played for a minute with random keys of both players, presses mixed
# with keys held down, then Escape: it must end with status 0 and no
# sanitizer report. setup.sh runs it after the sanitizer build.
#   tests/e2e/asan_play.sh GAME ASSET_DIR OUT_DIR [SECONDS] [SEED]
# The leak check skips what tests/e2e/lsan.supp names (leaks inside system
# libraries); LSAN_OPTIONS, when set, replaces that (LSAN_OPTIONS= shows them).
[ $# -ge 3 ] || { echo "usage: $0 GAME ASSET_DIR OUT_DIR [SECONDS] [SEED]" >&2; exit 2; }
set -- "$1" "$2" "$(realpath -m "$3")" "${@:4}" # the game runs in the asset folder
source "$(dirname "$0")/lib.sh"
play_seconds=${4:-60}
seed=${5:-1}

export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=${LSAN_OPTIONS-suppressions=$HERE/lsan.supp:print_suppressions=0}

# Mesa's software GL driver (Xvfb's) is unloaded as the program ends, and the
# memory its globals held then looks leaked. Loaded at start as well, it stays
# mapped to the end and the leak check sees those pointers. The sanitizer's
# runtime has to come first in the list. Only the game gets this.
gl_driver=$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n 1)
asan_runtime=$(ldd "$GAME" | awk '$1 ~ /^libasan/ { print $3 }')
if [ -n "$gl_driver" ] && [ -n "$asan_runtime" ]; then
  printf '#!/bin/sh\nLD_PRELOAD=%q exec %q "$@"\n' "$asan_runtime:$gl_driver" "$GAME" >"$OUT/game.sh"
  chmod +x "$OUT/game.sh"
  GAME="$OUT/game.sh"
fi

# xdotool commands for the whole minute. Each step taps a key, holds one
# down, or lets a held one go, with a short pause between steps; W at the
# start begins a match, and every key is up at the end.
awk -v seconds="$play_seconds" -v seed="$seed" 'BEGIN {
  srand(seed)
  n = split("w a s d Up Left Right Down", key, " ")
  print "keydown --delay 0 w"; print "sleep 0.3"; print "keyup --delay 0 w"
  for (t = 0.3; t < seconds;) {
    k = key[int(rand() * n) + 1]
    r = rand()
    if (r < 0.6 && !(k in held)) {
      hold = 0.03 + rand() * 0.15
      print "keydown --delay 0 " k; print "sleep " hold; print "keyup --delay 0 " k
      t += hold
    } else if (r < 0.8 && !(k in held)) {
      print "keydown --delay 0 " k
      held[k] = 1
    } else {
      for (h in held) { print "keyup --delay 0 " h; delete held[h]; break }
    }
    pause = 0.02 + rand() * 0.2
    print "sleep " pause
    t += pause
  }
  for (h in held) print "keyup --delay 0 " h
}' >"$OUT/keys.xdo"

start_xvfb
start_game
xdotool - <"$OUT/keys.xdo" >"$OUT/xdotool.log" 2>&1 || fail "xdotool failed: $(head -c 500 "$OUT/xdotool.log")"
kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended during play: $(head -c 4000 "$OUT/game.log")"
shot played
sleep 0.5
xdotool keydown Escape
sleep 0.3
xdotool keyup Escape

# The leak check runs as the program ends, which takes a while in this build.
for _ in $(seq 1 600); do
  kill -0 "$GAME_PID" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$GAME_PID" 2>/dev/null && fail "the game did not end within a minute of Escape"
status=0
wait "$GAME_PID" || status=$?
GAME_PID=""

if grep -qE "Sanitizer|runtime error" "$OUT/game.log"; then
  fail "a sanitizer report (exit status $status): $(head -c 8000 "$OUT/game.log")"
fi
[ "$status" -eq 0 ] || fail "exit status $status: $(head -c 4000 "$OUT/game.log")"
# The music plays only in a match: sound in the capture shows the keys played one.
level=$(sox -t raw -r 44100 -e signed -b 16 -c 2 "$OUT/audio.raw" -n stat 2>&1 |
  awk '/RMS +amplitude/ {print $3}')
awk -v l="$level" 'BEGIN { exit !(l > 0.001) }' || fail "no match was played (sound level $level)"
echo "PASS: ${play_seconds} s of random keys, Escape, status 0, no sanitizer report"

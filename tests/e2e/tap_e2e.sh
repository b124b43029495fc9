#!/usr/bin/env bash
# No key press is lost: a zero-length tap (down and up in one burst, well
# under a frame) of W on the title starts a match, and one of Escape ends the
# game with status 0, every time over TAP_RUNS runs (default 10). With
# TAP_COUNT=1 it counts the taps seen and does not stop at a lost one.
source "$(dirname "$0")/lib.sh"

RUNS=${TAP_RUNS:-10}
COUNT_ONLY=${TAP_COUNT:-0}

# Down and up of one key from one xdotool, nothing in between (with
# TAP_WITH=key, xdotool's own tap of about 12 ms).
zero_tap() {
  if [ "${TAP_WITH:-}" = key ]; then xdotool key "$1"; else xdotool keydown "$1" keyup "$1"; fi
}

# A random wait of 0 to 40 ms, so the taps fall anywhere in a frame.
jitter() { sleep "0.0$((RANDOM % 40 / 10))$((RANDOM % 10))"; }

# Whether a match shows (the floor cells) within 2 s.
match_shows() {
  local i
  for i in $(seq 1 20); do
    shot after_w
    [ "$(check "$OUT/after_w.png" 22 422 618 478 b0b0b0 4)" -gt 25000 ] && return 0
    sleep 0.1
  done
  return 1
}

# Whether the game ends within 2 s; sets EXIT_STATUS when it does.
game_ends() { game_ended 2; }

# Presses KEY for a quarter of a second until CHECK holds, at most 5 times:
# when counting, the run goes on after a lost tap.
held() {
  local i
  for i in 1 2 3 4 5; do
    press "$1"
    "$2" && return 0
  done
  return 1
}

lost() {
  [ "$COUNT_ONLY" = 1 ] || fail "$*"
  echo "lost: $*"
}

start_xvfb
w_seen=0
esc_seen=0
for run in $(seq 1 "$RUNS"); do
  start_game
  jitter
  zero_tap w
  if match_shows; then
    w_seen=$((w_seen + 1))
  else
    lost "run $run: a zero-length tap of W on the title did not start a match"
    held w match_shows || fail "run $run: no match even after held presses of W"
  fi
  jitter
  zero_tap Escape
  if game_ends; then
    esc_seen=$((esc_seen + 1))
  else
    lost "run $run: a zero-length tap of Escape did not end the game"
    held Escape game_ends || fail "run $run: the game did not end even after held presses of Escape"
  fi
  [ "$EXIT_STATUS" -eq 0 ] || fail "run $run: exit status $EXIT_STATUS after Escape"
done
echo "taps seen: W $w_seen of $RUNS, Escape $esc_seen of $RUNS"
[ "$w_seen" -eq "$RUNS" ] && [ "$esc_seen" -eq "$RUNS" ] || fail "key taps were lost"
echo "PASS"

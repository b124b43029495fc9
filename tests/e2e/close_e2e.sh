#!/usr/bin/env bash
# Closing the window in the middle of a fight ends the program with status 0
# and leaves nothing running.
source "$(dirname "$0")/lib.sh"

start_xvfb
start_game
tap s
sleep 4.5
shot fight
close_window
wait_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS after closing the window"
for proc in /proc/[0-9]*; do
  [ "$(readlink "$proc/exe" 2>/dev/null)" != "$GAME" ] || fail "a game process is left: $proc"
done
echo "PASS"

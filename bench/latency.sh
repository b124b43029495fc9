#!/usr/bin/env bash
# Key-to-screen latency and frame pacing of the real program: talvo-probe
# (the game with a log of keyboard reads and flips) under a private Xvfb,
# a match started and step keys tapped through xdotool, then the figures.
#
#   bench/latency.sh [BUILD_DIR] [SECONDS]     (defaults: build, 60)
#
# Leaves the probe log, the taps and the report in BUILD_DIR/latency-out/latency/.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=$(readlink -f "${1:-$ROOT/build}")
SECONDS_OF_TAPS=${2:-60}
PROBE="$BUILD/bench/talvo-probe"
[ -x "$PROBE" ] || { echo "no $PROBE: build the project first" >&2; exit 1; }

# The end-to-end helpers: Xvfb, starting the game, waiting for its first frame.
# shellcheck source-path=SCRIPTDIR source=../tests/e2e/lib.sh
source "$ROOT/tests/e2e/lib.sh" "$PROBE" "$ROOT/assets" "$BUILD/latency-out"

export TALVO_PROBE_LOG="$OUT/probe.log"
start_xvfb
start_game
/usr/bin/python3 "$ROOT/bench/latency.py" drive "$OUT/taps.txt" "$SECONDS_OF_TAPS"
# Held over a few frames: the game polls the keyboard once a frame.
xdotool keydown Escape sleep 0.1 keyup Escape
wait_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "the probe ended with $EXIT_STATUS"
/usr/bin/python3 "$ROOT/bench/latency.py" report "$OUT/probe.log" "$OUT/taps.txt" |
  tee "$OUT/report.txt"

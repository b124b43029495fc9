#!/usr/bin/env bash
# With no display to show on, the real program ends at once with status 255
# and one line on stderr saying why, instead of running unseen forever on
# SDL's offscreen driver; a headless driver named by the player still runs.
source "$(dirname "$0")/lib.sh"

# A private, empty runtime folder: no Wayland compositor is found, and the
# Wayland library has nothing to complain about on stderr.
export XDG_RUNTIME_DIR="$OUT/xdg"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY

# name | environment | the one line expected on stderr (a grep -E pattern)
cases=(
  "no DISPLAY|-u DISPLAY|^cannot start: no display could be opened \(DISPLAY is not set\): x11 not available"
  "unreachable DISPLAY|DISPLAY=:99999|^cannot start: no display could be opened \(DISPLAY=:99999 cannot be reached\): x11 not available"
  "unknown driver|SDL_VIDEODRIVER=bogus|^cannot start: video driver \"bogus\" failed: bogus not available$"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name environment pattern <<<"$c"
  log="$OUT/${name// /_}.log"
  status=0
  # The old program never ended here: the timeout turns that into a failure.
  (cd "$ASSETS" && exec timeout -k 5 20 env $environment SDL_AUDIODRIVER=dummy "$GAME" \
    >"$log.out" 2>"$log") || status=$?
  [ "$status" -ne 124 ] && [ "$status" -ne 137 ] || fail "$name: still running after 20 s"
  [ "$status" -eq 255 ] || fail "$name: exit status $status, not 255 ($(cat "$log"))"
  [ "$(wc -l <"$log")" -eq 1 ] || fail "$name: stderr is not one line: $(cat "$log")"
  grep -Eq "$pattern" "$log" || fail "$name: stderr says: $(cat "$log")"
  echo "$name: $(cat "$log")"
done

# SDL_VIDEODRIVER=offscreen asked for by name: the program starts and runs.
status=0
(cd "$ASSETS" && exec timeout -k 5 3 env -u DISPLAY SDL_VIDEODRIVER=offscreen \
  SDL_AUDIODRIVER=dummy "$GAME" >"$OUT/offscreen.log" 2>&1) || status=$?
[ "$status" -eq 124 ] || fail "offscreen asked for: exit status $status ($(cat "$OUT/offscreen.log"))"
echo "PASS"

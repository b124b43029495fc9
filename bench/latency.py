"""Key taps for talvo-probe and the figures from its log; used by latency.sh.

  latency.py drive TAPS_FILE SECONDS   starts a match, then taps step keys
  latency.py report PROBE_LOG TAPS_FILE

drive: one xdotool reads commands on its standard input, so a tap is not
late by the start of a process. Each key-down's time (CLOCK_MONOTONIC, read
just before the command is written, so a latency is never under-counted)
goes to TAPS_FILE as "<microseconds> <key>".

report: a tap's latency is the time from its key-down to the flip of the
first frame that shows the step it starts; a step starts in the frame that
first reads the key, so that frame's flip shows it. Taps that land outside
the fight (introduction, round end) start nothing and are left out. Frame
intervals are taken between the ends of successive pacings (the game's last
clock reading before each frame) and between successive flips.
"""
import collections
import os
import random
import subprocess
import sys
import time

# xdotool key name -> (player, DirectInput code)
KEYS = {"a": (1, 30), "d": (1, 32), "Left": (2, 203), "Right": (2, 205)}
FRAME_MS = 17.0
SCENE_MATCH = 1
PHASE_FIGHT = 1
STEP_STATES = (1, 2)
INTRO_SECONDS = 3.5  # 180 frames of introduction, and a little more

# One frame of the log: when its keyboard read and its flip were done, when
# the pacing before it ended and the game's clock (frameMark) then, the keys
# it read and what the flip showed (scene, phase, red and blue fighters).
Frame = collections.namedtuple("Frame", "read paced mark keys flip shown")


def micros():
    return time.monotonic_ns() // 1000


def drive(taps_path, seconds):
    xdo = subprocess.Popen(["xdotool", "-"], stdin=subprocess.PIPE, bufsize=0,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def send(command):
        xdo.stdin.write((command + "\n").encode())

    rng = random.Random(17)
    send("keydown --delay 0 w")
    time.sleep(0.05)
    send("keyup --delay 0 w")
    time.sleep(INTRO_SECONDS)
    # Each player steps back and forth, so neither walks into a wall or the other.
    order = [["d", "a"], ["Left", "Right"]]
    taps = []
    end = time.monotonic() + seconds
    n = 0
    while time.monotonic() < end:
        keys = order[n % 2]
        key = keys[(n // 2) % 2]
        t = micros()
        send("keydown --delay 0 " + key)
        taps.append((t, key))
        time.sleep(0.05)
        send("keyup --delay 0 " + key)
        # Random gaps, so the key-downs fall anywhere in the frame.
        time.sleep(rng.uniform(0.12, 0.30))
        n += 1
    xdo.stdin.close()
    xdo.wait()
    with open(taps_path, "w") as f:
        for t, key in taps:
            f.write(f"{t} {key}\n")


def read_log(path):
    """The frames of a probe log; the frame that finds Escape ends before its
    flip and is left out."""
    reads, flips = [], []
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 4 and parts[0] == "K":
                reads.append((int(parts[1]), int(parts[2]), int(parts[3]),
                               {int(c) for c in parts[4:]}))
            elif len(parts) == 10 and parts[0] == "F":
                flips.append((int(parts[1]), [int(v) for v in parts[2:]]))
    return [Frame(*r, *f) for r, f in zip(reads, flips)]


def percentile(values, p):
    s = sorted(values)
    if not s:
        return float("nan")
    k = min(len(s) - 1, max(0, -(-len(s) * p // 100) - 1))
    return s[int(k)]


def spread(values):
    return (f"min {min(values):.3f}, median {percentile(values, 50):.3f}, "
            f"p99 {percentile(values, 99):.3f}, max {max(values):.3f} ms")


# The game's clock counts whole milliseconds; the real time of its readings
# is logged to the microsecond, a few microseconds after them.
JITTER_MS = 0.05


def median(values):
    s = sorted(values)
    return s[len(s) // 2]


def clock_offsets(times, marks):
    """Real time minus the game's clock at each pacing end, in ms."""
    game, total = [0], 0
    for a, b in zip(marks, marks[1:]):
        total += (b - a) & 0xFFFFFFFF
        game.append(total)
    return [(t - times[0]) / 1000.0 - g for t, g in zip(times, game)]


def interval_lines(name, times, marks=None):
    """Real intervals between successive times, against 17 to 18 ms.

    With the game's clock readings (marks) at these times, a short interval
    is put down to one of two causes. A pacing that ends late (a slow frame,
    or the process put off by the system) ends part-way into a millisecond of
    the game's clock, and the next one ends on the clock's 17th tick after
    that, so up to 1 ms less real time: it makes up for the late one. Or the
    game's clock itself jumped 1 ms ahead of real time."""
    gaps = [(b - a) / 1000.0 for a, b in zip(times, times[1:])]
    low, high = FRAME_MS - JITTER_MS, FRAME_MS + 1 + JITTER_MS
    inside = sum(1 for g in gaps if low <= g <= high)
    late = sum(1 for g in gaps if g > high)
    short = [i for i, g in enumerate(gaps) if g < low]
    print(f"  {name}, {len(gaps)} intervals: {spread(gaps)}")
    print(f"    within 17-18 ms (+-{JITTER_MS} ms): {100.0 * inside / len(gaps):.2f} %, "
          f"longer: {late}, shorter: {len(short)}")
    if not short or marks is None:
        return
    # Most pacings end on the tick, so the offset holds steady but for one
    # frame after a late end; when the clock itself jumps, it steps and stays.
    offsets = clock_offsets(times, marks)
    clock_ahead, made_up = 0, 0
    for i in short:
        before = median(offsets[max(0, i - 3):i + 1])
        after = median(offsets[i + 1:i + 5])
        if before - after > 0.5:
            clock_ahead += 1
        elif offsets[i] - after >= FRAME_MS - gaps[i] - JITTER_MS:
            made_up += 1
    print(f"    of the shorter: {clock_ahead} where the game's clock ran 1 ms ahead, "
          f"{made_up} after a pacing that ended late, "
          f"{len(short) - clock_ahead - made_up} other")


def tap_latencies(frames, taps):
    """Latencies in ms, frame counts, and the taps outside the fight, never
    read (down and up again between two reads: the game polls) and read but
    shown by no step."""
    latencies, counts, outside, unread, missing = [], [], 0, 0, 0
    for t, key in taps:
        player, code = KEYS[key]
        first = next((i for i, frame in enumerate(frames) if frame.read > t), None)
        seen = None
        if first is not None:
            seen = next((i for i in range(first, min(first + 10, len(frames)))
                         if code in frames[i].keys), None)
        if seen is None:
            unread += 1
            continue
        # The frame must begin in the fight as well: the one that ends the
        # introduction moves no fighter.
        shown, before = frames[seen].shown, frames[max(0, seen - 1)].shown
        if any(f[0] != SCENE_MATCH or f[1] != PHASE_FIGHT for f in (before, shown)):
            outside += 1
            continue
        state, state_frames = shown[2:4] if player == 1 else shown[5:7]
        if state not in STEP_STATES or state_frames != 0:
            missing += 1
            continue
        latencies.append((frames[seen].flip - t) / 1000.0)
        counts.append(seen - first + 1)
    return latencies, counts, outside, unread, missing


def report(log_path, taps_path):
    frames = read_log(log_path)
    with open(taps_path) as f:
        taps = [(int(t), key) for t, key in (line.split() for line in f if line.strip())]
    latencies, counts, outside, unread, missing = tap_latencies(frames, taps)

    print("talvo-probe under Xvfb: key to screen, frame pacing")
    print(f"  taps: {len(taps)}; in the fight {len(latencies)}, outside it {outside}, "
          f"never read {unread}, read but no step shown in that frame {missing}")
    if latencies:
        print(f"  key-down to the flip showing its step: {spread(latencies)}")
        by_frame = ", ".join(f"{n}: {counts.count(n)}" for n in sorted(set(counts)))
        print(f"    shown by the n-th frame after the key-down (n: taps): {by_frame}; "
              f"later than the 2nd: {sum(1 for n in counts if n > 2)}")
    # The first second (the window settling) is left out of the pacing.
    steady = frames[60:]
    marks = [frame.mark for frame in steady]
    mark_gaps = [(b - a) & 0xFFFFFFFF for a, b in zip(marks, marks[1:])]
    print(f"  game clock, frameMark to frameMark: under 17 ms: "
          f"{sum(1 for g in mark_gaps if g < FRAME_MS)}, 17 ms: {mark_gaps.count(17)}, "
          f"18 ms: {mark_gaps.count(18)}, more: {sum(1 for g in mark_gaps if g > 18)} "
          f"(longest {max(mark_gaps)} ms)")
    interval_lines("pacing ends (real clock)", [frame.paced for frame in steady], marks)
    interval_lines("flips (real clock)", [frame.flip for frame in steady])
    work = [(frame.flip - frame.read) / 1000.0 for frame in steady]
    print(f"  keyboard read to flip done (work + present): {spread(work)}")
    print("  load average (1, 5, 15 min): %.2f %.2f %.2f" % os.getloadavg())


def main(argv):
    if len(argv) == 4 and argv[1] == "drive":
        drive(argv[2], float(argv[3]))
    elif len(argv) == 4 and argv[1] == "report":
        report(argv[2], argv[3])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

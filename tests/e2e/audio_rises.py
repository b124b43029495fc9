"""Finds the sharpest rise of the sound level near given times in a raw capture
(44.1 kHz, signed 16-bit, stereo): a hit is heard as a jump over the music.

    audio_rises.py CAPTURE.raw EARLY LATE TIME...

For each TIME (seconds into the capture) it looks at the 10 ms windows from
EARLY seconds before it to LATE seconds after it and prints one line: the time
asked, the window with the largest ratio of its level to the level of the
200 ms that end 50 ms before it, that window's RMS level (0..1) and the
ratio."""
import array
import math
import sys

RATE, CHANNELS = 44100, 2
STEP = RATE // 100


def main():
    samples = array.array("h")
    with open(sys.argv[1], "rb") as f:
        samples.frombytes(f.read())
    early, late = float(sys.argv[2]), float(sys.argv[3])
    frames = len(samples) // CHANNELS

    def rms(a, b):
        a, b = max(0, a), min(frames, b)
        if b <= a:
            return 0.0
        chunk = samples[a * CHANNELS:b * CHANNELS]
        return math.sqrt(sum(v * v for v in chunk) / len(chunk)) / 32768.0

    for t in (float(v) for v in sys.argv[4:]):
        best = (0.0, t, 0.0)
        for i in range(int((t - early) * RATE), int((t + late) * RATE), STEP):
            level = rms(i, i + STEP)
            before = rms(i - RATE // 4, i - RATE // 20)
            ratio = level / max(before, 0.005)
            if ratio > best[0]:
                best = (ratio, i / RATE, level)
        print(f"{t:.3f} {best[1]:.3f} {best[2]:.3f} {best[0]:.1f}")


main()

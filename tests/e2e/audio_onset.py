"""Prints the time in seconds of the first 50 ms window whose RMS level is above
a threshold (default 0.01 of full scale) in a raw capture (44.1 kHz, signed
16-bit, stereo), then the capture's length; -1 when it never gets that loud.

    audio_onset.py CAPTURE.raw [THRESHOLD] [FROM_SECONDS]"""
import array
import math
import sys


def main():
    path = sys.argv[1]
    threshold = float(sys.argv[2]) if len(sys.argv) > 2 else 0.01
    start = float(sys.argv[3]) if len(sys.argv) > 3 else 0.0
    samples = array.array("h")
    with open(path, "rb") as f:
        samples.frombytes(f.read())
    rate, channels = 44100, 2
    window = rate // 20 * channels
    first = int(start * rate) * channels
    onset = -1.0
    for i in range(first, len(samples) - window, window):
        chunk = samples[i:i + window]
        rms = math.sqrt(sum(v * v for v in chunk) / len(chunk)) / 32768.0
        if rms > threshold:
            onset = i / channels / rate
            break
    print(f"{onset:.3f} {len(samples) / channels / rate:.3f}")


main()

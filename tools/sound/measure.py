#!/usr/bin/python3
"""Measures the sound assets: duration, peak, RMS, onset, and the music's loop join.

Run with no arguments: /usr/bin/python3 tools/sound/measure.py
It decodes every MP3 with lame, so it also proves that each one is readable.
Exits non-zero when a file breaks the rules the game relies on: a sound
effect that is silent in its first 10 ms or is not 16-bit 44.1 kHz, or a
music track that does not decode, is outside 60-90 s or clicks at its loop.
"""

import subprocess
import sys
import tempfile
import wave
from pathlib import Path

import numpy as np

ROOT = Path(__file__).resolve().parents[2]
SE_DIR = ROOT / "assets" / "sound" / "se"
BGM_DIR = ROOT / "assets" / "sound" / "bgm"
SR = 44100

SE_NAMES = (
    ["finalround"] + [f"round{i}" for i in range(1, 9)]
    + ["bluewin", "doubleKO", "fight", "fire", "jaku_hit", "KO", "kyou_hit",
       "redwin", "shou_hit", "step", "timeup"]
)
BGM_NAMES = [
    "colored", "2038_gamesize", "mints_clubmix_gamesize",
    "harvel_yellow_curves_shortver", "supersoulsimulator_gamesize",
]


def dbfs(v):
    return 20.0 * np.log10(max(v, 1e-12))


def read_wav(path):
    with wave.open(str(path), "rb") as w:
        fmt = (w.getsampwidth(), w.getframerate())
        data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2")
        x = data.reshape(-1, w.getnchannels()).astype(np.float64) / 32768.0
    return x, fmt


def decode_mp3(path):
    """Decodes with lame, which trims the encoder's padding as a gapless player does."""
    with tempfile.TemporaryDirectory() as tmp:
        wav = Path(tmp) / "decoded.wav"
        subprocess.run(["lame", "--silent", "--decode", str(path), str(wav)], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        x, _ = read_wav(wav)
    return x


def onset_ms(x, threshold_db=-40.0):
    level = np.max(np.abs(x), axis=1)
    above = np.nonzero(level > 10 ** (threshold_db / 20))[0]
    return 1000.0 * above[0] / SR if len(above) else float("inf")


def loop_edges(x):
    """How the loop meets itself: the largest first or last sample, which is the
    jump at the loop point whether the player trims the MP3 padding (last sample
    into first) or plays it (either edge into silence); and the track's typical
    large sample-to-sample step (99.9th percentile) to weigh it against."""
    edge = max(np.abs(x[0]).max(), np.abs(x[-1]).max())
    steps = np.abs(np.diff(x, axis=0)).max(axis=1)
    return edge, np.percentile(steps, 99.9)


def main():
    bad = []
    print(f"{'sound effect':16} {'ch':>2} {'dur s':>6} {'peak dB':>8} {'rms dB':>7} "
          f"{'onset ms':>8}")
    for name in SE_NAMES:
        path = SE_DIR / f"{name}.wav"
        if not path.exists():
            bad.append(f"{name}.wav missing")
            continue
        x, fmt = read_wav(path)
        peak = dbfs(np.max(np.abs(x)))
        rms = dbfs(np.sqrt(np.mean(x**2)))
        onset = onset_ms(x)
        print(f"{name:16} {x.shape[1]:>2} {len(x) / SR:6.3f} {peak:8.2f} {rms:7.2f} {onset:8.2f}")
        if fmt != (2, SR):
            bad.append(f"{name}.wav is not 16-bit {SR} Hz")
        if onset > 10.0:
            bad.append(f"{name}.wav is silent for {onset:.1f} ms")

    print()
    print(f"{'music':30} {'dur s':>6} {'MB':>5} {'peak dB':>8} {'rms dB':>7} {'edge':>7} "
          f"{'p99.9 step':>10}")
    for name in BGM_NAMES:
        path = BGM_DIR / f"{name}.mp3"
        if not path.exists():
            bad.append(f"{name}.mp3 missing")
            continue
        try:
            x = decode_mp3(path)
        except subprocess.CalledProcessError:
            bad.append(f"{name}.mp3 does not decode")
            continue
        dur = len(x) / SR
        peak = dbfs(np.max(np.abs(x)))
        rms = dbfs(np.sqrt(np.mean(x**2)))
        edge, typical = loop_edges(x)
        mb = path.stat().st_size / 1e6
        print(f"{name:30} {dur:6.2f} {mb:5.2f} {peak:8.2f} {rms:7.2f} {edge:7.4f} {typical:10.4f}")
        if not 60.0 <= dur <= 90.0:
            bad.append(f"{name}.mp3 lasts {dur:.1f} s")
        if edge > 0.1 * typical:
            bad.append(f"{name}.mp3 may click at its loop point")

    if bad:
        print("\nPROBLEMS:\n  " + "\n  ".join(bad))
        sys.exit(1)
    print("\nall files fine")


if __name__ == "__main__":
    main()

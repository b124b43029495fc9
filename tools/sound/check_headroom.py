#!/usr/bin/python3
"""Checks that the game's mix has headroom: no sample clips when an announcer
call plays together with a kick's hit, the fire sound and the music.

    /usr/bin/python3 tools/sound/check_headroom.py [SE_DIR]
    /usr/bin/python3 tools/sound/check_headroom.py --capture AUDIO.raw

It mixes the files the way the kit does with SDL_mixer: each sound at its
game volume (0..255, an amplitude of sqrt(v/255), as a mixer volume 0..128),
16-bit samples scaled by volume/128 with the fraction dropped, then summed.
Every sound starts on a mixer buffer (512 frames), so the kick and the fire
(always started together by the hit that earns the fire) can begin on any
buffer from before the call starts to its end; every such start is tried.
The music is counted at its own peak with the sign that hurts most, so no
place in a track can do worse. It prints, per call, the loudest summed
sample and the number of clipped frames, and also the bound for peaks that
meet sample for sample (which the buffer grid does not allow), and exits
non-zero when any call clips.

With --capture it counts the clipped frames of what the game really played:
a raw capture of SDL's disk audio driver (44.1 kHz, 16-bit, stereo), such as
the one the match end-to-end test writes. A frame is clipped when a sample
sits at the end of the 16-bit range, where SDL's mixing saturates.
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

BUFFER = 512  # frames per mixer buffer: sounds start only on these
CALLS = ["round1", "round2", "round3", "round4", "round5", "round6", "round7", "round8",
         "finalround", "fight", "KO", "doubleKO", "timeup", "redwin", "bluewin"]
CALL_VOLUME, HIT_VOLUME, FIRE_VOLUME, MUSIC_VOLUME = 255, 64, 64, 7
TRACKS = ["colored", "2038_gamesize", "mints_clubmix_gamesize",
          "harvel_yellow_curves_shortver", "supersoulsimulator_gamesize"]


def mixer_volume(v):
    """The kit's 0..255 volume as SDL_mixer's 0..128."""
    return int(round(128 * np.sqrt(v / 255.0)))


def read_wav(path):
    """16-bit samples as int64 stereo frames (mono is doubled, as SDL_mixer does)."""
    with wave.open(str(path), "rb") as w:
        if w.getsampwidth() != 2:
            sys.exit(f"check_headroom: {path} is not 16-bit")
        x = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.int64)
        x = x.reshape(-1, w.getnchannels())
    return np.repeat(x, 2, axis=1) if x.shape[1] == 1 else x


def at_volume(x, v):
    # SDL_MixAudioFormat: sample * volume / 128 in C integer arithmetic
    return np.trunc(x * mixer_volume(v) / 128.0).astype(np.int64)


def music_peaks():
    """Largest positive and negative sample of any track, at the music volume."""
    hi = lo = 0
    with tempfile.TemporaryDirectory() as tmp:
        for name in TRACKS:
            wav = Path(tmp) / "track.wav"
            subprocess.run(["lame", "--silent", "--decode", str(BGM_DIR / f"{name}.mp3"), str(wav)],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            m = at_volume(read_wav(wav), MUSIC_VOLUME)
            hi, lo = max(hi, int(m.max())), min(lo, int(m.min()))
    return hi, lo


def overlap(call, hit, start):
    """The call with the hit started `start` frames after it, where they overlap."""
    a, b = max(0, start), min(len(call), start + len(hit))
    return call[a:b] + hit[a - start:b - start]


def worst_start(call, hit, m_hi, m_lo):
    """The buffer-aligned start of the hit that gives the loudest sum, with
    the music at its worst on top: (start in frames, that sum)."""
    best = (0, 0)
    for start in range(-((len(hit) - 1) // BUFFER) * BUFFER, len(call), BUFFER):
        s = overlap(call, hit, start)
        worst = max(int(s.max()) + m_hi, -(int(s.min()) + m_lo))
        if worst > best[1]:
            best = (start, worst)
    return best


def count_clipped(path):
    x = np.fromfile(path, dtype="<i2").reshape(-1, 2)
    clipped = np.any((x == 32767) | (x == -32768), axis=1)
    seconds = np.unique(np.nonzero(clipped)[0] // 44100)
    print(f"{path}: {len(x) / 44100:.1f} s, {int(clipped.sum())} clipped frames"
          + (f" (in seconds {', '.join(str(int(t)) for t in seconds)})" if len(seconds) else ""))
    return int(clipped.sum())


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--capture":
        sys.exit(1 if count_clipped(sys.argv[2]) else 0)
    se_dir = Path(sys.argv[1]) if len(sys.argv) > 1 else SE_DIR
    kick = at_volume(read_wav(se_dir / "kyou_hit.wav"), HIT_VOLUME)
    fire = at_volume(read_wav(se_dir / "fire.wav"), FIRE_VOLUME)
    n = max(len(kick), len(fire))
    hit = np.zeros((n, 2), dtype=np.int64)
    hit[: len(kick)] += kick
    hit[: len(fire)] += fire
    m_hi, m_lo = music_peaks()
    print(f"mixer volumes: call {mixer_volume(CALL_VOLUME)}, kick and fire "
          f"{mixer_volume(HIT_VOLUME)}, music {mixer_volume(MUSIC_VOLUME)} of 128")
    print(f"kick + fire peak {np.abs(hit).max() / 32768:.3f}, music peak "
          f"{max(m_hi, -m_lo) / 32768:.3f} (of full scale, at those volumes)")
    print(f"{'call':11} {'peak':>6} {'worst mix':>9} {'dBFS':>6} {'clipped':>7} {'hit at ms':>9} "
          f"{'sample-aligned bound':>20}")
    clipping = []
    for name in CALLS:
        call = at_volume(read_wav(se_dir / f"{name}.wav"), CALL_VOLUME)
        start, worst = worst_start(call, hit, m_hi, m_lo)
        s = overlap(call, hit, start)
        clipped = int(np.sum(np.any((s + m_hi > 32767) | (s + m_lo < -32768), axis=1)))
        bound = max(call.max() + hit.max() + m_hi, -(call.min() + hit.min() + m_lo)) / 32768
        print(f"{name:11} {np.abs(call).max() / 32768:6.3f} {worst / 32768:9.3f} "
              f"{20 * np.log10(worst / 32768):6.2f} {clipped:7d} {1000 * start / 44100:9.1f} "
              f"{bound:20.3f}")
        if clipped:
            clipping.append(name)
    if clipping:
        print(f"\nCLIPS: {', '.join(clipping)}")
        sys.exit(1)
    print("\nno call clips with a kick, the fire and the music")


if __name__ == "__main__":
    main()

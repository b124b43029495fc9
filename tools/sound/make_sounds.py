#!/usr/bin/python3
"""Makes the game's sound effects: assets/sound/se/*.wav.

The announcer calls are spoken by espeak-ng and shaped by sox into a deep,
punchy arena voice; the hits, the fire, and the step are synthesised here
with numpy from the recipes below. Every file is 16-bit 44.1 kHz PCM,
starts sounding at once (a sound must be heard in the frame it is played),
and peaks near -1 dBFS.

Run with no arguments: /usr/bin/python3 tools/sound/make_sounds.py
Needs espeak-ng and sox on PATH. Output is the same on every run.
"""

import shutil
import subprocess
import sys
import tempfile
import wave
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "music"))
from synth import sliding_min  # noqa: E402  (shared with the music maker)

SR = 44100
ROOT = Path(__file__).resolve().parents[2]
OUT_DIR = ROOT / "assets" / "sound" / "se"

PEAK_DB = -1.0  # master level of every file
ONSET_DB = -40.0  # every file must reach this level ...
ONSET_MS = 10.0  # ... this soon, so it is heard in the frame it starts


# --------------------------------------------------------------------------
# Small DSP helpers (numpy only)


def db(x):
    return 10.0 ** (x / 20.0)


def seconds(n):
    return np.arange(int(round(n * SR))) / SR


def fft_filter(x, gain_of_freq):
    """Zero-phase filter of a whole (short) signal by a gain curve."""
    n = len(x)
    size = 1 << (2 * n - 1).bit_length()
    spec = np.fft.rfft(x, size)
    freqs = np.fft.rfftfreq(size, 1.0 / SR)
    return np.fft.irfft(spec * gain_of_freq(freqs), size)[:n]


def lowpass(x, fc, order=2):
    return fft_filter(x, lambda f: 1.0 / np.sqrt(1.0 + (f / fc) ** (2 * order)))


def highpass(x, fc, order=2):
    return fft_filter(
        x, lambda f: 1.0 / np.sqrt(1.0 + (fc / np.maximum(f, 1e-3)) ** (2 * order))
    )


def bandpass(x, lo, hi, order=2):
    return lowpass(highpass(x, lo, order), hi, order)


def swept_lowpass(x, cutoff_at, frame=1024):
    """Low-pass whose cutoff follows cutoff_at(t) (seconds -> Hz).

    Overlap-add of Hann-windowed frames at 75% overlap, each filtered with the
    cutoff of its centre: smooth enough for noise sweeps.
    """
    hop = frame // 4
    pad = np.concatenate([np.zeros(frame), x, np.zeros(frame)])
    out = np.zeros_like(pad)
    norm = np.zeros_like(pad)
    win = np.hanning(frame)
    freqs = np.fft.rfftfreq(frame, 1.0 / SR)
    for start in range(0, len(pad) - frame, hop):
        seg = pad[start : start + frame] * win
        fc = cutoff_at((start + frame / 2 - frame) / SR)
        gain = 1.0 / np.sqrt(1.0 + (freqs / fc) ** 4)
        out[start : start + frame] += np.fft.irfft(np.fft.rfft(seg) * gain, frame) * win
        norm[start : start + frame] += win * win
    out = out / np.maximum(norm, 1e-9)
    return out[frame : frame + len(x)]


def sweep_tone(t, f_of_t, shape="sine"):
    """Oscillator with a time-varying frequency (phase is integrated)."""
    phase = 2.0 * np.pi * np.cumsum(f_of_t) / SR
    if shape == "sine":
        return np.sin(phase)
    if shape == "square":
        # a few odd harmonics: bright but not aliased at these pitches
        return sum(np.sin(k * phase) / k for k in (1, 3, 5, 7, 9)) * (4 / np.pi)
    if shape == "saw":
        return sum(np.sin(k * phase) * ((-1) ** (k + 1)) / k for k in range(1, 12)) * (2 / np.pi)
    raise ValueError(shape)


def noise(rng, n, lo=None, hi=None):
    """White noise band-limited to lo..hi Hz, scaled to unit RMS."""
    x = rng.standard_normal(n)
    if lo is not None:
        x = highpass(x, lo)
    if hi is not None:
        x = lowpass(x, hi)
    return x / np.std(x)


def exp_decay(t, tau):
    return np.exp(-t / tau)


def soft_clip(x, drive):
    return np.tanh(drive * x) / np.tanh(drive)


def moving_average(x, width):
    c = np.concatenate([[0.0], np.cumsum(x)])
    half = width // 2
    idx = np.arange(len(x))
    lo = np.clip(idx - half, 0, len(x))
    hi = np.clip(idx + half + 1, 0, len(x))
    return (c[hi] - c[lo]) / (hi - lo)


def limit(x, ceiling=1.0, smooth=0.004):
    """Look-ahead peak limiter: no sample leaves the ceiling, gain moves smoothly.

    The raw gain is held at its minimum over twice the smoothing window, so
    the smoothed gain at a peak is never above what that peak needs.
    """
    frames = as_frames(x)
    level = np.max(np.abs(frames), axis=1)
    need = np.minimum(1.0, ceiling / np.maximum(level, 1e-9))
    a = int(smooth * SR) | 1
    gain = moving_average(sliding_min(need, 2 * a + 1), a)
    return frames * gain[:, None]


def place(dst, src, at):
    """Adds src into dst starting at sample index at (clipped to dst)."""
    end = min(len(dst), at + len(src))
    dst[at:end] += src[: end - at]


# --------------------------------------------------------------------------
# Mastering: every file is trimmed to start at once, faded out and peaked.


def as_frames(x):
    return x if x.ndim == 2 else x[:, None]


def master(x, fade_in=0.0007, fade_out=0.02, tail_db=-60.0):
    """Peak to PEAK_DB, cut leading silence and the inaudible tail, fade the edges."""
    x = as_frames(np.asarray(x, dtype=np.float64))
    x = x * (db(PEAK_DB) / np.max(np.abs(x)))
    level = np.max(np.abs(x), axis=1)

    # Start a hair before the sound gets audible; the short fade-in keeps
    # the cut itself from clicking without blunting a hit's attack.
    first = int(np.argmax(level > db(-55.0)))
    start = max(0, first - int(0.0015 * SR))
    last = len(level) - int(np.argmax(level[::-1] > db(tail_db)))
    x = x[start:last].copy()
    n_in = max(int(fade_in * SR), first - start)
    x[:n_in] *= (0.5 - 0.5 * np.cos(np.linspace(0, np.pi, n_in)))[:, None]
    n_out = min(len(x), int(fade_out * SR))
    x[len(x) - n_out :] *= (0.5 + 0.5 * np.cos(np.linspace(0, np.pi, n_out)))[:, None]
    return x * (db(PEAK_DB) / np.max(np.abs(x)))


def write_wav(path, x):
    x = as_frames(x)
    pcm = np.clip(np.round(x * 32767.0), -32767, 32767).astype("<i2")
    with wave.open(str(path), "wb") as w:
        w.setnchannels(x.shape[1])
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(pcm.tobytes())


# --------------------------------------------------------------------------
# Effects


def jaku_hit():
    """Light punch: a snappy slap of mid noise over a short, high knock."""
    rng = np.random.default_rng(13)
    t = seconds(0.15)
    knock = sweep_tone(t, 210 + 380 * exp_decay(t, 0.01)) * exp_decay(t, 0.02)
    slap = noise(rng, len(t), 700, 4500) * exp_decay(t, 0.022)
    snap = noise(rng, len(t), 4000) * exp_decay(t, 0.003)
    x = 0.8 * knock + 0.45 * slap + 0.3 * snap
    return master(soft_clip(x, 1.6), fade_out=0.03)


def kyou_hit():
    """Heavy kick: a deep pitch-dropping boom, a thud and a sharp crack."""
    rng = np.random.default_rng(15)
    t = seconds(0.38)
    boom = sweep_tone(t, 46 + 150 * exp_decay(t, 0.035)) * exp_decay(t, 0.11)
    thud = noise(rng, len(t), None, 900) * exp_decay(t, 0.045)
    crack = noise(rng, len(t), 1800, 9000) * exp_decay(t, 0.006)
    x = boom + 0.35 * thud + 0.3 * crack
    return master(soft_clip(x * 0.7, 2.2), fade_out=0.06)


def shou_hit():
    """Rising special: an upward zap that ends in a big impact."""
    rng = np.random.default_rng(17)
    dur, hit_at = 0.52, 0.16
    x = np.zeros(int(dur * SR))

    # zap: two buzzy tones a fifth apart climbing a bit over three octaves
    tz = seconds(hit_at + 0.01)
    rise = 190 * (10.0 ** (tz / hit_at)) * (1.0 + 0.04 * np.sin(2 * np.pi * 38 * tz))
    zap = sweep_tone(tz, rise, "square") + 0.7 * sweep_tone(tz, rise * 1.51, "saw")
    zap = bandpass(zap, 150, 7000) * (0.55 + 0.45 * tz / hit_at)
    zap[-int(0.01 * SR) :] *= np.linspace(1, 0, int(0.01 * SR))
    place(x, 0.32 * zap, 0)

    # impact: boom + crash + crack, a size up from the kick
    ti = seconds(dur - hit_at)
    boom = sweep_tone(ti, 42 + 200 * exp_decay(ti, 0.03)) * exp_decay(ti, 0.13)
    crash = noise(rng, len(ti), 500, 11000) * exp_decay(ti, 0.07)
    crack = noise(rng, len(ti), 3000) * exp_decay(ti, 0.004)
    place(x, 1.1 * boom + 0.3 * crash + 0.25 * crack, int(hit_at * SR))
    return master(soft_clip(x * 0.75, 2.0), fade_out=0.08)


def fire():
    """The special is earned: a burst of flame that roars up and dies away."""
    rng = np.random.default_rng(12)
    dur = 0.85
    t = seconds(dur)
    env = np.minimum(1.0, 0.35 + t / 0.06) * np.where(t < 0.25, 1.0, exp_decay(t - 0.25, 0.22))

    def cutoff(s):
        # opens fast as the flame bursts, then closes as it burns out
        return 700 + 5200 * min(1.0, s / 0.12) * np.exp(-max(0.0, s - 0.12) / 0.3)

    chans = []
    for ch in range(2):
        roar = swept_lowpass(highpass(rng.standard_normal(len(t)), 120), cutoff)
        roar /= np.std(roar)
        # slow random flicker makes it breathe like a flame, not a hiss
        flicker = lowpass(rng.standard_normal(len(t)), 14)
        flicker = 1.0 + 0.35 * flicker / np.max(np.abs(flicker))
        rumble = lowpass(np.cumsum(rng.standard_normal(len(t))), 180)
        rumble = highpass(rumble, 35)
        rumble /= np.std(rumble)
        crackle = np.zeros(len(t))
        pops = rng.random(len(t)) < 90.0 / SR
        crackle[pops] = rng.uniform(-1, 1, pops.sum())
        crackle = highpass(crackle, 2500) * 2.5
        chans.append(env * flicker * (0.55 * roar + 0.6 * rumble) + env * crackle)
    x = np.stack(chans, axis=1)
    return master(soft_clip(x * 0.5, 1.5), fade_out=0.12)


def step():
    """A soft footfall: a low thump, a dull tap and a faint scuff."""
    rng = np.random.default_rng(18)
    t = seconds(0.11)
    thump = sweep_tone(t, 75 + 60 * exp_decay(t, 0.015)) * exp_decay(t, 0.028)
    tap = noise(rng, len(t), 250, 1400) * exp_decay(t, 0.014)
    scuff = noise(rng, len(t), 2000, 6000) * exp_decay(t, 0.01)
    x = thump + 0.3 * tap + 0.05 * scuff
    return master(x, fade_in=0.003, fade_out=0.03)


# --------------------------------------------------------------------------
# Announcer

VOICE = "en-us+m3"
VOICE_PITCH = 28  # espeak-ng 0..99; low, before the sox pitch drop
VOICE_SPEED = 135  # words per minute, before the per-word rates below
VOICE_DRIVE_DB = 7.0  # how far the voice is pushed into the limiter


# A drawn-out first word that climbs, then a last word thrown out high and
# falling hard: the way a ring announcer builds up a call.
def build_up(first, last, first_rate=72, last_rate=80, last_pitch=60):
    return (
        f'<prosody rate="{first_rate}%" range="x-high">{first}</prosody> '
        f'<prosody rate="{last_rate}%" pitch="+{last_pitch}%" range="x-high">{last}!</prosody>'
    )


def shout(word, rate=72, pitch=60):
    return f'<prosody rate="{rate}%" pitch="+{pitch}%" range="x-high">{word}!</prosody>'


NUMBERS = ["one", "two", "three", "four", "five", "six", "seven", "eight"]

CALLS = {
    "finalround": build_up("Final", "round", first_rate=75),
    **{f"round{i + 1}": build_up("Round", n) for i, n in enumerate(NUMBERS)},
    "fight": shout("Fight", rate=70),
    "KO": build_up("K.", "O.", first_rate=65, last_rate=60),
    "doubleKO": build_up("Double", "K. O.", first_rate=75, last_rate=70),
    "timeup": build_up("Time", "up", first_rate=70, last_rate=75),
    "redwin": build_up("Red", "wins", first_rate=72, last_rate=75),
    "bluewin": build_up("Blue", "wins", first_rate=72, last_rate=75),
}

# sox chain: a few semitones down for a bigger chest, chest and presence EQ,
# a notch on espeak's fixed high formant (a whistle otherwise), fast
# compression for punch, light grit, then a short arena room in stereo.
VOICE_FX = [
    "gain", "-6",
    "fade", "h", "0.004",
    "pad", "0.05", "0",
    "rate", "-v", str(SR),
    "highpass", "70",
    "pitch", "-q", "-300",
    "equalizer", "170", "1q", "+4",
    "equalizer", "2700", "1.2q", "+3",
    "equalizer", "6100", "2q", "-9",
    "compand", "0.002,0.12", "-70,-70,-40,-24,-20,-9,0,-4", "-4",
    "overdrive", "5", "0",
    "highpass", "45",
    "gain", "-n", "-6",
    "remix", "1", "1",
    "echo", "0.9", "0.9", "95", "0.18",
    "pad", "0", "0.6",
    "reverb", "30", "55", "65", "70", "12", "-5",
]


def run(cmd):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)


def announcer(ssml, tmp):
    spoken = tmp / "voice.wav"
    run(
        [
            "espeak-ng", "-m", "-z", "-v", VOICE,
            "-p", str(VOICE_PITCH), "-s", str(VOICE_SPEED),
            "-w", str(spoken), f"<speak>{ssml}</speak>",
        ]
    )
    # float output: no dither, so every run writes the same bytes
    raw = subprocess.run(
        ["sox", str(spoken), "-t", "raw", "-e", "floating-point", "-b", "32", "-"] + VOICE_FX,
        check=True,
        stdout=subprocess.PIPE,
    ).stdout
    x = np.frombuffer(raw, dtype="<f4").astype(np.float64).reshape(-1, 2)
    # ride the voice hard into the limiter: dense and loud, on top of the fight
    x = limit(x * (db(VOICE_DRIVE_DB) / np.max(np.abs(x))))
    return master(x, fade_out=0.12, tail_db=-50.0)


EFFECTS = {
    "fire": fire,
    "jaku_hit": jaku_hit,
    "kyou_hit": kyou_hit,
    "shou_hit": shou_hit,
    "step": step,
}


def save(name, x):
    """Writes one file, refusing a sound that would start late."""
    level = np.max(np.abs(as_frames(x)), axis=1)
    onset_ms = 1000.0 * int(np.argmax(level > db(ONSET_DB))) / SR
    if onset_ms > ONSET_MS or np.max(level) <= db(ONSET_DB):
        sys.exit(f"make_sounds: {name}.wav would start {onset_ms:.1f} ms late")
    write_wav(OUT_DIR / f"{name}.wav", x)
    print(f"{name}.wav  {len(level) / SR:.3f} s  starts at {onset_ms:.2f} ms")


def main():
    for tool in ("espeak-ng", "sox"):
        if shutil.which(tool) is None:
            sys.exit(f"make_sounds: {tool} is not on PATH")
    OUT_DIR.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        for name, ssml in CALLS.items():
            save(name, announcer(ssml, Path(tmp)))
    for name, make in EFFECTS.items():
        save(name, make())


if __name__ == "__main__":
    main()

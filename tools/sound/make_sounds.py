#!/usr/bin/python3
"""Makes the game's sound effects: assets/sound/se/*.wav.

The announcer calls are spoken by flite and shaped lightly (presence, a
small room) so that every word stays clear over the music; the hits, the fire, and the step are synthesised here
with numpy from the recipes below. Every file is 16-bit 44.1 kHz PCM,
starts sounding at once (a sound must be heard in the frame it is played),
and is peaked so that the loudest things the game can play at once (a call,
a hit with the fire, the music) still fit in the 16-bit mix.

Run with no arguments: /usr/bin/python3 tools/sound/make_sounds.py
Needs flite and sox on PATH. Output is the same on every run.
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

PEAK_DB = -1.0  # master level of the step
HIT_PEAK_DB = -5.0  # the hits and ...
FIRE_PEAK_DB = -5.5  # ... the fire: with a call and the music on top they must not clip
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


def master(x, fade_in=0.0007, fade_out=0.02, tail_db=-60.0, peak_db=PEAK_DB, start_db=-55.0):
    """Peak to peak_db, cut what comes before the sound reaches start_db and
    the tail below tail_db, fade the edges."""
    x = as_frames(np.asarray(x, dtype=np.float64))
    x = x * (db(peak_db) / np.max(np.abs(x)))
    level = np.max(np.abs(x), axis=1)

    # Start a hair before the sound gets audible; the short fade-in keeps
    # the cut itself from clicking without blunting a hit's attack.
    first = int(np.argmax(level > db(start_db)))
    start = max(0, first - int(0.0015 * SR))
    last = len(level) - int(np.argmax(level[::-1] > db(tail_db)))
    x = x[start:last].copy()
    n_in = max(int(fade_in * SR), first - start)
    x[:n_in] *= (0.5 - 0.5 * np.cos(np.linspace(0, np.pi, n_in)))[:, None]
    n_out = min(len(x), int(fade_out * SR))
    x[len(x) - n_out :] *= (0.5 + 0.5 * np.cos(np.linspace(0, np.pi, n_out)))[:, None]
    return x * (db(peak_db) / np.max(np.abs(x)))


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
    return master(soft_clip(x, 1.6), fade_out=0.03, peak_db=HIT_PEAK_DB)


def kyou_hit():
    """Heavy kick: a deep pitch-dropping boom, a thud and a sharp crack.

    The boom dies fast enough to be over before the fire (which a kick often
    earns) roars up, so the two never peak together."""
    rng = np.random.default_rng(15)
    t = seconds(0.38)
    boom = sweep_tone(t, 46 + 150 * exp_decay(t, 0.035)) * exp_decay(t, 0.06)
    thud = noise(rng, len(t), None, 900) * exp_decay(t, 0.045)
    crack = noise(rng, len(t), 1800, 9000) * exp_decay(t, 0.006)
    x = boom + 0.35 * thud + 0.3 * crack
    # driven hard: a dense, loud first few milliseconds under a low peak
    return master(soft_clip(x * 0.9, 3.0), fade_out=0.06, peak_db=HIT_PEAK_DB)


def shou_hit():
    """Rising special: a quick upward zap that ends in a big impact.

    The zap is short, so the impact is heard with the hit, not after it."""
    rng = np.random.default_rng(17)
    dur, hit_at = 0.45, 0.05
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
    return master(soft_clip(x * 0.75, 2.0), fade_out=0.08, peak_db=HIT_PEAK_DB)


def fire():
    """The special is earned: a flame that catches, roars up and dies away.

    It swells over a quarter of a second, after the hit that earns it has
    struck, rather than peaking on top of it."""
    rng = np.random.default_rng(12)
    dur = 0.85
    t = seconds(dur)
    env = np.minimum(1.0, 0.03 + (t / 0.25) ** 2) * np.where(t < 0.35, 1.0, exp_decay(t - 0.35, 0.2))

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
    return master(soft_clip(x * 0.5, 1.5), fade_out=0.12, peak_db=FIRE_PEAK_DB)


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

VOICE = "awb"  # flite's male voice that stays clearest over the music
VOICE_STRETCH = 1.1  # a touch slower than flite's reading pace: deliberate
CALL_PEAK_DB = -5.5  # the calls' peak; leaves room for a hit, the fire and the music
CALL_SPEECH_DB = -16.0  # every call's speech level, so all sound equally loud
AIR_DB = -18.0  # the made-up overtones above the voice's 8 kHz band edge

# What the announcer says; the words match what the screen shows.
CALLS = {
    "finalround": "Final round!",
    **{f"round{i}": f"Round {n}!" for i, n in enumerate(
        ["one", "two", "three", "four", "five", "six", "seven", "eight"], start=1)},
    "fight": "Fight!",
    "KO": "K. O.!",
    "doubleKO": "Double K. O.!",
    "timeup": "Time up!",
    "redwin": "Red win!",
    "bluewin": "Blue win!",
}

# sox chain: up to the game's rate, rumble off, a little chest, a lift where
# consonants live (presence) and gentle compression for a steady, forward
# voice. Nothing that smears: no pitch shift, drive or echo.
VOICE_FX = [
    "gain", "-8",  # room for the boosts: sox works in fixed point
    "rate", "-v", str(SR),
    "highpass", "90",
    "equalizer", "160", "1q", "+2",
    "equalizer", "3200", "1q", "+5",
    "equalizer", "5500", "1.5q", "+2",
    "compand", "0.003,0.15", "6:-60,-60,-30,-18,0,-8", "-2",
]

# A small hall: a few early reflections per side, then a short soft tail,
# all well below the dry voice so the words stay in front.
ROOM_TAPS_MS = {0: (11.0, 23.0, 37.0, 53.0), 1: (13.5, 27.0, 41.0, 59.0)}
ROOM_TAP_DB = -19.0
ROOM_TAIL_S = 0.35
ROOM_TAIL_DB = -24.0


def run(cmd):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def air(x):
    """Faint overtones above 8 kHz, made from the voice's own 2.5-7 kHz band:
    the synthetic voice stops at 8 kHz and sounds dull next to the music."""
    band = bandpass(x, 2500, 7000)
    band = band / max(np.max(np.abs(band)), 1e-9)
    return highpass(np.tanh(3.0 * band), 8000, order=4) * db(AIR_DB)


def room(x):
    """Mono voice in, stereo voice in a small room out."""
    rng = np.random.default_rng(4)
    n = len(x) + int(ROOM_TAIL_S * SR)
    t = np.arange(int(ROOM_TAIL_S * SR)) / SR
    out = np.zeros((n, 2))
    for ch, taps in ROOM_TAPS_MS.items():
        y = np.zeros(n)
        y[: len(x)] = x
        for i, ms in enumerate(taps):
            place(y, x * db(ROOM_TAP_DB - 2.0 * i) * (-1) ** i, int(ms * SR / 1000))
        # the tail: decaying noise, dark, convolved with the voice
        tail = rng.standard_normal(len(t)) * np.exp(-t / (ROOM_TAIL_S / 6.9))
        tail = lowpass(tail, 3500) * np.minimum(1.0, t / 0.02)
        tail *= db(ROOM_TAIL_DB) / np.sqrt(np.sum(tail**2))
        y += fft_filter_conv(x, tail, n)
        out[:, ch] = y
    return out


def fft_filter_conv(x, h, n):
    """x convolved with h, cut to n samples."""
    size = 1 << (len(x) + len(h)).bit_length()
    return np.fft.irfft(np.fft.rfft(x, size) * np.fft.rfft(h, size), size)[:n]


def speech_level_db(x):
    """RMS level of the part of a call that is speaking: the 10 ms frames
    within 20 dB of the loudest one (pauses and tails do not count)."""
    frames = as_frames(x)
    n = len(frames) // 441 * 441
    ms = np.mean(frames[:n].reshape(-1, 441, frames.shape[1]) ** 2, axis=(1, 2))
    return 10.0 * np.log10(np.mean(ms[ms > ms.max() * 0.01]))


def announcer(text, tmp):
    spoken = tmp / "voice.wav"
    run(["flite", "-voice", VOICE, "--setf", f"duration_stretch={VOICE_STRETCH}",
         "-t", text, "-o", str(spoken)])
    # float output: no dither, so every run writes the same bytes
    raw = subprocess.run(
        ["sox", str(spoken), "-t", "raw", "-e", "floating-point", "-b", "32", "-"] + VOICE_FX,
        check=True,
        stdout=subprocess.PIPE,
    ).stdout
    x = np.frombuffer(raw, dtype="<f4").astype(np.float64)
    x = x / np.max(np.abs(x))
    x = room(x + air(x))
    # the same loudness for every call; the limiter takes the few peaks above
    x = limit(x * db(CALL_SPEECH_DB - speech_level_db(x)), ceiling=db(CALL_PEAK_DB))
    # a voice's first breath of noise is cut: the call starts on its word
    return master(x, fade_out=0.1, tail_db=-50.0, peak_db=CALL_PEAK_DB, start_db=-38.0)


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
    for tool in ("flite", "sox"):
        if shutil.which(tool) is None:
            sys.exit(f"make_sounds: {tool} is not on PATH")
    OUT_DIR.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        for name, text in CALLS.items():
            save(name, announcer(text, Path(tmp)))
    for name, make in EFFECTS.items():
        save(name, make())


if __name__ == "__main__":
    main()

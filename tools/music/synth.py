"""A small numpy synthesiser for the game's music: oscillators, envelopes,
filters, instruments, drums, effects, a sequencer and the master chain.

make_music.py holds the songs (note data) and drives this module.
Everything is deterministic: noise comes from seeded generators.
"""

import numpy as np

SR = 44100


# --------------------------------------------------------------------------
# Pitch and chords

NOTE_PC = {"c": 0, "d": 2, "e": 4, "f": 5, "g": 7, "a": 9, "b": 11}


def midi(name):
    """'c4' -> 60, 'f#3' -> 54, 'bb2' -> 46."""
    pc = NOTE_PC[name[0].lower()]
    i = 1
    while i < len(name) and name[i] in "#b":
        pc += 1 if name[i] == "#" else -1
        i += 1
    return pc + 12 * (int(name[i:]) + 1)


def hz(m):
    return 440.0 * 2.0 ** ((m - 69) / 12.0)


CHORD_SHAPES = {
    "": [0, 4, 7],
    "m": [0, 3, 7],
    "5": [0, 7],
    "7": [0, 4, 7, 10],
    "m7": [0, 3, 7, 10],
    "maj7": [0, 4, 7, 11],
    "6": [0, 4, 7, 9],
    "m6": [0, 3, 7, 9],
    "9": [0, 4, 7, 10, 14],
    "m9": [0, 3, 7, 10, 14],
    "maj9": [0, 4, 7, 11, 14],
    "add9": [0, 4, 7, 14],
    "sus2": [0, 2, 7],
    "sus4": [0, 5, 7],
    "7sus4": [0, 5, 7, 10],
    "13": [0, 4, 10, 14, 21],
    "dim": [0, 3, 6],
    "dim7": [0, 3, 6, 9],
    "7#9": [0, 4, 7, 10, 15],
}


class Chord:
    """A chord symbol such as 'F#m7' or 'Bbmaj7': its root and its intervals."""

    def __init__(self, symbol):
        self.symbol = symbol
        i = 1
        if i < len(symbol) and symbol[i] in "#b":
            i += 1
        self.root = midi(symbol[:i].lower() + "0") % 12
        self.shape = CHORD_SHAPES[symbol[i:]]

    def degree(self, token):
        """Semitones above the root for a bass/arp degree: 1 3 5 7 8, b7, #4 ..."""
        fixed = {"1": 0, "b2": 1, "2": 2, "b3": 3, "4": 5, "#4": 6, "b5": 6,
                 "5": 7, "#5": 8, "6": 9, "b7": 10, "8": 12, "b9": 13, "9": 14}
        if token == "3":
            return next((s for s in self.shape if s in (3, 4)), 4)
        if token == "7":
            return next((s for s in self.shape if s in (9, 10, 11)), 10)
        if token == "10":
            return 12 + self.degree("3")
        return fixed[token]

    def voicing(self, center, shape=None):
        """Notes of the chord stacked on its root (no semitone clusters at the
        bottom), in the octave that puts their middle nearest center."""
        shape = shape or self.shape
        mid = (min(shape) + max(shape)) / 2.0
        base = self.root + 12 * round((center - mid - self.root) / 12)
        return [base + s for s in shape]


# --------------------------------------------------------------------------
# Oscillators (frequencies may be arrays, for vibrato and pitch drops)


def _phase(freq, n, phase0):
    f = np.broadcast_to(np.asarray(freq, dtype=np.float64), (n,))
    return phase0 + np.cumsum(f) / SR, f / SR


def _blep(t, dt):
    y = np.zeros_like(t)
    m = t < dt
    x = t[m] / dt[m]
    y[m] = x + x - x * x - 1.0
    m = t > 1.0 - dt
    x = (t[m] - 1.0) / dt[m]
    y[m] = x * x + x + x + 1.0
    return y


def saw(freq, n, phase0=0.0):
    ph, dt = _phase(freq, n, phase0)
    t = ph % 1.0
    return 2.0 * t - 1.0 - _blep(t, dt)


def pulse(freq, n, duty=0.5, phase0=0.0):
    ph, dt = _phase(freq, n, phase0)
    t1 = ph % 1.0
    t2 = (ph + duty) % 1.0
    return (2.0 * t1 - _blep(t1, dt)) - (2.0 * t2 - _blep(t2, dt))


def tri(freq, n, phase0=0.0):
    ph, _ = _phase(freq, n, phase0)
    return 4.0 * np.abs((ph % 1.0) - 0.5) - 1.0


def sine(freq, n, phase0=0.0):
    ph, _ = _phase(freq, n, phase0)
    return np.sin(2.0 * np.pi * ph)


def vibrato(f, n, rate=5.5, depth=0.006, delay=0.15):
    t = np.arange(n) / SR
    fade = np.clip((t - delay) / 0.2, 0.0, 1.0)
    return f * (1.0 + depth * fade * np.sin(2.0 * np.pi * rate * t))


# --------------------------------------------------------------------------
# Envelopes


def adsr(n_gate, a, d, s, r):
    """Envelope for a note held n_gate samples; r seconds of release follow."""
    n_rel = int(r * SR)
    t = np.arange(n_gate + n_rel) / SR
    env = np.where(t < a, t / max(a, 1e-4), s + (1.0 - s) * np.exp(-(t - a) / max(d, 1e-4)))
    if n_rel:
        level = env[n_gate - 1] if n_gate > 0 else 0.0
        tr = np.arange(n_rel) / SR
        env[n_gate:] = level * np.exp(-tr / (r / 4.0)) * (1.0 - tr / r)
    return env


def decay(n, tau):
    return np.exp(-np.arange(n) / SR / tau)


# --------------------------------------------------------------------------
# Filters: zero-phase, applied in the frequency domain


def _resonant(f, fc, q):
    r = f / fc
    return 1.0 / np.sqrt((1.0 - r * r) ** 2 + (r / q) ** 2)


def fast_size(n):
    """Smallest 2^a * 3^b * 5^c >= n: FFT sizes that stay fast."""
    best = 1 << (n - 1).bit_length()
    p5 = 1
    while p5 < best:
        p35 = p5
        while p35 < best:
            size = p35
            while size < n:
                size *= 2
            best = min(best, size)
            p35 *= 3
        p5 *= 5
    return best


def spectral(x, gain_of_freq, pad=4096):
    """Filters x (mono or frames) by a real gain curve over frequency."""
    n = len(x)
    size = fast_size(n + pad)
    spec = np.fft.rfft(x, size, axis=0)
    g = gain_of_freq(np.fft.rfftfreq(size, 1.0 / SR))
    if spec.ndim == 2:
        g = g[:, None]
    return np.fft.irfft(spec * g, size, axis=0)[:n]


def lowpass(x, fc, q=0.707, poles=2):
    return spectral(x, lambda f: _resonant(f, fc, q) ** (poles // 2))


def highpass(x, fc, q=0.707, poles=2):
    return spectral(x, lambda f: _resonant(fc * fc / np.maximum(f, 1e-3), fc, q) ** (poles // 2))


def bandpass(x, lo, hi):
    return highpass(lowpass(x, hi), lo)


def filter_sweep(x, fc_dark, fc_bright, env, q=1.0):
    """A filter envelope: crossfades a bright and a dark copy by env (0..1)."""
    return lowpass(x, fc_dark, q) * (1.0 - env) + lowpass(x, fc_bright, q) * env


# --------------------------------------------------------------------------
# Instruments: f (Hz), n (gate in samples), v (velocity 0..1) -> samples


class Inst:
    """Base: keeps a seeded generator so detuned phases differ per note."""

    def __init__(self, seed=1, **kw):
        self.rng = np.random.default_rng(seed)
        self.__dict__.update(kw)

    def phases(self, k):
        return self.rng.random(k)


class ChipPulse(Inst):
    duty = 0.25
    vib = 0.006
    a, d, s, r = 0.003, 0.25, 0.7, 0.05

    def __call__(self, f, n, v):
        env = adsr(n, self.a, self.d, self.s, self.r)
        freq = vibrato(f, len(env), depth=self.vib)
        return pulse(freq, len(env), self.duty) * env * v


class ChipTri(Inst):
    r = 0.02

    def __call__(self, f, n, v):
        env = adsr(n, 0.002, 1.0, 1.0, self.r)
        # four-bit steps: the grainy triangle of old consoles
        wave = np.round(tri(f, len(env)) * 7.5) / 7.5
        return wave * env * v


class SawBass(Inst):
    """Two detuned saws and a sine sub with a plucky filter envelope."""
    dark, bright, tau = 250.0, 2200.0, 0.09
    a, d, s, r = 0.003, 0.3, 0.8, 0.06
    sub = 0.6
    q = 1.2

    def __call__(self, f, n, v):
        env = adsr(n, self.a, self.d, self.s, self.r)
        m = len(env)
        p = self.phases(2)
        x = saw(f * 1.004, m, p[0]) + saw(f * 0.996, m, p[1])
        x = filter_sweep(x, self.dark, self.bright * (0.6 + 0.4 * v), decay(m, self.tau), self.q)
        x = 0.5 * x + self.sub * sine(f, m)
        return x * env * v


class SlapBass(Inst):
    """Funk bass: bright snap on the attack, round body, a thump of the thumb."""

    def __call__(self, f, n, v):
        env = adsr(n, 0.002, 0.35, 0.55, 0.04)
        m = len(env)
        x = 0.6 * saw(f, m) + 0.4 * pulse(f, m, 0.3)
        x = filter_sweep(x, 420.0, 1800.0 + 2600.0 * v, decay(m, 0.05), 1.3)
        thump = lowpass(self.rng.standard_normal(m), 900.0) * decay(m, 0.006) * 0.5
        return (x + 0.7 * sine(f, m) + thump) * env * v


class FingerBass(Inst):
    """Soul bass: warm and round, fingers on flatwounds."""

    def __call__(self, f, n, v):
        env = adsr(n, 0.004, 0.5, 0.6, 0.05)
        m = len(env)
        x = 0.7 * tri(f, m) + 0.5 * sine(f, m) + 0.25 * lowpass(saw(f, m), 700.0)
        x = filter_sweep(x, 500.0, 1400.0, decay(m, 0.08))
        return x * env * v


class SuperSaw(Inst):
    """Wide detuned saw pad, each voice panned: returns stereo."""
    detune = (-16, -8, 0, 8, 16)
    cutoff = 2400.0
    a, d, s, r = 0.18, 0.6, 0.8, 0.5

    def __call__(self, f, n, v):
        env = adsr(n, self.a, self.d, self.s, self.r)
        m = len(env)
        out = np.zeros((m, 2))
        for k, c in enumerate(self.detune):
            pan = 0.5 + 0.45 * c / max(abs(d) for d in self.detune)
            x = saw(f * 2.0 ** (c / 1200.0), m, self.rng.random())
            out[:, 0] += x * np.sqrt(1.0 - pan)
            out[:, 1] += x * np.sqrt(pan)
        out = lowpass(out, self.cutoff, 0.8) / np.sqrt(len(self.detune))
        return out * (env * v)[:, None]


class SawLead(Inst):
    """Two saws a few cents apart, vibrato, soft top."""
    cutoff = 4200.0
    a, d, s, r = 0.01, 0.4, 0.8, 0.12

    def __call__(self, f, n, v):
        env = adsr(n, self.a, self.d, self.s, self.r)
        m = len(env)
        freq = vibrato(f, m, rate=5.2, depth=0.005, delay=0.2)
        x = saw(freq * 1.003, m, self.rng.random()) + saw(freq * 0.997, m, self.rng.random())
        x = x + 0.5 * pulse(freq * 0.5, m, 0.5)
        return lowpass(x, self.cutoff, 0.9) * env * v * 0.5


class Pluck(Inst):
    """Short bright pluck that closes fast: arps and house hooks."""
    dark, bright, tau, amp_tau = 600.0, 6000.0, 0.08, 0.3
    r = 0.08

    def __call__(self, f, n, v):
        m = n + int(self.r * SR)
        x = saw(f, m, self.rng.random()) + 0.6 * pulse(f * 1.002, m, 0.5, self.rng.random())
        x = filter_sweep(x, self.dark, self.bright, decay(m, self.tau), 1.5)
        env = decay(m, self.amp_tau) * adsr(n, 0.002, 1.0, 1.0, self.r)
        return x * env * v * 0.6


class Stab(Inst):
    """House chord stab: detuned saws and squares, quick decay."""
    cutoff = 2600.0
    tau = 0.16

    def __call__(self, f, n, v):
        m = n + int(0.06 * SR)
        p = self.phases(3)
        x = saw(f * 1.006, m, p[0]) + saw(f * 0.994, m, p[1]) + 0.7 * pulse(f, m, 0.5, p[2])
        x = lowpass(x, self.cutoff, 1.1)
        env = decay(m, self.tau) * adsr(n, 0.002, 1.0, 1.0, 0.06)
        return x * env * v * 0.4


class EPiano(Inst):
    """Two-operator FM electric piano: a bell-like tine over a warm body."""
    amp_tau = 1.4

    def __call__(self, f, n, v):
        m = n + int(0.25 * SR)
        t = np.arange(m) / SR
        index = (0.4 + 2.2 * v) * np.exp(-t / 0.35) + 0.25
        body = np.sin(2 * np.pi * f * t + index * np.sin(2 * np.pi * f * t))
        tine = 0.25 * v * np.sin(2 * np.pi * 14.0 * f * t) * np.exp(-t / 0.025)
        env = decay(m, self.amp_tau) * adsr(n, 0.002, 1.0, 1.0, 0.25)
        return (body + tine) * env * v


class Clav(Inst):
    """Funky clav: thin pulse, bright, very short."""

    def __call__(self, f, n, v):
        m = n + int(0.03 * SR)
        x = pulse(f, m, 0.18) + 0.4 * pulse(2 * f, m, 0.4)
        x = highpass(filter_sweep(x, 1200.0, 6500.0, decay(m, 0.05), 1.6), 250.0)
        env = decay(m, 0.22) * adsr(n, 0.001, 1.0, 1.0, 0.03)
        return x * env * v * 0.5


class Brass(Inst):
    """Synth brass: a scoop up into the note and a filter that swells."""

    def __call__(self, f, n, v):
        env = adsr(n, 0.02, 0.25, 0.8, 0.1)
        m = len(env)
        t = np.arange(m) / SR
        freq = f * 2.0 ** (-0.35 / 12.0 * np.exp(-t / 0.04))
        p = self.phases(3)
        x = sum(saw(freq * 2.0 ** (c / 1200.0), m, p[k]) for k, c in enumerate((-7, 0, 7)))
        swell = (1.0 - np.exp(-t / 0.05)) * (0.75 + 0.25 * np.exp(-t / 0.3))
        x = filter_sweep(x, 500.0, 3200.0 + 1800.0 * v, swell, 1.0)
        return x * env * v * 0.35


class Organ(Inst):
    """Drawbar organ with key click and a fading third-harmonic percussion."""
    bars = ((0.5, 0.7), (1.0, 1.0), (1.5, 0.5), (2.0, 0.7), (3.0, 0.25), (4.0, 0.35), (8.0, 0.12))

    def __call__(self, f, n, v):
        env = adsr(n, 0.006, 1.0, 1.0, 0.07)
        m = len(env)
        x = sum(lvl * sine(f * ratio, m) for ratio, lvl in self.bars if f * ratio < 12000)
        x = x + 0.6 * sine(3.0 * f, m) * decay(m, 0.18)
        click = highpass(self.rng.standard_normal(m), 2000.0) * decay(m, 0.002) * 0.15
        return np.tanh(0.8 * (x / 2.5 + click)) * env * v


class SoulLead(Inst):
    """A singing lead: triangle and sine with a touch of saw, late vibrato."""

    def __call__(self, f, n, v):
        env = adsr(n, 0.03, 0.4, 0.85, 0.15)
        m = len(env)
        t = np.arange(m) / SR
        scoop = f * 2.0 ** (-0.5 / 12.0 * np.exp(-t / 0.05))
        freq = vibrato(scoop, m, rate=5.0, depth=0.008, delay=0.25)
        x = tri(freq, m) + 0.4 * sine(2 * freq, m) + 0.25 * lowpass(saw(freq, m), 2500.0)
        return x * env * v * 0.7


# --------------------------------------------------------------------------
# Drums: one sample per kind, scaled by velocity at play time


def _metal(n, rng, freqs=(205.3, 304.4, 369.6, 522.7, 540.0, 800.0), mult=1.0):
    return sum(pulse(fr * mult, n, 0.5, rng.random()) for fr in freqs) / len(freqs)


def _stepped_noise(n, rng, rate=11000.0):
    """Sample-and-hold noise: the crunchy noise channel of old consoles."""
    hold = max(1, int(SR / rate))
    return np.repeat(rng.uniform(-1, 1, n // hold + 1), hold)[:n]


# How loud each drum sits in its kit, against a kick at 1.
DRUM_GAIN = {
    "kick": 1.0, "snare": 0.8, "clap": 0.7, "hat": 0.4, "crash": 0.35, "ride": 0.25,
    "tom": 0.75, "shaker": 0.25, "tamb": 0.4, "rim": 0.35,
}


def drum(kind, seed):
    x = make_drum(kind, seed)
    family = kind.split("_")[0]
    return x / np.max(np.abs(x)) * DRUM_GAIN[family]


def make_drum(kind, seed=7):
    rng = np.random.default_rng(seed)

    def t_of(sec):
        n = int(sec * SR)
        return n, np.arange(n) / SR

    def kick(f_end, f_start, p_tau, a_tau, length, click=0.3, drive=1.5):
        n, t = t_of(length)
        freq = f_end + (f_start - f_end) * np.exp(-t / p_tau)
        body = sine(freq, n) * np.exp(-t / a_tau)
        ck = highpass(rng.standard_normal(n), 1500.0) * np.exp(-t / 0.003) * click
        return np.tanh(drive * (body + ck)) / np.tanh(drive)

    def snare(tone, noise_lo, noise_hi, n_tau, t_tau, length, mix=0.7):
        n, t = t_of(length)
        body = sine(tone * (1 + 0.3 * np.exp(-t / 0.01)), n) + 0.5 * sine(tone * 1.78, n)
        body *= np.exp(-t / t_tau)
        nz = bandpass(rng.standard_normal(n), noise_lo, noise_hi)
        nz = nz / np.std(nz[: int(0.02 * SR)]) * 0.35 * np.exp(-t / n_tau)
        return (1 - mix) * body + mix * nz

    def hat(tau, length, lo=7000.0, chip=False):
        n, t = t_of(length)
        if chip:
            x = _stepped_noise(n, rng, 22050.0)
        else:
            x = 0.6 * _metal(n, rng, mult=1.0) + 0.4 * rng.standard_normal(n)
        x = highpass(x, lo, 0.8)
        return x / np.max(np.abs(x)) * np.exp(-t / tau)

    if kind == "kick_chip":
        x = kick(42, 240, 0.018, 0.07, 0.22, click=0.0, drive=2.0)
        return np.round(x * 7.5) / 7.5
    if kind == "kick_wave":
        return kick(44, 170, 0.045, 0.28, 0.7, click=0.25, drive=1.6)
    if kind == "kick_house":
        return kick(52, 190, 0.032, 0.17, 0.45, click=0.45, drive=1.8)
    if kind == "kick_funk":
        return kick(55, 180, 0.025, 0.13, 0.32, click=0.35, drive=1.5)
    if kind == "kick_soul":
        return lowpass(kick(58, 145, 0.03, 0.14, 0.32, click=0.15, drive=1.3), 3000.0)
    if kind == "snare_chip":
        n, t = t_of(0.2)
        nz = _stepped_noise(n, rng, 12000.0) * np.exp(-t / 0.07)
        tone = tri(220 * (0.7 + 0.3 * np.exp(-t / 0.02)), n) * np.exp(-t / 0.035)
        return 0.75 * nz + 0.5 * tone
    if kind == "snare_big":
        return snare(190, 900, 9000, 0.16, 0.06, 0.6, mix=0.75)
    if kind == "snare_funk":
        return snare(210, 1200, 10000, 0.1, 0.04, 0.35, mix=0.72)
    if kind == "snare_soul":
        return lowpass(snare(180, 800, 7000, 0.13, 0.05, 0.4, mix=0.7), 7500.0)
    if kind == "clap":
        n, t = t_of(0.4)
        env = np.zeros(n)
        for k, at in enumerate((0.0, 0.009, 0.019)):
            m = t >= at
            env[m] += np.exp(-(t[m] - at) / 0.005) * (0.8 if k < 2 else 1.0)
        env += 0.5 * np.exp(-t / 0.12) * (t >= 0.019)
        nz = bandpass(rng.standard_normal(n), 900.0, 6000.0)
        return nz / np.std(nz) * env * 0.35
    if kind == "hat_chip":
        return hat(0.025, 0.08, 6000.0, chip=True)
    if kind == "hat_closed":
        return hat(0.032, 0.12)
    if kind == "hat_open":
        return hat(0.25, 0.7)
    if kind == "ride":
        n, t = t_of(1.6)
        x = 0.7 * _metal(n, rng, (310.0, 457.0, 581.0, 829.0, 1013.0, 1411.0))
        x += 0.2 * rng.standard_normal(n)
        x = highpass(x, 3000.0)
        return x / np.max(np.abs(x)) * (0.6 * np.exp(-t / 0.5) + 0.4 * np.exp(-t / 0.04))
    if kind == "crash":
        n, t = t_of(2.2)
        x = 0.5 * _metal(n, rng, mult=1.7) + 0.7 * rng.standard_normal(n)
        x = highpass(x, 3500.0)
        return x / np.max(np.abs(x)) * np.exp(-t / 0.6) * np.minimum(1.0, t / 0.001)
    if kind == "crash_chip":
        n, t = t_of(0.9)
        return highpass(_stepped_noise(n, rng, 18000.0), 2500.0) * np.exp(-t / 0.25)
    if kind.startswith("tom"):
        f0 = {"tom_hi": 200.0, "tom_mid": 150.0, "tom_lo": 105.0}[kind]
        n, t = t_of(0.5)
        body = sine(f0 * (1 + 0.5 * np.exp(-t / 0.04)), n) * np.exp(-t / 0.2)
        return body + 0.15 * lowpass(rng.standard_normal(n), 3000.0) * np.exp(-t / 0.03)
    if kind == "shaker":
        n, t = t_of(0.09)
        x = bandpass(rng.standard_normal(n), 5000.0, 12000.0)
        return x / np.max(np.abs(x)) * np.minimum(1.0, t / 0.008) * np.exp(-t / 0.03)
    if kind == "tamb":
        n, t = t_of(0.3)
        x = 0.6 * _metal(n, rng, (2800.0, 3900.0, 5100.0, 6900.0)) + 0.4 * rng.standard_normal(n)
        x = highpass(x, 5000.0)
        return x / np.max(np.abs(x)) * np.exp(-t / 0.09)
    if kind == "rim":
        n, t = t_of(0.08)
        x = sine(1700.0, n) * np.exp(-t / 0.012) + 0.6 * sine(480.0, n) * np.exp(-t / 0.02)
        return x + 0.3 * highpass(rng.standard_normal(n), 3000.0) * np.exp(-t / 0.004)
    raise ValueError(kind)


# --------------------------------------------------------------------------
# Effects


def pan_gains(p):
    """p from -1 (left) to +1 (right), constant power."""
    a = (p + 1.0) * np.pi / 4.0
    return np.cos(a), np.sin(a)


def stereo_delay(x, d_samples, feedback=0.35, taps=6, tone=3500.0, pingpong=True):
    """Echoes of x (frames), each darker, bouncing left and right."""
    src = lowpass(x.mean(axis=1), tone)
    out = np.zeros((len(x) + taps * d_samples, 2))
    for k in range(1, taps + 1):
        g = feedback ** (k - 1)
        at = k * d_samples
        if pingpong:
            ch = (k + 1) % 2
            out[at : at + len(x), ch] += src * g
        else:
            out[at : at + len(x), :] += (src * g)[:, None]
    return out[: len(x)]


def reverb_ir(seconds, rt60, rng, predelay=0.015, damp=3500.0):
    """Stereo impulse response: decorrelated noise tails, the highs dying first."""
    n = int(seconds * SR)
    t = np.arange(n) / SR
    ir = np.zeros((n, 2))
    for ch in range(2):
        nz = rng.standard_normal(n)
        low = lowpass(nz, damp)
        high = nz - low
        ir[:, ch] = low * 10 ** (-3 * t / rt60) + 0.5 * high * 10 ** (-3 * t / (rt60 * 0.4))
    ir *= np.minimum(1.0, t / 0.01)[:, None]
    shift = int(predelay * SR)
    ir = np.concatenate([np.zeros((shift, 2)), ir[: n - shift]])
    return ir / np.sqrt(np.sum(ir**2) / 2)


def convolve(x, ir):
    size = fast_size(len(x) + len(ir) - 1)
    out = np.zeros((len(x), 2))
    for ch in range(2):
        X = np.fft.rfft(x[:, ch], size)
        H = np.fft.rfft(ir[:, ch], size)
        out[:, ch] = np.fft.irfft(X * H, size)[: len(x)]
    return out


# --------------------------------------------------------------------------
# Dynamics


def moving_average(x, width):
    """Centred running mean; width odd. Works along axis 0."""
    half = width // 2
    pad = np.concatenate([np.repeat(x[:1], half, axis=0), x, np.repeat(x[-1:], half, axis=0)])
    c = np.cumsum(pad, axis=0)
    c = np.concatenate([np.zeros_like(c[:1]), c])
    return (c[width:] - c[:-width]) / width


def sliding_min(x, width):
    """Minimum over a centred window of width samples (width odd)."""
    half = width // 2
    out = np.concatenate([np.full(half, x[0]), x, np.full(half, x[-1])])
    span = 1
    while span * 2 <= width:
        out[: len(out) - span] = np.minimum(out[: len(out) - span], out[span:])
        span *= 2
    rest = width - span
    out[: len(out) - rest] = np.minimum(out[: len(out) - rest], out[rest:])
    return out[: len(x)]


def compress(x, threshold_db, ratio, window=0.03, smooth=0.05):
    """RMS compressor with a smoothed gain: glue for the whole mix."""
    power = moving_average(np.mean(x**2, axis=1), int(window * SR) | 1)
    level_db = 10 * np.log10(np.maximum(power, 1e-12))
    gain_db = np.minimum(0.0, (threshold_db - level_db) * (1.0 - 1.0 / ratio))
    gain_db = moving_average(gain_db, int(smooth * SR) | 1)
    return x * (10 ** (gain_db / 20))[:, None]


def limit(x, ceiling, smooth=0.003):
    """Look-ahead limiter: the gain at each peak is at most what it needs."""
    level = np.max(np.abs(x), axis=1)
    need = np.minimum(1.0, ceiling / np.maximum(level, 1e-9))
    a = int(smooth * SR) | 1
    gain = moving_average(sliding_min(need, 2 * a + 1), a)
    return x * gain[:, None]


def circular(process, x, pad_seconds=1.0):
    """Runs process on a loop as if it had been playing forever."""
    p = int(pad_seconds * SR)
    y = process(np.concatenate([x[-p:], x, x[:p]]))
    return y[p : p + len(x)]


# --------------------------------------------------------------------------
# Sequencer


def tokens(text):
    """Splits a pattern on spaces; '|' marks bars for the reader only."""
    return [t for t in text.replace("|", " ").split() if t]


def chars(text):
    """Drum lines are one character per step; spaces and '|' are ignored."""
    return [c for c in text if c not in " |\n"]


HIT = {"x": 0.8, "X": 1.0, "o": 0.4, "O": 0.6}


class Part:
    """One instrument line of a song and how it sits in the mix."""

    def __init__(self, kind, inst=None, level=-20.0, pan=0.0, center=60, low=28,
                 gate=0.9, hold=2, reverb=0.0, delay=0.0, duck=0.0, shape=None,
                 spread=0.0, kit=None):
        self.kind = kind  # melody, bass, pad, stab, arp, drums
        self.inst = inst
        self.level = level  # RMS in dBFS while the part plays, before mastering
        self.pan = pan
        self.center = center  # voicing centre for chords and arps
        self.low = low  # lowest root for bass degrees
        self.gate = gate  # fraction of a note's length that is held
        self.hold = hold  # steps a stab or arp note lasts
        self.reverb = reverb
        self.delay = delay
        self.duck = duck  # sidechain depth against the kick
        self.shape = shape  # chord shape override (power chords)
        self.spread = spread  # pan spread of chord voices
        self.kit = kit or {}  # drum line name -> drum kind


class Song:
    """A loop: tempo, parts, and sections of (bars, {part: pattern}, chords).

    The loop is a whole number of bars long; drive_db is how hard the master
    is pushed into its limiter.
    """

    def __init__(self, name, bpm, parts, sections, swing=0.0, delay_steps=3,
                 reverb_time=1.8, reverb_gain_db=-10.0, seed=1, humanize=0.0,
                 drive_db=10.0):
        self.name = name
        self.bpm = bpm
        self.parts = parts
        self.sections = sections  # list of (bars, {part: pattern}, chords)
        self.swing = swing
        self.delay_steps = delay_steps
        self.reverb_time = reverb_time
        self.reverb_gain = 10 ** (reverb_gain_db / 20)
        self.seed = seed
        self.humanize = humanize
        self.drive_db = drive_db
        self.step = 60.0 / bpm / 4.0
        self.bars = sum(b for b, _, _ in sections)
        self.length = int(round(self.bars * 16 * self.step * SR))

    def at(self, step):
        """Sample index of a step, with swing on the off sixteenths."""
        t = step * self.step + (self.swing * self.step if step % 2 else 0.0)
        return int(round(t * SR))

    def span(self, step, steps):
        return max(1, self.at(step + steps) - self.at(step))

    def chord_timeline(self):
        chords = []
        for bars, _, prog in self.sections:
            seq = []
            for tok in tokens(prog):
                seq.append(seq[-1] if tok == "-" else Chord(tok))
            beats = [seq[i % len(seq)] for i in range(bars * 4)]
            for c in beats:
                chords.extend([c] * 4)
        return chords


def tile(seq, n):
    return [seq[i % len(seq)] for i in range(n)]


def note_runs(toks):
    """(start, length, token) for every note in a line of '.', '-' and notes."""
    runs = []
    for i, tok in enumerate(toks):
        if tok == "-":
            if runs and runs[-1][0] + runs[-1][1] == i:
                runs[-1][1] += 1
        elif tok != ".":
            runs.append([i, 1, tok])
    return runs


def render(song, tail_seconds=4.0, report=None):
    """Renders one loop of a song: stereo, wrapped so the end flows into the start."""
    rng = np.random.default_rng(song.seed)
    total = song.length + int(tail_seconds * SR)
    chords = song.chord_timeline()
    dry = {name: np.zeros((total, 2)) for name in song.parts}
    kick_times = []
    drum_cache = {}

    def put(name, x, at, v_pan=None):
        part = song.parts[name]
        at = max(0, at + (int(rng.normal(0, song.humanize) * SR) if song.humanize else 0))
        end = min(total, at + len(x))
        x = x[: end - at]
        if x.ndim == 1:
            gl, gr = pan_gains(part.pan if v_pan is None else v_pan)
            dry[name][at:end, 0] += x * gl
            dry[name][at:end, 1] += x * gr
        else:
            dry[name][at:end] += x

    step0 = 0
    for bars, pats, _ in song.sections:
        n_steps = bars * 16
        for name, pat in pats.items():
            part = song.parts[name]
            if part.kind == "drums":
                for line, text in pat.items():
                    kind = part.kit[line]
                    if kind not in drum_cache:
                        drum_cache[kind] = drum(kind, seed=len(drum_cache) + 3)
                    for i, c in enumerate(tile(chars(text), n_steps)):
                        if c in HIT:
                            s = step0 + i
                            v = HIT[c] * (1.0 + (rng.normal(0, 0.05) if song.humanize else 0.0))
                            put(name, drum_cache[kind] * v, song.at(s))
                            if line == "kick":
                                kick_times.append(song.at(s))
                continue
            if part.kind == "pad":
                # hold each chord until it changes
                s = 0
                while s < n_steps:
                    c = chords[step0 + s]
                    e = s
                    while e < n_steps and chords[step0 + e] is c:
                        e += 1
                    play_chord(song, put, name, part, c, step0 + s, e - s, 0.7)
                    s = e
                continue
            toks = tile(chars(pat) if part.kind == "stab" else tokens(pat), n_steps)
            if part.kind == "stab":
                for i, c in enumerate(toks):
                    if c in HIT:
                        s = step0 + i
                        play_chord(song, put, name, part, chords[s], s, part.hold, HIT[c])
                continue
            for start, length, tok in note_runs(toks):
                s = step0 + start
                chord = chords[s]
                if part.kind == "melody":
                    m = midi(tok)
                elif part.kind == "bass":
                    m = tok_note(tok, chord, part.low)
                elif part.kind == "arp":
                    tones = chord.voicing(part.center, part.shape)
                    k = int(tok) - 1
                    m = tones[k % len(tones)] + 12 * (k // len(tones))
                accent = 1.0 if start % 4 == 0 else 0.85
                n = int(song.span(s, length) * part.gate)
                put(name, part.inst(hz(m), n, accent), song.at(s))
        step0 += n_steps

    # sidechain: duck the parts that breathe with the kick
    pump = np.ones(total)
    for at in kick_times:
        n = min(total - at, int(0.3 * SR))
        t = np.arange(n) / SR
        shape = np.exp(-t / 0.09) * np.minimum(1.0, t / 0.004 + 0.3)
        pump[at : at + n] = np.minimum(pump[at : at + n], 1.0 - shape)

    mix = np.zeros((total, 2))
    rev_send = np.zeros((total, 2))
    dly_send = np.zeros((total, 2))
    for name, part in song.parts.items():
        x = dry[name] * (10 ** (part.level / 20) / active_rms(dry[name]))
        if part.duck:
            x = x * (1.0 - part.duck * (1.0 - pump))[:, None]
        mix += x
        rev_send += x * part.reverb
        dly_send += x * part.delay
        if report is not None:
            report[name] = x
    d = int(round(song.delay_steps * song.step * SR))
    echoes = stereo_delay(dly_send, d)
    mix += echoes
    rev_send += echoes * 0.5
    ir = reverb_ir(min(4.0, song.reverb_time * 1.5), song.reverb_time, rng)
    mix += convolve(rev_send, ir) * song.reverb_gain

    # wrap the tail into the start: the loop sounds as if it never began
    loop = mix[: song.length].copy()
    tail = mix[song.length :]
    loop[: len(tail)] += tail
    return loop


def active_rms(x, block=0.1):
    """RMS over the stretches where a part plays, so a part that rests in some
    sections is not pushed up for it."""
    n = int(block * SR)
    k = len(x) // n
    power = np.mean(x[: k * n].reshape(k, n, -1) ** 2, axis=(1, 2))
    live = power > np.max(power) * 1e-4
    return np.sqrt(np.mean(power[live])) if live.any() else 1.0


def tok_note(tok, chord, low):
    """A bass degree of chord, its root placed in the octave above low."""
    root = low + (chord.root - low) % 12
    return root + chord.degree(tok)


def play_chord(song, put, name, part, chord, step, steps, v):
    notes = chord.voicing(part.center, part.shape)
    n = int(song.span(step, steps) * part.gate)
    for k, m in enumerate(notes):
        p = part.pan
        if len(notes) > 1:  # spread the voices evenly across the part's width
            p += part.spread * (2 * k / (len(notes) - 1) - 1)
        put(name, part.inst(hz(m), n, v) / np.sqrt(len(notes)), song.at(step), p)


# --------------------------------------------------------------------------
# Master


def master(loop, drive_db, ceiling_db=-2.0):
    """Loud, glued and limited, all circularly so the loop stays seamless.

    The ceiling leaves room for the overshoot that MP3 coding adds.
    """
    x = circular(lambda y: highpass(y, 28.0), loop)  # rumble nobody hears eats headroom
    x = x / np.sqrt(np.mean(x**2)) * 10 ** (-18 / 20)  # common starting level
    x = circular(lambda y: compress(y, -20.0, 2.5), x)
    x = x * 10 ** (drive_db / 20)
    x = np.tanh(x * 0.9) / 0.9  # gentle saturation rounds what the limiter would squash
    # the encoder drops the top octave anyway; dropping it first keeps the
    # limited peaks from growing back when it does
    x = circular(lambda y: lowpass(y, 15500.0, poles=4), x)
    ceiling = 10 ** (ceiling_db / 20)
    x = circular(lambda y: limit(y, ceiling), x)
    return x * (ceiling / np.max(np.abs(x)))


def fade_edges(x, ms=4.0):
    """Fades the very edges to silence, for a player that does not trim the
    MP3 padding: the track then meets silence at the loop point, not a jump."""
    n = int(ms / 1000 * SR)
    ramp = 0.5 - 0.5 * np.cos(np.linspace(0, np.pi, n))
    x = x.copy()
    x[:n] *= ramp[:, None]
    x[-n:] *= ramp[::-1, None]
    return x

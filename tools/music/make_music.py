#!/usr/bin/python3
"""Makes the game's five music loops: assets/sound/bgm/*.mp3.

Each song below is note data: chords, a bass line in chord degrees, melodies
in note names, drum lines in steps. synth.py renders it in numpy (stereo,
44.1 kHz), masters it loud (the game plays music far below the effects) and
wraps its tail into its start so the loop joins cleanly; lame encodes it.

Run with no arguments: /usr/bin/python3 tools/music/make_music.py [name ...]
Needs lame on PATH. Output is the same on every run.

Pattern notation, one token per sixteenth note, '|' between bars:
  melody  note names (e5, f#4, bb3); '-' holds the note, '.' is a rest
  bass    degrees of the current chord (1 3 5 7 8 b7 #4 ...)
  arp     chord tones counted from the bottom of the voicing (1 2 3 ...)
  stab, drums  one character per step: X accent, x hit, o ghost, . nothing
  chords  one symbol per beat, '-' keeps the chord
A pattern repeats to fill its section.
"""

import shutil
import subprocess
import sys
import tempfile
import wave
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parent))
import synth  # noqa: E402
from synth import (  # noqa: E402
    Brass, ChipPulse, ChipTri, Clav, EPiano, FingerBass, Organ, Part, Pluck,
    SawBass, SawLead, SlapBass, Song, SoulLead, Stab, SuperSaw,
)

ROOT = Path(__file__).resolve().parents[2]
OUT_DIR = ROOT / "assets" / "sound" / "bgm"
BITRATE = "128"
TARGET_PEAK_DB = -0.4  # decoded, after the encoder's overshoot


def bars_of(n, *hits):
    """A drum line n bars long, silent but for hits at (bar, step)."""
    line = ["."] * (16 * n)
    for bar, step in hits:
        line[16 * bar + step] = "x"
    return "".join(line)


def fill_in(n, last_bar):
    """A drum line n bars long that plays last_bar only in its last bar."""
    return "." * (16 * (n - 1)) + last_bar


# --------------------------------------------------------------------------
# 0: colored - driving chiptune rock, E minor, 152 bpm

def colored():
    prog_a = "Em - - - | C - - - | D - - - | B - - -"
    prog_b = "C - - - | D - - - | Em - - - | Em - - - | C - - - | D - - - | B - - - | B - - -"
    prog_c = "Am - - - | Em - - - | Am - - - | B - - - | Am - - - | Em - - - | C - - - | B - - -"

    lead_a = """
        e5 - - - b4 - e5 - g5 - - - f#5 - e5 - | g5 - - - e5 - c5 - e5 - g5 - c6 - b5 - |
        a5 - - - f#5 - d5 - a5 - - - b5 - a5 - | f#5 - - - - - d#5 - b4 - - - d#5 - f#5 - |
        e5 - - - b4 - e5 - g5 - - - a5 - b5 - | c6 - - - b5 - g5 - e5 - g5 - c6 - d6 - |
        d6 - - - c6 - b5 - a5 - f#5 - d5 - a5 - | b5 - - - a5 - f#5 - d#5 - - - b4 - - -"""
    lead_b = """
        e5 - g5 - c6 - - - b5 - - - g5 - - - | f#5 - a5 - d6 - - - c6 - b5 - a5 - - - |
        b5 - - - - - - - g5 - a5 - b5 - e6 - | d6 - - - b5 - - - g5 - - - e5 - - - |
        e5 - g5 - c6 - - - e6 - - - d6 - c6 - | d6 - - - a5 - - - f#5 - a5 - d6 - - - |
        d#6 - - - - - - - b5 - - - f#5 - - - | d#5 - f#5 - b5 - d#6 - f#6 - - - - - - -"""
    lead_c = """
        a5 - - - - - - - c6 - - - b5 - - - | g5 - - - - - - - - - - - e5 - - - |
        a5 - - - - - - - c6 - - - e6 - - - | d#6 - - - - - - - - - - - b5 - - - |
        c6 - - - - - - - b5 - - - a5 - - - | b5 - - - - - - - g5 - - - e5 - - - |
        e5 - - - g5 - - - c6 - - - e6 - - - | d#6 - - - - - - - f#6 - - - - - - -"""

    drive = "1 - 1 - 1 - 1 - 1 - 1 - 8 - 5 -"
    half = "1 - - - - - - - 1 - - - 5 - - -"
    arp = "1 2 3 4 1 2 3 4 1 2 3 4 1 2 3 4"
    arp_up = "1 2 3 4 5 6 5 4 3 2 1 2 3 4 5 6"
    chug = "x.x.x.x.x.x.x.x."
    main = {
        "kick": "x.......x.x..... " * 3 + "x.......x.x.x.x.",
        "snare": "....x.......x... " * 3 + "....x.......x.xx",
        "hat": "x.x.x.x.x.x.x.x. " * 3 + "x.x.x.x.x.x.....",
        "crash": bars_of(8, (0, 0)),
    }
    halftime = {
        "kick": "x.........x.....",
        "snare": "........x.......",
        "hat": "x...x...x...x...",
        "crash": bars_of(8, (0, 0), (4, 0)),
    }
    parts = {
        "lead": Part("melody", ChipPulse(seed=1, duty=0.25), level=-18, reverb=0.12, delay=0.1),
        "arp": Part("arp", ChipPulse(seed=2, duty=0.125, vib=0.0, d=0.05, s=0.35, r=0.02),
                    level=-25, pan=-0.35, center=66, delay=0.15),
        "chug": Part("stab", ChipPulse(seed=3, duty=0.5, vib=0.0, d=0.05, s=0.3, r=0.02),
                     level=-25, pan=0.35, center=45, hold=1, shape=[0, 7, 12]),
        "bass": Part("bass", ChipTri(seed=4), level=-19, low=28, gate=0.8),
        "drums": Part("drums", level=-17, reverb=0.05, kit={
            "kick": "kick_chip", "snare": "snare_chip", "hat": "hat_chip", "crash": "crash_chip"}),
    }
    a = {"lead": lead_a, "arp": arp, "chug": chug, "bass": drive, "drums": main}
    sections = [
        (8, a, prog_a),
        (8, dict(a, arp=arp_up), prog_a),
        (8, dict(a, lead=lead_b), prog_b),
        (8, {"lead": lead_c, "arp": arp_up, "bass": half, "drums": halftime}, prog_c),
        (8, dict(a, arp=arp_up), prog_a),
        (8, dict(a, lead=lead_b), prog_b),
    ]
    return Song("colored", 152, parts, sections, reverb_time=1.2, reverb_gain_db=-14, seed=10)


# --------------------------------------------------------------------------
# 1: 2038 - synthwave, F# minor, 100 bpm

def year_2038():
    prog_a = "F#m - - - | D - - - | A - - - | E - - -"
    prog_b = "D - - - | E - - - | F#m - - - | F#m - - - | D - - - | E - - - | C#m - - - | C# - - -"

    lead_a = """
        c#5 - - - - - - - - - a4 - b4 - c#5 - | d5 - - - - - - - c#5 - - - a4 - - - |
        e5 - - - - - - - - - c#5 - e5 - a5 - | g#5 - - - - - - - f#5 - - - e5 - - - |
        f#5 - - - - - - - e5 - - - c#5 - - - | d5 - - - - - - - f#5 - - - a5 - - - |
        a5 - - - g#5 - - - e5 - - - c#5 - e5 - | g#4 - - - - - - - b4 - - - e5 - - -"""
    lead_b = """
        f#5 - - - a5 - - - d6 - - - c#6 - - - | b5 - - - - - - - g#5 - - - e5 - - - |
        a5 - - - - - - - - - - - c#6 - - - | c#6 - - - b5 - - - a5 - - - f#5 - - - |
        f#5 - - - a5 - - - d6 - - - e6 - - - | e6 - - - d6 - - - b5 - - - g#5 - - - |
        g#5 - - - - - - - e5 - - - c#5 - - - | f5 - - - - - - - g#5 - - - c#6 - - -"""

    bass = "1 . 1 . 8 . 1 . 1 . 1 . 8 . 1 ."
    bass_busy = "1 . 1 1 8 . 1 1 1 . 1 1 8 . 1 1"
    arp = "1 2 3 4 5 4 3 2 1 2 3 4 5 4 3 2"
    beat = {"kick": "x.......x.......", "hat": "x.x.x.x.x.x.x.x.", "crash": bars_of(8, (0, 0))}
    beat_b = {"kick": "x.......x.x.....", "hat": "xoxoxoxoxoxoxoxo", "crash": bars_of(8, (0, 0))}
    fill = dict(beat, **{
        "tom_hi": fill_in(8, "........xx......"),
        "tom_mid": fill_in(8, "..........xx...."),
        "tom_lo": fill_in(8, "............xxxx"),
    })
    backbeat = "....x.......x..."
    parts = {
        "lead": Part("melody", SawLead(seed=1), level=-19, reverb=0.3, delay=0.22),
        "pad": Part("pad", SuperSaw(seed=2), level=-23, center=61, reverb=0.35, gate=1.0),
        "arp": Part("arp", Pluck(seed=3, amp_tau=0.18), level=-25, pan=0.25, center=69,
                    delay=0.35, reverb=0.2, gate=0.8),
        "bass": Part("bass", SawBass(seed=4), level=-19, low=30, gate=0.7),
        "drums": Part("drums", level=-18, reverb=0.06, kit={
            "kick": "kick_wave", "hat": "hat_closed", "crash": "crash",
            "tom_hi": "tom_hi", "tom_mid": "tom_mid", "tom_lo": "tom_lo"}),
        # the gated-reverb snare of the era: a big room behind every backbeat
        "snare": Part("drums", level=-22, reverb=0.9, kit={"snare": "snare_big"}),
    }
    base = {"pad": True, "arp": arp, "bass": bass, "drums": beat, "snare": {"snare": backbeat}}
    sections = [
        (8, base, prog_a),
        (8, dict(base, lead=lead_a), prog_a),
        (8, dict(base, lead=lead_b, bass=bass_busy, drums=beat_b), prog_b),
        (8, dict(base, lead=lead_a, drums=fill), prog_a),
    ]
    return Song("2038_gamesize", 100, parts, sections, delay_steps=3,
                reverb_time=2.4, reverb_gain_db=-9, seed=20)


# --------------------------------------------------------------------------
# 2: mints club mix - house, G minor, 124 bpm

def mints():
    prog = "Gm9 - - - | Cm9 - - - | Ebmaj7 - - - | D7sus4 - D7 -"

    hook = """
        d5 . bb4 . d5 . f5 - . . d5 . c5 . bb4 . | c5 . g4 . c5 . eb5 - . . d5 . c5 . g4 . |
        bb4 . g4 . bb4 . d5 - . . bb4 . d5 . f5 . | a5 . f#5 . d5 - - - c5 . a4 . f#4 - . ."""
    hook_hi = """
        d6 . bb5 . d6 . f6 - . . d6 . c6 . bb5 . | c6 . g5 . c6 . eb6 - . . d6 . c6 . g5 . |
        bb5 . g5 . bb5 . d6 - . . bb5 . d6 . f6 . | a6 . f#6 . d6 - - - c6 . a5 . f#5 - . ."""
    bass = ". . 1 - . . 1 . . . 1 - . 8 . 5"
    stab = "..x..x....x..x.."
    groove = {
        "kick": "x...x...x...x...",
        "hat": "oo.ooo.ooo.ooo.o",
        "ohat": "..x...x...x...x.",
        "rim": "......o.....o..o",
        "crash": bars_of(8, (0, 0)),
    }
    full = dict(groove, clap="....x.......x...", shaker="xoxoxoxoxoxoxoxo")
    breakdown = {
        "clap": "....x.......x... " * 7 + "x.x.x.x.xxxxXXXX",
        "hat": "..x...x...x...x.",
        "shaker": "xoxoxoxoxoxoxoxo",
        "crash": bars_of(8, (0, 0)),
    }
    parts = {
        "hook": Part("melody", Pluck(seed=1, dark=900.0, bright=7000.0, amp_tau=0.2), level=-21,
                     delay=0.3, reverb=0.2, duck=0.25),
        "stab": Part("stab", Stab(seed=2, cutoff=3400.0), level=-22, center=63, hold=2, duck=0.5,
                     reverb=0.15,
                     spread=0.35),
        "pad": Part("pad", SuperSaw(seed=3, cutoff=1500.0, a=0.3), level=-25, center=62,
                    duck=0.65, reverb=0.3, gate=1.0),
        "bass": Part("bass", SawBass(seed=4, dark=200.0, bright=1500.0, tau=0.06, sub=0.6, q=1.0),
                     level=-18, low=31, gate=0.75, duck=0.45),
        "drums": Part("drums", level=-16, reverb=0.05, kit={
            "kick": "kick_house", "clap": "clap", "hat": "hat_closed", "ohat": "hat_open",
            "rim": "rim", "shaker": "shaker", "crash": "crash"}),
    }
    base = {"stab": stab, "bass": bass, "drums": groove}
    sections = [
        (8, base, prog),
        (8, dict(base, hook=hook, drums=full), prog),
        (8, {"pad": True, "hook": hook, "stab": stab, "drums": breakdown}, prog),
        (8, dict(base, hook=hook_hi, pad=True, drums=full), prog),
        (8, dict(base, pad=True, drums=full), prog),
    ]
    return Song("mints_clubmix_gamesize", 124, parts, sections, delay_steps=3,
                reverb_time=1.6, reverb_gain_db=-12, seed=30)


# --------------------------------------------------------------------------
# 3: harvel yellow curves - funk, A mixolydian, 108 bpm

def yellow_curves():
    prog_a = "A9 - - - | A9 - - - | D9 - - - | D9 - - -"
    prog_b = "Dmaj7 - - - | C#m7 - - - | Bm7 - - - | E9 - - -"

    hook = """
        . . e5 . g5 . a5 - . . g5 . e5 . c5 c#5 | e5 - - - . . . . . . . . . . . . |
        . . f#5 . a5 . c6 - . . a5 . f#5 . e5 . | d5 - - - . . . . a4 . c5 . d5 . e5 ."""
    melody_b = """
        f#5 - - - e5 - - - c#5 - - - a4 - - - | g#4 - - - b4 - - - e5 - - - g#5 - - - |
        f#5 - - - d5 - - - b4 - - - a4 - - - | g#4 - - - b4 - - - d5 - - - f#5 - - - |
        f#5 - - - e5 - - - c#5 - - - e5 - - - | g#5 - - - b5 - - - e6 - - - d6 - c#6 - |
        b5 - - - a5 - - - f#5 - - - d5 - - - | e5 - - - g#5 - b5 - d6 - - - e6 - - -"""
    bass_a = """
        1 . . 1 . . 8 . 1 . . 5 . b7 8 . | 1 . . 1 . . 8 . . 1 3 4 #4 5 . . |
        1 . . 1 . . 8 . 1 . . 5 . b7 8 . | 1 . . 1 . . 8 . 5 . 6 . b7 . 8 ."""
    bass_b = "1 . . 1 . . 5 . 8 . . 5 . 3 . ."
    clav = "x.xx.x.x.xx.x..x"
    ep = "x.....x.........|..x.....x......."
    beat = {
        "kick": "x..x......x..x..",
        "snare": "....X..o.o..X..o",
        "hat": "xoxoxoxoxoxoxo.o",
        "ohat": "..............x.",
        "crash": bars_of(8, (0, 0)),
    }
    beat_busy = dict(beat, kick="x..x......x..x.x", hat="xxxxxxxxxxxxxx.x", ohat="......x.......x.")
    parts = {
        "brass": Part("melody", Brass(seed=1), level=-20, reverb=0.15, delay=0.06),
        "clav": Part("stab", Clav(seed=2), level=-23, pan=-0.35, center=64, hold=1,
                     spread=0.2),
        "ep": Part("stab", EPiano(seed=3), level=-23, pan=0.3, center=62, hold=6, reverb=0.2,
                   spread=0.25),
        "bass": Part("bass", SlapBass(seed=4), level=-18, low=33, gate=0.6),
        "drums": Part("drums", level=-17, reverb=0.06, kit={
            "kick": "kick_funk", "snare": "snare_funk", "hat": "hat_closed", "ohat": "hat_open",
            "crash": "crash"}),
    }
    groove = {"clav": clav, "ep": ep, "bass": bass_a, "drums": beat}
    sections = [
        (8, groove, prog_a),
        (8, dict(groove, brass=hook), prog_a),
        (8, dict(groove, brass=melody_b, bass=bass_b), prog_b),
        (8, dict(groove, brass=hook, drums=beat_busy), prog_a),
    ]
    return Song("harvel_yellow_curves_shortver", 108, parts, sections, swing=0.1,
                reverb_time=1.3, reverb_gain_db=-13, seed=40, humanize=0.002)


# --------------------------------------------------------------------------
# 4: super soul simulator - soul organ groove, Bb major, 96 bpm, shuffled

def super_soul():
    prog_a = "Bbmaj7 - - - | Gm7 - - - | Cm7 - - - | F7 - - -"
    prog_b = ("Ebmaj7 - - - | Dm7 - - - | Cm7 - - - | F7sus4 - - - | "
              "Ebmaj7 - - - | Edim7 - - - | Bb - - - | F7 - - -")
    prog_c = "Gm7 - - - | C7 - - - | Cm7 - - - | F7 - - -"

    lead_a = """
        d5 - - - f5 - - - a5 - - - g5 - f5 - | d5 - - - - - - - bb4 - c5 - d5 - - - |
        eb5 - - - g5 - - - bb5 - - - a5 - g5 - | f5 - - - - - - - . . c5 - d5 - eb5 - |
        d5 - - - f5 - - - a5 - - - c6 - bb5 - | g5 - - - - - - - f5 - d5 - bb4 - - - |
        c5 - - - eb5 - g5 - bb5 - - - a5 - g5 - | f5 - - - - - - - - - - - . . . ."""
    lead_b = """
        g5 - - - bb5 - - - d6 - - - c6 - bb5 - | a5 - - - - - - - f5 - - - d5 - - - |
        eb5 - - - g5 - - - bb5 - - - c6 - - - | bb5 - - - - - - - a5 - - - f5 - - - |
        g5 - - - bb5 - - - eb6 - - - d6 - c6 - | bb5 - - - - - - - g5 - - - e5 - - - |
        f5 - - - - - - - d5 - - - bb4 - - - | c5 - - - - - - - eb5 - - - a5 - - -"""
    lead_c = """
        bb5 - - - a5 - g5 - f5 - - - d5 - - - | e5 - - - g5 - bb5 - c6 - - - bb5 - - - |
        g5 - - - eb5 - - - c5 - - - bb4 - - - | a4 - - - c5 - - - eb5 - - - f5 - - -"""
    bass = "1 - - . . 1 5 . 8 - - . 5 . 3 ."
    bass_c = "1 - - . 5 . 8 . 1 - - . 3 . 5 ."
    comp = "..x...x...x...x."
    beat = {
        "kick": "x.....x.x.....x.",
        "snare": "....x..o....x..o",
        "hat": "x.x.x.x.x.x.x.x.",
        "tamb": "....x.......x...",
        "shaker": "oooooooooooooooo",
        "crash": bars_of(8, (0, 0)),
    }
    turnaround = dict(beat, crash=bars_of(4, (0, 0)),
                      snare="....x..o....x..o " * 3 + "....x..o..o.xoxx")
    parts = {
        "lead": Part("melody", SoulLead(seed=1), level=-19, reverb=0.25, delay=0.1),
        "organ": Part("pad", Organ(seed=2), level=-24, center=60, reverb=0.2, gate=1.0,
                      spread=0.4),
        "ep": Part("stab", EPiano(seed=3, amp_tau=0.8), level=-24, center=65, hold=2,
                   pan=0.25, spread=0.3, reverb=0.15),
        "bass": Part("bass", FingerBass(seed=4), level=-18, low=34, gate=0.85),
        "drums": Part("drums", level=-18, reverb=0.1, kit={
            "kick": "kick_soul", "snare": "snare_soul", "hat": "hat_closed", "tamb": "tamb",
            "shaker": "shaker", "crash": "crash"}),
    }
    base = {"organ": True, "ep": comp, "bass": bass, "drums": beat}
    sections = [
        (8, dict(base, lead=lead_a), prog_a),
        (8, dict(base, lead=lead_b), prog_b),
        (8, dict(base, lead=lead_a), prog_a),
        (4, dict(base, lead=lead_c, bass=bass_c, drums=turnaround), prog_c),
    ]
    return Song("supersoulsimulator_gamesize", 96, parts, sections, swing=0.28,
                reverb_time=1.5, reverb_gain_db=-12, seed=50, humanize=0.003)


SONGS = [colored, year_2038, mints, yellow_curves, super_soul]


# --------------------------------------------------------------------------


def write_wav(path, x):
    pcm = np.clip(np.round(x * 32767.0), -32767, 32767).astype("<i2")
    with wave.open(str(path), "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(synth.SR)
        w.writeframes(pcm.tobytes())


def encode(loop, wav, out):
    write_wav(wav, loop)
    subprocess.run(
        ["lame", "--silent", "--cbr", "-b", BITRATE, "-q", "2", "-m", "j", str(wav), str(out)],
        check=True,
    )


def decoded_peak_db(mp3, tmp):
    wav = tmp / "decoded.wav"
    subprocess.run(["lame", "--silent", "--decode", str(mp3), str(wav)], check=True)
    with wave.open(str(wav), "rb") as w:
        x = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2")
    return 20 * np.log10(max(1, np.max(np.abs(x.astype(np.int32)))) / 32768.0)


def build(song, tmp):
    dry = synth.render(song)
    wav = tmp / f"{song.name}.wav"
    out = OUT_DIR / f"{song.name}.mp3"
    ceiling = -1.0
    for _ in range(4):
        loop = synth.master(dry, song.drive_db, ceiling)
        # the loop point: last sample into first, against the track's big steps
        join = np.abs(loop[0] - loop[-1]).max()
        typical = np.percentile(np.abs(np.diff(loop, axis=0)).max(axis=1), 99.9)
        loop = synth.fade_edges(loop)
        encode(loop, wav, out)
        # MP3 coding overshoots the limited peaks a little; pull the ceiling
        # down until the decoded track stays clear of full scale
        peak = decoded_peak_db(out, tmp)
        if peak <= TARGET_PEAK_DB:
            break
        ceiling -= peak - TARGET_PEAK_DB + 0.1
    rms = 20 * np.log10(np.sqrt(np.mean(loop**2)))
    print(f"{out.name}: {len(loop) / synth.SR:.2f} s, {song.bars} bars at {song.bpm} bpm, "
          f"rms {rms:.1f} dBFS, decoded peak {peak:.2f} dBFS, "
          f"loop join step {join:.4f} (typical {typical:.4f}), {out.stat().st_size / 1e6:.2f} MB")


def main():
    if shutil.which("lame") is None:
        sys.exit("make_music: lame is not on PATH")
    wanted = set(sys.argv[1:])
    OUT_DIR.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        for make in SONGS:
            song = make()
            if not wanted or song.name in wanted:
                build(song, Path(tmp))


if __name__ == "__main__":
    main()

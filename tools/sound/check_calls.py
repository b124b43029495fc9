#!/usr/bin/python3
"""Checks that a listener understands the announcer: every call is decoded by
an off-the-shelf English speech recogniser and must come out as its own words.

    /usr/bin/python3 tools/sound/check_calls.py [--music] [SE_DIR]

Each call is turned into 16 kHz mono 16-bit PCM (sox; lame decodes the music) and decoded by
pocketsphinx_continuous (Debian's pocketsphinx with pocketsphinx-en-us)
against a grammar of just the fifteen phrases, so the recogniser has to tell
the calls apart, which is what a player does. It prints what it heard for
each call and exits non-zero unless every call comes out right.

With --music each call is also decoded over every music track at the game's
levels (the call at full volume, the music at 21/128), starting at three
places in each track: a count of how often the call still comes out right.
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

PHRASES = {
    "round1": "round one", "round2": "round two", "round3": "round three",
    "round4": "round four", "round5": "round five", "round6": "round six",
    "round7": "round seven", "round8": "round eight", "finalround": "final round",
    "fight": "fight", "KO": "k o", "doubleKO": "double k o", "timeup": "time up",
    "redwin": "red win", "bluewin": "blue win",
}
TRACKS = ["colored", "2038_gamesize", "mints_clubmix_gamesize",
          "harvel_yellow_curves_shortver", "supersoulsimulator_gamesize"]
MUSIC_GAIN = 21 / 128  # the music's mixer volume against the calls' 128
MUSIC_STARTS = (10.0, 31.0, 52.0)  # seconds into a track
MUSIC_LEAD = 0.4  # seconds of music before the call starts
RATE = 16000


def grammar(path):
    words = " | ".join(PHRASES.values())
    path.write_text(f"#JSGF V1.0;\ngrammar calls;\npublic <call> = {words};\n")


def decode(wav, gram):
    out = subprocess.run(
        ["pocketsphinx_continuous", "-infile", str(wav), "-jsgf", str(gram), "-logfn", "/dev/null"],
        check=True, capture_output=True, text=True,
    ).stdout
    return " ".join(out.split())


def to_16k(src, dst):
    subprocess.run(["sox", str(src), "-r", str(RATE), "-c", "1", "-b", "16", str(dst)],
                   check=True, capture_output=True)


def read(path):
    with wave.open(str(path), "rb") as w:
        return np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64)


def write(path, x):
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(np.clip(np.round(x), -32768, 32767).astype("<i2").tobytes())


def over_music(call, tracks, tmp, gram):
    """How many of the mixes of the call over the music come out right."""
    heard = []
    for music in tracks:
        for start in MUSIC_STARTS:
            a = int((start - MUSIC_LEAD) * RATE)
            bed = MUSIC_GAIN * music[a:a + len(call) + int((MUSIC_LEAD + 0.3) * RATE)].copy()
            lead = int(MUSIC_LEAD * RATE)
            bed[lead:lead + len(call)] += call
            write(tmp / "mix.wav", bed)
            heard.append(decode(tmp / "mix.wav", gram))
    return heard


def main():
    args = [a for a in sys.argv[1:] if a != "--music"]
    with_music = len(args) < len(sys.argv) - 1
    se_dir = Path(args[0]) if args else SE_DIR
    with tempfile.TemporaryDirectory() as tmp_name:
        tmp = Path(tmp_name)
        gram = tmp / "calls.gram"
        grammar(gram)
        tracks = []
        if with_music:
            for name in TRACKS:
                subprocess.run(["lame", "--silent", "--decode", str(BGM_DIR / f"{name}.mp3"),
                                str(tmp / "decoded.wav")], check=True, capture_output=True)
                to_16k(tmp / "decoded.wav", tmp / "track.wav")
                tracks.append(read(tmp / "track.wav"))
        wrong = []
        print(f"{'call':11} {'said':13} {'heard':15}" + ("  over the music" if with_music else ""))
        for name, words in PHRASES.items():
            to_16k(se_dir / f"{name}.wav", tmp / "call.wav")
            heard = decode(tmp / "call.wav", gram)
            mark = "" if heard == words else "  WRONG"
            line = f"{name:11} {words:13} {heard or '(nothing)':15}{mark:7}"
            if heard != words:
                wrong.append(name)
            if with_music:
                mixes = over_music(read(tmp / "call.wav"), tracks, tmp, gram)
                right = sum(h == words for h in mixes)
                misses = sorted({h or "(nothing)" for h in mixes if h != words})
                line += f"  {right}/{len(mixes)}" + (f"  else: {', '.join(misses)}" if misses else "")
            print(line)
    if wrong:
        print(f"\n{len(wrong)} of {len(PHRASES)} calls misheard: {', '.join(wrong)}")
        sys.exit(1)
    print(f"\nall {len(PHRASES)} calls heard as their own words")


if __name__ == "__main__":
    main()

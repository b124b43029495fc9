#!/usr/bin/env bash
# Makes the small binary inputs of the tests that the tests cannot write
# themselves: a mono MP3 (half a second of 440 Hz at 22.05 kHz, 32 kbit/s).
# Needs sox and lame.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sox -n -r 22050 -c 1 -b 16 "$tmp/tone.wav" synth 0.5 sine 440 vol 0.5
lame --quiet -m m -b 32 --resample 22.05 "$tmp/tone.wav" mono_tone.mp3

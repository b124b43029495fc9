#!/usr/bin/env bash
# Rebuilds every asset of the game from the sources in tools/ (sprites, font,
# sound effects, music) into assets/, then checks the sounds: the announcer
# must be understood by a speech recogniser and the mix must not clip.
# Needs the asset makers' Debian packages.
set -euo pipefail
cd "$(dirname "$0")/.."
pkgs=(python3 python3-numpy python3-pil python3-fontforge python3-fonttools flite sox lame
  pocketsphinx pocketsphinx-en-us)
tools/install_packages.sh "${pkgs[@]}"
/usr/bin/python3 tools/sprites/make_sprites.py
/usr/bin/python3 tools/font/make_font.py
/usr/bin/python3 tools/sound/make_sounds.py
/usr/bin/python3 tools/music/make_music.py
/usr/bin/python3 tools/sound/check_calls.py
/usr/bin/python3 tools/sound/check_headroom.py

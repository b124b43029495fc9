#!/usr/bin/env bash
# One step from a fresh Debian 12 to a running game or a passing test run:
# installs the Debian packages that are missing, builds, then plays or tests.
#   ./setup.sh play    build and start the game
#   ./setup.sh test    build and run every test (unit, replay and end-to-end),
#                      then again built with the sanitizers
set -euo pipefail
cd "$(dirname "$0")"
mode=${1:-play}

# fonts-ipafont-gothic: the kit's message boxes draw their Japanese text with it.
build_packages=(g++ cmake make pkg-config libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev
  libsdl2-ttf-dev fonts-dejavu-core fonts-ipafont-gothic)
test_packages=(libgtest-dev xvfb xauth xdotool x11-utils imagemagick sox python3 python3-pil
  python3-xlib procps openbox)

wanted=("${build_packages[@]}")
[ "$mode" = test ] && wanted+=("${test_packages[@]}")
tools/install_packages.sh "${wanted[@]}"

jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo ${TALVO_CMAKE_FLAGS:-}
cmake --build build -j"$jobs"

case "$mode" in
  play)
    cd assets
    exec ../build/talvo-brawl-arena
    ;;
  test)
    ctest --test-dir build --output-on-failure -j"$jobs"
    # The same tests again built with AddressSanitizer and UBSan (all but the
    # end-to-end runs), then a long random replay and a minute of the real
    # program played: any report fails the run.
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTALVO_SANITIZE=ON ${TALVO_CMAKE_FLAGS:-}
    cmake --build build-asan -j"$jobs"
    export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    ctest --test-dir build-asan --output-on-failure -j"$jobs" -LE e2e
    tests/robustness/random_replay.sh build-asan/tests/talvo-replay assets 12000 1
    # The real program built with the sanitizers: a minute of random keys under Xvfb.
    timeout -k 5 600 bash tests/e2e/asan_play.sh build-asan/talvo-brawl-arena assets build-asan/e2e-out
    ;;
  *)
    echo "usage: ./setup.sh play|test" >&2
    exit 2
    ;;
esac

#!/usr/bin/env bash
# Builds the kit's loader fuzz targets with clang and runs each for SECONDS
# (default 60), starting from the game's own files as seeds. Installs the
# Debian packages that are missing, as setup.sh does.
#   tests/fuzz/run.sh [SECONDS]
# The build folder is build-fuzz in the project (or $TALVO_FUZZ_BUILD); the
# corpus grows in <build>/corpus/<target>/, and an input that crashes a
# target is kept in <build>/crashes/<target>/.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
build=${TALVO_FUZZ_BUILD:-build-fuzz}

packages=(clang libclang-rt-14-dev cmake make pkg-config libsdl2-dev libsdl2-image-dev
  libsdl2-mixer-dev libsdl2-ttf-dev libgtest-dev fonts-dejavu-core)
tools/install_packages.sh "${packages[@]}"

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVO_FUZZ=ON
cmake --build "$build" -j"$(nproc)" --target talvo-fuzz-image talvo-fuzz-sound talvo-fuzz-font

# Seeds: the game's images, its short effects, a mono MP3 and its font.
seeds() {
  local name=$1
  shift
  mkdir -p "$build/corpus/$name"
  cp "$@" "$build/corpus/$name/"
}
seeds image assets/image/1PTachi.png assets/image/1PFire0.png assets/image/2PKick0.png \
  assets/image/1PTaore2.png
seeds sound assets/sound/se/step.wav assets/sound/se/jaku_hit.wav tests/data/mono_tone.mp3
seeds font assets/font/FAMania/FAMania2.6.TTF

export SDL_AUDIODRIVER=dummy
# Leaks are looked for once, when a target ends: the kit keeps every handle
# it makes, so a check after each input would scan the whole heap each time.
# Whole stacks for every allocation, so that the suppressions of known
# library leaks can name the library function. An allocation too large to
# make gives null, as outside the sanitizers (libFuzzer still reports any
# single allocation over its 2 GB limit).
export ASAN_OPTIONS=fast_unwind_on_malloc=0:allocator_may_return_null=1
export LSAN_OPTIONS=suppressions=$PWD/tests/fuzz/lsan.supp:print_suppressions=0
failed=()
for name in image sound font; do
  mkdir -p "$build/crashes/$name"
  log="$build/fuzz-$name.log"
  echo "== talvo-fuzz-$name for $seconds s (log: $log)"
  if "$build/tests/fuzz/talvo-fuzz-$name" "$build/corpus/$name" -max_total_time="$seconds" \
    -detect_leaks=0 -print_final_stats=1 -artifact_prefix="$build/crashes/$name/" >"$log" 2>&1; then
    grep -E "^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|slowest_unit_time_sec|peak_rss_mb)|^Done" "$log" || true
  else
    failed+=("$name")
    grep -E -A30 "ERROR|runtime error|Test unit written" "$log" | head -80
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz targets that failed: ${failed[*]} (inputs in $build/crashes/)" >&2
  exit 1
fi
echo "all fuzz targets ran $seconds s each without a finding"

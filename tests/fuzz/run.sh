#!/usr/bin/env bash
# Builds the kit's loader fuzz targets with clang and runs them side by side
# for SECONDS each (default 60), starting from the seeds in tests/fuzz/seeds.
# Installs the Debian packages that are missing, as setup.sh does.
#   tests/fuzz/run.sh [SECONDS]
# The build folder is build-fuzz in the project (or $TALVO_FUZZ_BUILD); the
# corpus grows in <build>/corpus/<target>/. Whatever libFuzzer writes for an
# input (crash, leak, timeout, out of memory, slow unit) goes to
# <build>/findings/<target>/; a run moves the last run's findings to
# <build>/previous/. Any finding, or a target that fails, makes the run fail.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
build=${TALVO_FUZZ_BUILD:-build-fuzz}
targets=(image sound font)

packages=(clang libclang-rt-14-dev cmake make pkg-config libsdl2-dev libsdl2-image-dev
  libsdl2-mixer-dev libsdl2-ttf-dev libgtest-dev fonts-dejavu-core)
tools/install_packages.sh "${packages[@]}"

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVO_FUZZ=ON
cmake --build "$build" -j3 --target talvo-fuzz-image talvo-fuzz-sound talvo-fuzz-font

export SDL_AUDIODRIVER=dummy
# Leaks are looked for once, when a target ends: the kit keeps every handle
# it makes, so a check after each input would scan the whole heap each time.
# Whole stacks for every allocation, so that the suppressions of known
# library leaks can name the library function. An allocation too large to
# make gives null, as outside the sanitizers (libFuzzer still reports any
# single allocation over its limit).
export ASAN_OPTIONS=fast_unwind_on_malloc=0:allocator_may_return_null=1
export LSAN_OPTIONS=suppressions=$PWD/tests/fuzz/lsan.supp:print_suppressions=0

# Every load takes milliseconds: an input that takes 5 s is reported as a
# slow unit, one that takes 30 s stops the target, and so does one that
# needs more than 2 GB.
fuzz() {
  local name=$1 dir=$build/findings/$1
  local status=0
  "$build/tests/fuzz/talvo-fuzz-$name" "$build/corpus/$name" "tests/fuzz/seeds/$name" \
    -max_total_time="$seconds" -timeout=30 -report_slow_units=5 -rss_limit_mb=2048 \
    -detect_leaks=0 -print_final_stats=1 -artifact_prefix="$dir/" >"$build/fuzz-$name.log" 2>&1 ||
    status=$?
  echo "$status" >"$dir/.status"
}

for name in "${targets[@]}"; do
  dir=$build/findings/$name
  if [ -d "$dir" ]; then
    mkdir -p "$build/previous"
    rm -rf "$build/previous/$name"
    mv "$dir" "$build/previous/$name"
  fi
  mkdir -p "$dir" "$build/corpus/$name"
done
echo "== fuzzing ${targets[*]} for $seconds s each (logs: $build/fuzz-<target>.log)"
for name in "${targets[@]}"; do fuzz "$name" & done
wait

dirs=()
for name in "${targets[@]}"; do
  log=$build/fuzz-$name.log
  dirs+=("$build/findings/$name")
  took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log")
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  slowest=$(sed -n 's/^stat::slowest_unit_time_sec: *//p' "$log")
  peak=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log")
  echo "$name: ran ${took:-?} s, ${runs:-?} inputs, slowest ${slowest:-?} s, peak ${peak:-?} MB," \
    "corpus $(find "$build/corpus/$name" -type f | wc -l) files"
  grep -E -A30 "ERROR|runtime error|Test unit written|Slow unit" "$log" | head -60 || true
done
if ! tests/fuzz/verdict.sh "${dirs[@]}"; then
  echo "fuzzing found the above (inputs in $build/findings/)" >&2
  exit 1
fi
echo "fuzzing ran $seconds s per target with no finding"

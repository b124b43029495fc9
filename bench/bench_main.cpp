// talvo-bench: how long a match frame, a title frame and start-up take, and
// how much memory the whole run holds, on the test kit with the real back
// buffer and no pacing. Start it in the asset folder. It reports and exits 0.
//
//   talvo-bench [MATCH_FRAMES]
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "game/game.h"
#include "kit/kit.h"
#include "kit/testkit.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultMatchFrames = 60000;
constexpr int kTitleFrames = 20000;
constexpr int kStartupRuns = 5;

double millisBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Summary {
  double median = 0;
  double p99 = 0;
  double max = 0;
};

Summary summarise(std::vector<double> ms) {
  Summary s;
  if (ms.empty())
    return s;
  std::sort(ms.begin(), ms.end());
  const size_t n = ms.size();
  s.median = ms[n / 2];
  s.p99 = ms[std::min(n - 1, (n * 99 + 99) / 100 - 1)];
  s.max = ms.back();
  return s;
}

// Both players' eight keys pressed and let go at random, as two players
// hammering the keyboard: many steps, hits, specials and knock-outs.
class RandomKeys {
 public:
  explicit RandomKeys(unsigned seed) : rng_(seed) {}

  const std::vector<int>& next() {
    held_.clear();
    for (size_t i = 0; i < kCodes.size(); ++i) {
      const uint32_t roll = static_cast<uint32_t>(rng_() % 100);
      down_[i] = down_[i] ? roll >= 25 : roll < 12;
      if (down_[i])
        held_.push_back(kCodes[i]);
    }
    return held_;
  }

 private:
  static constexpr std::array<int, 8> kCodes = {KeyW,  KeyA,    KeyS,     KeyD,
                                                KeyUp, KeyLeft, KeyRight, KeyDown};
  std::mt19937 rng_;
  std::array<bool, 8> down_{};
  std::vector<int> held_;
};

// One frame of the game's loop with these keys down (never Escape).
void frameWith(const std::vector<int>& codesDown) {
  testkit::setKeysDown(codesDown);
  runFrame();
}

// W newly pressed on the title screen starts a match, as a player does.
void startMatchFromTitle() {
  frameWith({});
  frameWith({KeyW});
}

Clock::time_point firstFlipAt;

void noteFirstFlip(int frame) {
  if (frame == 0)
    firstFlipAt = Clock::now();
}

// The whole program from WinMain with the full asset set, up to its first
// flipped frame; the script then closes the window.
double startupMillis() {
  testkit::reset();
  testkit::setRecording(false);
  testkit::setScript({{}});
  testkit::onFlip(noteFirstFlip);
  const Clock::time_point start = Clock::now();
  firstFlipAt = start;
  WinMain(nullptr, nullptr, const_cast<char*>(""), 1);
  testkit::onFlip(nullptr);
  return millisBetween(start, firstFlipAt);
}

bool openKitWithAssets() {
  testkit::reset();
  testkit::setRecording(false);  // the real kit records nothing either
  testkit::setKeysDown({});
  kit::setScreenMode(kit::kScreenWidth, kit::kScreenHeight, 32, 60);
  kit::setWindowTitle("TALVO BRAWL ARENA");
  if (kit::init() != 0)
    return false;
  kit::setDrawTargetBackBuffer();
  loadAssets();
  std::memset(keyState, 0, sizeof keyState);
  std::memset(prevKeyState, 0, sizeof prevKeyState);
  return true;
}

void closeKit() {
  kit::removePrivateFont(fontPath);
  kit::end();
}

std::vector<double> titleFrames(int count) {
  std::vector<double> ms;
  ms.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    testkit::setKeysDown({});
    const Clock::time_point start = Clock::now();
    runFrame();
    ms.push_back(millisBetween(start, Clock::now()));
  }
  return ms;
}

struct MatchRun {
  std::vector<double> ms;
  int matches = 0;
  int rounds = 0;
};

MatchRun matchFrames(int count) {
  MatchRun run;
  run.ms.reserve(static_cast<size_t>(count));
  RandomKeys keys(20240611u);
  int32_t lastRound = 0;
  for (int i = 0; i < count; ++i) {
    if (scene == SceneTitle) {
      startMatchFromTitle();
      run.matches += 1;
      lastRound = 0;
    }
    testkit::setKeysDown(keys.next());
    const Clock::time_point start = Clock::now();
    runFrame();
    run.ms.push_back(millisBetween(start, Clock::now()));
    if (roundState.roundNumber != lastRound) {
      lastRound = roundState.roundNumber;
      run.rounds += 1;
    }
  }
  return run;
}

long peakRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A figure with its target and whether it meets it; no target, no verdict.
void printRow(const char* what, double figure, const char* unit, const char* target = "",
              bool ok = true) {
  const char* verdict = target[0] == '\0' ? "" : ok ? "ok" : "OVER";
  std::printf("  %-24s %10.3f %-3s  %-12s %s\n", what, figure, unit, target, verdict);
}

// The frame budget is 17 ms; a match frame has tighter targets of its own.
void printFrameRows(const char* sceneName, const Summary& s, bool targets) {
  char what[64];
  std::snprintf(what, sizeof what, "%s frame median", sceneName);
  printRow(what, s.median, "ms", targets ? "<= 0.25 ms" : "", s.median <= 0.25);
  std::snprintf(what, sizeof what, "%s frame p99", sceneName);
  printRow(what, s.p99, "ms", targets ? "<= 1 ms" : "", s.p99 <= 1.0);
  std::snprintf(what, sizeof what, "%s frame max", sceneName);
  printRow(what, s.max, "ms", "< 17 ms", s.max < 17.0);
}

}  // namespace

int main(int argc, char** argv) {
  const int matchCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultMatchFrames;

  std::vector<double> startups;
  for (int i = 0; i < kStartupRuns; ++i) startups.push_back(startupMillis());
  const double startup = summarise(startups).median;

  if (!openKitWithAssets()) {
    std::fprintf(stderr, "talvo-bench: the kit did not start\n");
    return 0;
  }
  if (spriteTable[0] == kit::kNoHandle || musicTable[0] == kit::kNoHandle) {
    std::fprintf(stderr, "talvo-bench: assets missing; start it in the asset folder\n");
  }
  const Summary title = summarise(titleFrames(kTitleFrames));
  const MatchRun match = matchFrames(matchCount);
  closeKit();
  const Summary play = summarise(match.ms);
  const double rssMb = static_cast<double>(peakRssKiB()) * 1024.0 / 1e6;

  std::printf("talvo-bench: test kit, real back buffer, no pacing\n");
  std::printf("  match frames: %d with seeded random keys (matches played: %d, rounds: %d)\n",
              matchCount, match.matches, match.rounds);
  std::printf("  title frames: %d; start-up: median of %d runs\n\n", kTitleFrames, kStartupRuns);
  std::printf("  %-24s %14s  %-12s\n", "measure", "figure", "target");
  printFrameRows("match", play, true);
  printFrameRows("title", title, false);
  printRow("start-up", startup, "ms", "<= 1000 ms", startup <= 1000.0);
  printRow("peak RSS", rssMb, "MB", "<= 150 MB", rssMb <= 150.0);
  return 0;
}

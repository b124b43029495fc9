// Long runs of the whole program on the test kit: hundreds of random matches
// through WinMain, title to match to title, with the rules checked in every
// frame; the frame count wrapping in the middle of a match; and replays that
// give the same trace every time.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/json_fields.h"
#include "tests/support/play_helpers.h"
#include "tests/support/run_helpers.h"

namespace {

using play::kKeys1;
using play::kKeys2;
using testkit::Call;
using testkit::Record;

constexpr uint32_t kTopCount = 4294967295u;

// --- driving WinMain from its flips ----------------------------------------------

// Runs the program with no script: after every flip a player looks at the
// game and says which keys are down in the next frame. Escape ends the run.
class DrivenRunTest : public FreshRunTest {
 protected:
  using Player = std::function<std::vector<int>(int frame)>;

  // The globals as a new process has them, so that runs compare.
  void SetUp() override {
    FreshRunTest::SetUp();
    roundState = RoundState{};
    player1 = Fighter{};
    player2 = Fighter{};
  }

  int drive(const Player& player) {
    testkit::setKeysDown({});
    return runWinMain([&player](int frame) { testkit::setKeysDown(player(frame)); });
  }

  static bool fontRemoved() {
    const std::vector<Record> removals = runs::allOf(Call::RemoveFont);
    return removals.size() == 1 && removals[0].handle != 0;
  }
};

// --- random matches ----------------------------------------------------------------

// 40 cases of 5 matches, each case in runs of at most 5 matches (the test
// kit keeps every call of a run). Every frame is drawn, so a match costs
// about two seconds of processor time; 25 matches a case make a thousand,
// for a soak run. The sanitizer build plays ten matches: there every frame
// costs several times as much.
#if defined(__SANITIZE_ADDRESS__)
constexpr uint32_t kCases = 10;
constexpr int kMatchesPerCase = 1;
#else
constexpr uint32_t kCases = 40;
constexpr int kMatchesPerCase = 5;
#endif
constexpr int kMatchesPerRun = 5;

// What the matches went through, so a case can tell it exercised the rules.
struct Totals {
  int rounds = 0, knockOuts = 0, doubleKnockOuts = 0, timeUps = 0, frames = 0;
};

// Plays random keys for both players (leaning towards each other, so that
// matches end) and checks every flipped frame against the rules; once the
// planned matches are over, presses Escape on the title.
class RandomMatches {
 public:
  RandomMatches(std::mt19937& rng, int matches, Totals& totals)
      : rng_(rng), planned_(matches), totals_(totals) {}

  int matchesEnded() const { return ended_; }

  std::vector<int> operator()(int frame) {
    check(frame);
    if (ended_ >= planned_ || ::testing::Test::HasFailure())
      return {KeyEscape};
    std::vector<int> keys;
    auto press = [&](double chance, int key) {
      if (std::bernoulli_distribution(chance)(rng_))
        keys.push_back(key);
    };
    press(0.3, kKeys1.right);
    press(0.05, kKeys1.left);
    press(0.2, kKeys1.punch);
    press(0.2, kKeys1.kick);
    press(0.3, kKeys2.left);
    press(0.05, kKeys2.right);
    press(0.2, kKeys2.punch);
    press(0.2, kKeys2.kick);
    return keys;
  }

 private:
  void check(int frame) {
    SCOPED_TRACE("frame " + std::to_string(frame) + " after " + std::to_string(ended_) +
                 " matches of this run");
    const Scene ran = frame == 0 ? SceneTitle : lastScene_;
    lastScene_ = scene;
    ++totals_.frames;
    ASSERT_EQ(frameCounter, static_cast<uint32_t>(frame));

    const std::vector<Record>& calls = testkit::frameRecords();
    const std::vector<Record> boxes = runs::only(calls, Call::Box);
    ASSERT_FALSE(boxes.empty());
    EXPECT_TRUE(boxes[0].x == 0 && boxes[0].y == 0 && boxes[0].a == 640 && boxes[0].b == 480 &&
                boxes[0].colour == kWhite && boxes[0].c == 1)
        << "every frame starts on a white screen";
    const std::vector<Record> plays = runs::only(calls, Call::PlaySound);
    const std::vector<Record> stops = runs::only(calls, Call::StopSound);

    if (ran == SceneTitle) {
      checkTitle(calls, plays, stops);
    } else {
      checkMatch(plays, stops);
    }
  }

  void checkTitle(const std::vector<Record>& calls, const std::vector<Record>& plays,
                  const std::vector<Record>& stops) {
    EXPECT_TRUE(runs::only(calls, Call::Graphic).empty());
    const size_t lines = (frameCounter / 30) % 3 != 0 ? 3 : 0;
    EXPECT_EQ(runs::only(calls, Call::Text).size(), lines);
    EXPECT_TRUE(stops.empty());
    if (scene != SceneMatch) {
      EXPECT_TRUE(plays.empty());
      return;
    }
    // The match starts: one newly pressed W or S, one track, looping.
    EXPECT_TRUE(keyEdge(KeyW) == 1 || keyEdge(KeyS) == 1);
    ASSERT_EQ(plays.size(), 1u);
    track_ = musicTable[frameCounter % kMusicCount];
    EXPECT_EQ(plays[0].handle, track_);
    EXPECT_EQ(plays[0].a, kit::PlayLoop);
    EXPECT_EQ(testkit::buffersPlaying(track_), 1);
    round_ = 0;
  }

  void checkMatch(const std::vector<Record>& plays, const std::vector<Record>& stops) {
    const RoundState& r = roundState;
    ASSERT_LT(player1.cell, player2.cell);
    ASSERT_GE(player1.cell, 0);
    ASSERT_LE(player2.cell, 9);
    for (const Fighter* f : {&player1, &player2}) {
      ASSERT_GE(f->health, 0);
      ASSERT_LE(f->health, 4);
    }
    ASSERT_GE(r.redWins, 0);
    ASSERT_LE(r.redWins, 5);
    ASSERT_GE(r.blueWins, 0);
    ASSERT_LE(r.blueWins, 5);
    ASSERT_GE(r.roundNumber, 1);
    ASSERT_LE(r.roundNumber, 9);
    if (r.phase == Fight) {
      ASSERT_EQ(r.phaseFrames + r.clockFrames, kRoundFrames);
    }
    for (const Record& p : plays) {
      EXPECT_EQ(sounds::nameOf(p.handle).rfind("se", 0), 0u) << "only effects start in a match";
    }

    if (r.roundNumber != round_) {
      ++totals_.rounds;
      round_ = r.roundNumber;
    }
    if (r.phaseFrames == 0) {
      totals_.knockOuts += r.phase == KnockOut;
      totals_.doubleKnockOuts += r.phase == DoubleKnockOut;
      totals_.timeUps += r.phase == TimeUp;
    }

    if (scene == SceneMatch) {
      EXPECT_TRUE(stops.empty());
      EXPECT_EQ(testkit::buffersPlaying(track_), 1) << "the track plays through the match";
      return;
    }
    // The match ends after its result has shown for 240 frames, with the music.
    ++ended_;
    EXPECT_EQ(r.phase, MatchOver);
    EXPECT_EQ(r.phaseFrames, 240);
    EXPECT_EQ(std::max(r.redWins, r.blueWins), 5);
    EXPECT_GE(r.roundNumber, 5);
    ASSERT_EQ(stops.size(), static_cast<size_t>(kMusicCount));
    for (int i = 0; i < kMusicCount; ++i) EXPECT_EQ(stops[i].handle, musicTable[i]);
    EXPECT_EQ(testkit::buffersPlaying(track_), 0);
  }

  std::mt19937& rng_;
  int planned_;
  Totals& totals_;
  int ended_ = 0;
  Scene lastScene_ = SceneTitle;
  int32_t track_ = -1;
  int32_t round_ = 0;
};

class RandomMatchesTest : public DrivenRunTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(RandomMatchesTest, EveryFrameKeepsTheRules) {
  std::mt19937 rng(GetParam());
  Totals totals;
  int matches = 0;
  for (int runNumber = 0; matches < kMatchesPerCase && !HasFailure(); ++runNumber) {
    SCOPED_TRACE("run " + std::to_string(runNumber));
    SetUp();
    const int planned = std::min(kMatchesPerRun, kMatchesPerCase - matches);
    RandomMatches player(rng, planned, totals);
    EXPECT_EQ(drive(std::ref(player)), 0);
    EXPECT_TRUE(fontRemoved());
    EXPECT_TRUE(testkit::messageBoxes().empty());
    EXPECT_EQ(player.matchesEnded(), planned);
    matches += player.matchesEnded();
  }
  EXPECT_EQ(matches, kMatchesPerCase);
  EXPECT_GT(totals.knockOuts, 0);
  RecordProperty("frames", totals.frames);
  RecordProperty("rounds", totals.rounds);
  RecordProperty("knockOuts", totals.knockOuts);
  RecordProperty("doubleKnockOuts", totals.doubleKnockOuts);
  RecordProperty("timeUps", totals.timeUps);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomMatchesTest, ::testing::Range(1u, 1u + kCases));

// --- the frame count's wrap in a running match -------------------------------------

// Player 1 walks up and kicks player 2, who stands still: the first kick
// earns player 2 its special (the flame shows), the second knocks it out.
// After the match the title shows 200 frames, then W starts a second match
// and Escape ends the run 50 frames into it.
class KickingPlayer {
 public:
  std::vector<int> operator()(int /*frame*/) {
    std::vector<int> keys;
    if (scene == SceneTitle) {
      ++titleFrames_;
      if (matches_ == 0 || titleFrames_ == 200) {
        keys = {KeyW};
        ++matches_;
      }
    } else {
      titleFrames_ = 0;
      if (matches_ == 2 && ++secondMatchFrames_ == 50)
        return {KeyEscape};
      if (roundState.phase == Fight && player1.state == Idle && !pressed_)
        keys = {player2.cell - player1.cell > 2 ? KeyD : KeyS};
    }
    pressed_ = !keys.empty();
    return keys;
  }

 private:
  int matches_ = 0;
  int titleFrames_ = 0;
  int secondMatchFrames_ = 0;
  bool pressed_ = false;
};

class FrameCountWrapTest : public DrivenRunTest {
 protected:
  // The kicking run with one trace line per frame; with `shift`, the count
  // is put 44 below its top in the first frame that shows player 2's flame.
  std::vector<std::string> play(bool shift, int* shiftFrame) {
    SetUp();
    KickingPlayer kicker;
    bool shifted = false;
    const int result = drive([&](int frame) {
      traceLines.push_back(trace::frameLine(frame));
      if (shift && !shifted && player2.specialFlag == SpecialReady) {
        shifted = true;
        *shiftFrame = frame;
        frameCounter = kTopCount - 44;
      }
      return kicker(frame);
    });
    EXPECT_EQ(result, 0);
    return traceLines;
  }
};

// Player 2's flame sprite (30 Fire0, 31 Fire1) in a trace line, or -1.
int flameOf(const std::string& line) {
  int flame = -1;
  for (const std::string& s : json::items(json::member(line, "sprites"))) {
    const int index = std::atoi(s.c_str() + 1);
    if (index == kSpritesPerPlayer + SpriteFire0 || index == kSpritesPerPlayer + SpriteFire1) {
      EXPECT_EQ(flame, -1) << "one flame per frame: " << line;
      flame = index;
    }
    EXPECT_NE(index, SpriteFire0) << "player 1 never earns its special";
    EXPECT_NE(index, SpriteFire1) << "player 1 never earns its special";
  }
  return flame;
}

uint32_t countOf(const std::string& line) {
  return static_cast<uint32_t>(json::number(line, "frameCounter"));
}

TEST_F(FrameCountWrapTest, FlameTitleBlinkAndTrackChoiceGoOnAcrossTheWrap) {
  int shiftFrame = -1;
  const std::vector<std::string> plain = play(false, &shiftFrame);
  const std::vector<std::string> wrapped = play(true, &shiftFrame);
  ASSERT_GT(shiftFrame, 0) << "player 2 never earned its special";
  ASSERT_EQ(wrapped.size(), plain.size());

  std::vector<uint32_t> flameCounts;
  bool matchEnded = false, secondMatch = false;
  int titleLinesShown = 0;
  for (size_t k = 0; k < wrapped.size(); ++k) {
    SCOPED_TRACE("frame " + std::to_string(k));
    const std::string& line = wrapped[k];
    const uint32_t count = countOf(line);
    if (k == static_cast<size_t>(shiftFrame) + 1) {
      ASSERT_EQ(count, kTopCount - 43);
    } else if (k > static_cast<size_t>(shiftFrame)) {
      ASSERT_EQ(count, countOf(wrapped[k - 1]) + 1u) << "the count runs on, wrapping to 0";
    }
    // The game itself is the same as in the run without the jump.
    for (const char* key : {"scene", "round", "p1", "p2"})
      ASSERT_EQ(json::member(line, key), json::member(plain[k], key)) << key;

    // Player 2's flame whenever its special is ready: Fire1 while (count / 60)
    // is even, Fire0 while it is odd.
    const int flame = flameOf(line);
    if (json::number(line, "p2.specialFlag") == SpecialReady &&
        json::number(line, "scene") == SceneMatch) {
      ASSERT_EQ(flame, kSpritesPerPlayer + ((count / 60) % 2 == 0 ? SpriteFire1 : SpriteFire0))
          << "count " << count;
      flameCounts.push_back(count);
    } else {
      ASSERT_EQ(flame, -1);
    }

    // After the match, the title's blink and the next track follow the wrapped count.
    const std::vector<std::string> sounds = json::strings(json::member(line, "sounds"));
    if (json::number(line, "scene") == SceneTitle && matchEnded) {
      const bool shown = (count / 30) % 3 != 0;
      EXPECT_EQ(json::member(line, "texts") != "[]", shown) << "count " << count;
      titleLinesShown += shown;
      if (!sounds.empty()) {
        EXPECT_EQ(sounds, std::vector<std::string>{"bgm" + std::to_string(count % 5)});
        secondMatch = true;
      }
    }
    if (std::find(sounds.begin(), sounds.end(), "stop:bgm0") != sounds.end())
      matchEnded = true;
  }
  EXPECT_TRUE(matchEnded);
  EXPECT_TRUE(secondMatch);
  EXPECT_GT(titleLinesShown, 0);

  // The wrap itself fell inside a stretch of flames: 76 frames of Fire1 from
  // 4294967280 over the wrap to 59.
  auto seen = [&](uint32_t count) {
    return std::find(flameCounts.begin(), flameCounts.end(), count) != flameCounts.end();
  };
  for (uint32_t count : {kTopCount - 16, kTopCount - 15, kTopCount, 0u, 59u, 60u})
    EXPECT_TRUE(seen(count)) << "no flame at count " << count;
}

// --- the same input, the same trace ------------------------------------------------

struct Replay {
  int status = -1;
  std::string text;
};

// Runs talvo-replay in the current directory (the asset tree) on `input`.
Replay replay(const std::string& input) {
  char name[] = "/tmp/talvo-keys-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0)
    return {};
  close(fd);
  std::ofstream(name) << input;
  Replay out;
  FILE* pipe = popen((std::string(TALVO_REPLAY) + " < '" + name + "'").c_str(), "r");
  if (pipe != nullptr) {
    char buf[65536];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.text.append(buf, n);
    const int status = pclose(pipe);
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::remove(name);
  return out;
}

struct KeyScript {
  const char* name;
  std::function<runs::Script()> make;
};

void PrintTo(const KeyScript& s, std::ostream* os) {
  *os << s.name;
}

// Both players pressing each of their keys with the given chance per frame.
runs::Script randomKeys(uint32_t seed, int frames, double chance) {
  std::mt19937 rng(seed);
  runs::Script script(static_cast<size_t>(frames));
  for (std::vector<int>& keys : script) {
    for (int key : {KeyW, KeyA, KeyS, KeyD, KeyUp, KeyLeft, KeyRight, KeyDown}) {
      if (std::bernoulli_distribution(chance)(rng))
        keys.push_back(key);
    }
  }
  return script;
}

const KeyScript kKeyScripts[] = {
    {"RandomPlay", [] { return randomKeys(11, 5000, 0.15); }},
    {"EveryKeyEveryOtherFrame",
     [] {
       runs::Script s(2000);
       for (size_t k = 0; k < s.size(); k += 2)
         s[k] = {KeyW, KeyA, KeyS, KeyD, KeyUp, KeyLeft, KeyRight, KeyDown};
       return s;
     }},
    {"EscapeInTheFight",
     [] {
       runs::Script s = randomKeys(5, 1500, 0.2);
       s[0] = {KeyW};
       s[1200] = {KeyEscape};
       return s;
     }},
    {"TitleOnly", [] { return runs::script(400); }},
};

class SameTraceTest : public DrivenRunTest, public ::testing::WithParamInterface<KeyScript> {};

TEST_P(SameTraceTest, TwoReplaysAndARunHereGiveTheSameBytes) {
  const runs::Script script = GetParam().make();
  std::string input;
  for (const std::vector<int>& keys : script) {
    for (size_t i = 0; i < keys.size(); ++i) input += (i > 0 ? " " : "") + std::to_string(keys[i]);
    input += "\n";
  }
  const Replay first = replay(input);
  const Replay second = replay(input);
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(second.status, 0);
  ASSERT_FALSE(first.text.empty());
  EXPECT_TRUE(first.text == second.text) << "the two replays differ";

  // The same run in this process, after whatever ran here before.
  const int result = run(script);
  std::string here;
  for (const std::string& line : traceLines) here += line + "\n";
  here += trace::exitLine(result) + "\n";
  if (here != first.text) {
    std::istringstream a(first.text), b(here);
    std::string la, lb;
    int k = 0;
    while (std::getline(a, la) && std::getline(b, lb) && la == lb) ++k;
    FAIL() << "the run here differs from the replay at line " << k << ":\n" << la << "\n" << lb;
  }
}

INSTANTIATE_TEST_SUITE_P(KeyScripts, SameTraceTest, ::testing::ValuesIn(kKeyScripts),
                         [](const ::testing::TestParamInfo<KeyScript>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace

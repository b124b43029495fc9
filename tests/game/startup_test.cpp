// Start-up and shut-down, the paced frame loop and the title screen: whole
// runs of WinMain on the test kit, and the title scene on its own where a run
// cannot reach the state (a key held on the title, the top of the frame count).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/json_fields.h"
#include "tests/support/run_helpers.h"

namespace {

using runs::allOf;
using runs::only;
using runs::script;
using testkit::Call;
using testkit::Record;

constexpr uint32_t kTopCount = 4294967295u;

// Builds a one-line description of a record from its call name, handle, text and position, so a
// failure message names the stray call.
std::string describe(const Record& r) {
  return std::string(runs::callName(r.call)) + " handle " + std::to_string(r.handle) + " text '" +
         r.text + "' at " + std::to_string(r.x) + "," + std::to_string(r.y);
}

// Whether frame records start with the whole screen cleared to white.
::testing::AssertionResult clearsToWhite(const std::vector<Record>& frame) {
  // Records that neither box, text nor graphic are skipped, so sounds and font calls in the frame
  // don't count. Only the first drawing call decides the result.
  for (const Record& r : frame) {
    if (r.call != Call::Box && r.call != Call::Text && r.call != Call::Graphic)
      continue;
    // Passes only for a white box from 0,0 to 640,480 with c equal to 1.
    if (r.call == Call::Box && r.x == 0 && r.y == 0 && r.a == 640 && r.b == 480 &&
        r.colour == kWhite && r.c == 1)
      return ::testing::AssertionSuccess();
    // Any other first drawing call fails at once, so a frame that clears only after drawing
    // something else fails too.
    return ::testing::AssertionFailure() << "first drawing call is " << describe(r);
  }
  // An empty frame, or one with only non-drawing records, fails rather than passes.
  return ::testing::AssertionFailure() << "nothing drawn";
}

// The three title words, or nothing, as drawn in one frame.
struct TitleText {
  std::string word;
  int x, y;
  uint32_t colour;
  // Filled from the record's handle by textsOf, so equality also checks which font handle each
  // word was drawn with.
  int font;
  bool operator==(const TitleText& o) const {
    return word == o.word && x == o.x && y == o.y && colour == o.colour && font == o.font;
  }
};
std::ostream& operator<<(std::ostream& os, const TitleText& t) {
  return os << "'" << t.word << "' (" << t.x << "," << t.y << ") colour " << t.colour << " font "
            << t.font;
}

// Keeps every Text record of the frame in order. Comparing the result with titleLines therefore
// checks word order, position, colour and font all at once.
std::vector<TitleText> textsOf(const std::vector<Record>& frame) {
  std::vector<TitleText> out;
  for (const Record& r : only(frame, Call::Text))
    out.push_back({r.text, r.x, r.y, r.colour, r.handle});
  return out;
}

// The three words share x 150 and sit 50 apart from y 150, all white in the large font, in this
// drawing order.
std::vector<TitleText> titleLines() {
  return {{"TALVO", 150, 150, kWhite, fontLarge},
          {"BRAWL", 150, 200, kWhite, fontLarge},
          {"ARENA", 150, 250, kWhite, fontLarge}};
}

// --- start-up and shut-down ---------------------------------------------------

using StartupTest = FreshRunTest;

// With the kit's init set to fail, run must return -1 before anything is recorded, flipped or
// traced.
TEST_F(StartupTest, InitFailureReturnsMinusOneAndRunsNothingElse) {
  testkit::failInit(true);
  frameCounter = 1234;  // loadAssets would reset it
  EXPECT_EQ(run(script(3, {{0, {KeyW}}})), -1);
  for (const Record& r : testkit::records()) ADD_FAILURE() << "recorded " << describe(r);
  EXPECT_EQ(testkit::flips(), 0);
  EXPECT_TRUE(traceLines.empty());
  // The counter still holds the preset 1234, which shows that asset loading never ran.
  EXPECT_EQ(frameCounter, 1234u);
}

// A three-frame run gives one flip and one trace line per frame. The font is added and removed
// once with the same path, the removal is the very last record, and no message box appears.
TEST_F(StartupTest, NormalRunEndsWithZeroAfterRemovingTheRegisteredFont) {
  bool graphicsLiveDuringRun = false;
  const int result = runHooked(script(3), [&](int frame) {
    // Taken at frame 0, this proves the first sprite's handle was live during the run. The false
    // result after the run then shows a release at the end, not a handle that never existed.
    if (frame == 0)
      graphicsLiveDuringRun = testkit::graphicInfo(spriteTable[0], nullptr, nullptr, nullptr);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(testkit::flips(), 3);
  EXPECT_EQ(traceLines.size(), 3u);

  const std::vector<Record> added = allOf(Call::AddFont);
  const std::vector<Record> removed = allOf(Call::RemoveFont);
  ASSERT_EQ(added.size(), 1u);
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(removed[0].text, "font/FAMania/FAMania2.6.TTF");
  EXPECT_EQ(removed[0].text, added[0].text);
  // A nonzero handle on the removal record is what marks the removal as successful.
  EXPECT_NE(removed[0].handle, 0) << "the removal should succeed";
  EXPECT_EQ(testkit::records().back().call, Call::RemoveFont) << "nothing after the removal";
  EXPECT_TRUE(testkit::messageBoxes().empty());

  // The kit's end releases every handle.
  EXPECT_TRUE(graphicsLiveDuringRun);
  EXPECT_FALSE(testkit::graphicInfo(spriteTable[0], nullptr, nullptr, nullptr));
}

// An empty script means the window is closed before the first frame. The run still loads all 32
// images, never flips, returns 0 and removes the font as its last call.
TEST_F(StartupTest, ClosedWindowBeforeTheFirstFrameStillRemovesTheFont) {
  EXPECT_EQ(run({}), 0);
  EXPECT_EQ(testkit::flips(), 0);
  EXPECT_EQ(allOf(Call::LoadImage).size(), 32u) << "assets are loaded before the check";
  for (const Record& r : testkit::records()) {
    // isOutput covers drawing and playing, so any such call here is a failure.
    if (runs::isOutput(r.call))
      ADD_FAILURE() << "drawn or played: " << describe(r);
  }
  ASSERT_FALSE(testkit::records().empty());
  EXPECT_EQ(testkit::records().back().call, Call::RemoveFont);
  EXPECT_EQ(testkit::records().back().text, "font/FAMania/FAMania2.6.TTF");
  // The kit is still ended: the images it loaded are gone.
  const int firstImage = allOf(Call::LoadImage)[0].handle;
  // Checking the handle against -1 first makes the later false graphicInfo mean the image was
  // released, not that it was never loaded.
  EXPECT_NE(firstImage, -1);
  EXPECT_FALSE(testkit::graphicInfo(firstImage, nullptr, nullptr, nullptr));
}

// With font removal set to fail, both frames still flip and the result is still 0. The removal is
// the second-last record, and one message box with an empty caption is the last.
TEST_F(StartupTest, FontRemovalFailureShowsOneBoxAndStillExitsWithZero) {
  testkit::failFontRemoval(true);
  EXPECT_EQ(run(script(2)), 0);
  EXPECT_EQ(testkit::flips(), 2);
  EXPECT_EQ(testkit::messageBoxes(), std::vector<std::string>{"remove failure"});
  const std::vector<Record>& all = testkit::records();
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all[all.size() - 2].call, Call::RemoveFont);
  EXPECT_EQ(all.back().call, Call::MessageBox);
  EXPECT_EQ(all.back().text, "remove failure");
  EXPECT_EQ(all.back().caption, "");
}

// Escape ends the loop in the frame that first finds it down; that frame
// neither draws, plays nor flips, whatever the scene and whatever else is held.
struct EscapeCase {
  const char* name;
  runs::Script frames;
  // Used both as the expected flip count, since frames 0 to escapeFrame-1 each flip once, and as
  // the frame that finds Escape.
  int escapeFrame;
  // The scene the run is left in when Escape ends it.
  Scene sceneLeft;
};

class StartupEscapeTest : public FreshRunTest, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(StartupEscapeTest, FrameThatFindsEscapeDrawsNothing) {
  const EscapeCase& c = GetParam();
  EXPECT_EQ(run(c.frames), 0);
  EXPECT_EQ(testkit::flips(), c.escapeFrame);
  EXPECT_EQ(scene, c.sceneLeft);
  const auto frames = runs::recordsByFrame();
  // The last group from recordsByFrame holds everything after the final flip: the Escape frame and
  // shut-down. It must not draw or play, and it must end with the font removal.
  for (const Record& r : frames.back()) {
    if (runs::isOutput(r.call))
      ADD_FAILURE() << "after the last flip: " << describe(r);
  }
  ASSERT_FALSE(frames.back().empty());
  EXPECT_EQ(frames.back().back().call, Call::RemoveFont);
}

// The cases cover Escape held from frame 0, which ends before any flip even with W down. Escape at
// frame 5 leaves the title. W at frame 0 starts a match, and Escape then comes at frame 20 in the
// introduction, or at frame 210 after S at frame 200.
INSTANTIATE_TEST_SUITE_P(
    StartupEscape, StartupEscapeTest,
    ::testing::Values(
        EscapeCase{"HeldAtStartup", script(3, {{0, {KeyEscape}}}), 0, SceneTitle},
        EscapeCase{"HeldAtStartupWithW", script(3, {{0, {KeyEscape, KeyW}}}), 0, SceneTitle},
        EscapeCase{"OnTheTitle", script(8, {{5, {KeyEscape}}}), 5, SceneTitle},
        EscapeCase{"WithWOnTheTitle", script(8, {{5, {KeyW, KeyEscape}}}), 5, SceneTitle},
        EscapeCase{"InTheIntroduction", script(30, {{0, {KeyW}}, {20, {KeyEscape}}}), 20,
                   SceneMatch},
        EscapeCase{"InTheFight", script(260, {{0, {KeyW}}, {200, {KeyS}}, {210, {KeyEscape}}}), 210,
                   SceneMatch}),
    [](const ::testing::TestParamInfo<EscapeCase>& p) { return p.param.name; });

// --- title screen through whole runs --------------------------------------------

using TitleTest = FreshRunTest;

// A key already down when the first frame reads the keyboard is newly pressed.
class TitleStartKeyTest : public FreshRunTest,
                          public ::testing::WithParamInterface<std::vector<int>> {};

// Keys held through frames 0 to 2 start the match in frame 0. Because the count is 0, that frame
// has one looping play of musicTable[0] (b is 1). Frames 1 to 3 are match frames with sprites and
// start no further bgm, so holding a key never restarts the match.
TEST_P(TitleStartKeyTest, HeldFromStartupStartsOneMatchInFrameZeroWithTrackZero) {
  const std::vector<int>& keys = GetParam();
  EXPECT_EQ(run(script(4, {{0, keys}, {1, keys}, {2, keys}})), 0);
  const std::vector<Record> plays = only(runs::recordsByFrame()[0], Call::PlaySound);
  ASSERT_EQ(plays.size(), 1u) << "one music start in frame 0";
  const Record& music = plays[0];
  EXPECT_EQ(music.handle, musicTable[0]);
  EXPECT_EQ(music.a, kit::PlayLoop);
  EXPECT_EQ(music.b, 1);
  ASSERT_EQ(traceLines.size(), 4u);
  EXPECT_EQ(json::strings(json::field(traceLines[0], "sounds")), std::vector<std::string>{"bgm0"});
  for (size_t k = 1; k < traceLines.size(); ++k) {
    for (const std::string& s : json::strings(json::field(traceLines[k], "sounds")))
      EXPECT_NE(s.substr(0, 3), "bgm") << "frame " << k << " started music again";
    EXPECT_FALSE(json::items(json::field(traceLines[k], "sprites")).empty())
        << "frame " << k << " should be a match frame";
  }
}

INSTANTIATE_TEST_SUITE_P(TitleStartKey, TitleStartKeyTest,
                         ::testing::Values(std::vector<int>{KeyW}, std::vector<int>{KeyS},
                                           std::vector<int>{KeyW, KeyS}),
                         [](const ::testing::TestParamInfo<std::vector<int>>& p) {
                           std::string name;
                           // Builds the test name from the keys, for example {KeyW, KeyS} gives
                           // "WS".
                           for (int k : p.param) name += k == KeyW ? "W" : "S";
                           return name;
                         });

// Up and Down are pressed at frames 0, 2 and 4. The game never plays a sound or draws a graphic,
// and each of the six frames clears to white. The seventh group holds the records after the last
// flip.
TEST_F(TitleTest, PlayerTwoAttackKeysNeverStartAMatch) {
  EXPECT_EQ(run(script(6, {{0, {KeyUp}}, {2, {KeyDown}}, {4, {KeyUp, KeyDown}}})), 0);
  EXPECT_TRUE(allOf(Call::PlaySound).empty());
  EXPECT_TRUE(allOf(Call::Graphic).empty());
  const auto frames = runs::recordsByFrame();
  ASSERT_EQ(frames.size(), 7u);
  for (int k = 0; k < 6; ++k) EXPECT_TRUE(clearsToWhite(frames[k])) << "frame " << k;
}

// The match's track is the frame count modulo 5 at the frame that starts it.
struct TrackCase {
  int pressFrame;
  int track;
};

class TitleTrackTest : public FreshRunTest, public ::testing::WithParamInterface<TrackCase> {};

// With W pressed only at pressFrame, that frame's trace shows frameCounter equal to pressFrame and
// the single sound bgm<track>. The first PlaySound uses musicTable[track], and every earlier
// frame's sounds are empty.
TEST_P(TitleTrackTest, MatchStartedAtFrameCountPlaysItsTrack) {
  const TrackCase c = GetParam();
  EXPECT_EQ(run(script(c.pressFrame + 2, {{c.pressFrame, {KeyW}}})), 0);
  ASSERT_EQ(traceLines.size(), static_cast<size_t>(c.pressFrame + 2));
  const std::string& line = traceLines[c.pressFrame];
  EXPECT_EQ(json::number(line, "frameCounter"), c.pressFrame);
  EXPECT_EQ(json::strings(json::field(line, "sounds")),
            std::vector<std::string>{"bgm" + std::to_string(c.track)});
  const std::vector<Record> plays = allOf(Call::PlaySound);
  ASSERT_FALSE(plays.empty());
  EXPECT_EQ(plays[0].handle, musicTable[c.track]);
  for (int k = 0; k < c.pressFrame; ++k)
    EXPECT_EQ(json::field(traceLines[k], "sounds"), "[]") << "frame " << k;
}

// Worked cases: frame 7 gives 7 mod 5 = 2, frame 10 wraps to 0, and frame 13 gives 3.
INSTANTIATE_TEST_SUITE_P(TitleTrack, TitleTrackTest,
                         ::testing::Values(TrackCase{0, 0}, TrackCase{4, 4}, TrackCase{7, 2},
                                           TrackCase{10, 0}, TrackCase{13, 3}),
                         [](const ::testing::TestParamInfo<TrackCase>& p) {
                           return "Frame" + std::to_string(p.param.pressFrame);
                         });

// W at frame 40 switches the scene, but that frame still clears and draws the three title words
// with no graphics. Its trace shows phaseFrames -1, the reset value. From frame 41, phaseFrames is
// 0, graphics are drawn and no title word appears.
TEST_F(TitleTest, FrameThatStartsAMatchStillShowsTheTitle) {
  // Frame 40 is inside the blink's shown part, so the title words are drawn.
  EXPECT_EQ(run(script(43, {{40, {KeyW}}})), 0);
  const auto frames = runs::recordsByFrame();
  ASSERT_GE(frames.size(), 43u);
  EXPECT_TRUE(clearsToWhite(frames[40]));
  EXPECT_EQ(textsOf(frames[40]), titleLines());
  EXPECT_TRUE(only(frames[40], Call::Graphic).empty());
  ASSERT_EQ(traceLines.size(), 43u);
  EXPECT_EQ(json::number(traceLines[40], "round.phaseFrames"), -1)
      << "the round must not advance in the frame that starts it";

  EXPECT_TRUE(clearsToWhite(frames[41]));
  EXPECT_EQ(json::number(traceLines[41], "round.phaseFrames"), 0);
  EXPECT_FALSE(only(frames[41], Call::Graphic).empty()) << "the match is drawn from frame 41";
  for (const TitleText& t : textsOf(frames[41])) {
    for (const TitleText& title : titleLines()) EXPECT_NE(t.word, title.word);
  }
}

// The 181 frames cover two 90-frame cycles plus frame 180. The words are hidden at counts 0-29,
// shown at 30-89, hidden at 90-119, shown at 120-179, and hidden again at 180. Every frame clears
// to white and draws no graphic.
TEST_F(TitleTest, LinesBlinkHiddenThirtyShownSixty) {
  EXPECT_EQ(run(script(181)), 0);
  const auto frames = runs::recordsByFrame();
  ASSERT_EQ(frames.size(), 182u);
  ASSERT_EQ(traceLines.size(), 181u);
  for (int k = 0; k < 181; ++k) {
    // For example, frame 29 is hidden, 30 shown, 89 shown and 90 hidden.
    const bool shown = (k >= 30 && k < 90) || (k >= 120 && k < 180);
    EXPECT_EQ(json::number(traceLines[k], "frameCounter"), k);
    EXPECT_TRUE(clearsToWhite(frames[k])) << "frame " << k;
    EXPECT_EQ(textsOf(frames[k]), shown ? titleLines() : std::vector<TitleText>{}) << "frame " << k;
    EXPECT_TRUE(only(frames[k], Call::Graphic).empty()) << "frame " << k;
  }
}

TEST_F(TitleTest, FrameCountWrapsFromTheTopToZero) {
  // A run reaches the top of the count only after about 2.3 years, so the
  // hook moves the count there at frame 0's flip; the game's own counting
  // then takes it on.
  const int result = runHooked(script(5), [](int frame) {
    // The hook sets 4294967293, but frame 1 traces 4294967294, so the game adds one before each
    // trace. Frame 2 reads the top value and frame 3 wraps to 0.
    if (frame == 0)
      frameCounter = kTopCount - 2;
  });
  EXPECT_EQ(result, 0);
  ASSERT_EQ(traceLines.size(), 5u);
  std::vector<long long> counts;
  for (const std::string& line : traceLines) counts.push_back(json::number(line, "frameCounter"));
  EXPECT_EQ(counts, (std::vector<long long>{0, 4294967294LL, 4294967295LL, 0, 1}));

  // The blink goes with the count: shown at the top, hidden again after the wrap.
  const auto frames = runs::recordsByFrame();
  // With the unsigned count, 4294967294 mod 90 is 74 and 4294967295 mod 90 is 75, both in the
  // shown range. After the wrap, 0 falls in the hidden range.
  EXPECT_EQ(textsOf(frames[1]), titleLines());
  EXPECT_EQ(textsOf(frames[2]), titleLines());
  EXPECT_TRUE(textsOf(frames[3]).empty());
}

// --- the title scene on its own ------------------------------------------------

class TitleSceneTest : public GameLogicTest {
 protected:
  void SetUp() override {
    GameLogicTest::SetUp();
    // The fixture starts in the title scene without a whole run, so each test calls the title
    // scene once directly.
    scene = SceneTitle;
    // A finished match's leftovers, so a reset shows.
    roundState = RoundState{MatchOver, 99, 7, 5, 3, 12};
  }

  // One title frame: `previous` was the last frame's keyboard, `current` this one's.
  void titleFrame(const std::vector<int>& previous, const std::vector<int>& current) {
    setKeys(previous);
    setKeys(current);
    // Runs exactly one title frame. The test then inspects only that frame's records via
    // frameRecords.
    runTitleScene();
  }

  // Only this frame's PlaySound records, so earlier fixture calls cannot count.
  std::vector<Record> plays() const { return only(testkit::frameRecords(), Call::PlaySound); }
};

struct EdgeCase {
  const char* name;
  std::vector<int> previous, current;
  bool starts;
};

class TitleSceneEdgeTest : public TitleSceneTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(TitleSceneEdgeTest, OnlyANewlyPressedWOrSStartsAMatch) {
  const EdgeCase& c = GetParam();
  // A count of 12 gives track 12 mod 5 = 2, hence kMusicHandleBase + 2 whenever a match starts.
  frameCounter = 12;
  titleFrame(c.previous, c.current);
  // A start moves to the match scene with one looping music play. It resets roundState to Intro
  // with phaseFrames -1, round 1, no wins and a full clock. Without a start, the leftover
  // MatchOver and 99 stay untouched.
  if (c.starts) {
    EXPECT_EQ(scene, SceneMatch);
    ASSERT_EQ(plays().size(), 1u);
    EXPECT_EQ(plays()[0].handle, kMusicHandleBase + 2);
    EXPECT_EQ(plays()[0].a, kit::PlayLoop);
    EXPECT_EQ(plays()[0].b, 1);
    EXPECT_EQ(roundState.phase, Intro);
    EXPECT_EQ(roundState.phaseFrames, -1);
    EXPECT_EQ(roundState.roundNumber, 1);
    EXPECT_EQ(roundState.redWins, 0);
    EXPECT_EQ(roundState.blueWins, 0);
    EXPECT_EQ(roundState.clockFrames, kRoundFrames);
  } else {
    EXPECT_EQ(scene, SceneTitle);
    EXPECT_TRUE(plays().empty());
    EXPECT_EQ(roundState.phase, MatchOver);
    EXPECT_EQ(roundState.phaseFrames, 99);
  }
  // Whether or not a match starts, the title frame itself clears to white first.
  EXPECT_TRUE(clearsToWhite(testkit::frameRecords()));
}

// A start needs W or S down now but not in the previous frame. One new key is enough even while
// the other is held. Held or released keys, Up, Down, A and D never start a match.
INSTANTIATE_TEST_SUITE_P(TitleSceneEdge, TitleSceneEdgeTest,
                         ::testing::Values(EdgeCase{"WPressed", {}, {KeyW}, true},
                                           EdgeCase{"SPressed", {}, {KeyS}, true},
                                           EdgeCase{"WAndSPressed", {}, {KeyW, KeyS}, true},
                                           EdgeCase{"WHeldSPressed", {KeyW}, {KeyW, KeyS}, true},
                                           EdgeCase{"SHeldWPressed", {KeyS}, {KeyS, KeyW}, true},
                                           EdgeCase{"WHeld", {KeyW}, {KeyW}, false},
                                           EdgeCase{"SHeld", {KeyS}, {KeyS}, false},
                                           EdgeCase{"WAndSHeld", {KeyW, KeyS}, {KeyW, KeyS}, false},
                                           EdgeCase{"WReleased", {KeyW}, {}, false},
                                           EdgeCase{"UpPressed", {}, {KeyUp}, false},
                                           EdgeCase{"DownPressed", {}, {KeyDown}, false},
                                           EdgeCase{
                                               "UpAndDownPressed", {}, {KeyUp, KeyDown}, false},
                                           EdgeCase{"StepKeysPressed", {}, {KeyA, KeyD}, false}),
                         [](const ::testing::TestParamInfo<EdgeCase>& p) { return p.param.name; });

// Counts a run cannot reach: the blink and the track in unsigned arithmetic
// near the top of the count.
struct TopCountCase {
  uint32_t count;
  bool linesShown;
  int track;
};

class TitleSceneTopCountTest : public TitleSceneTest,
                               public ::testing::WithParamInterface<TopCountCase> {};

// With the count set directly and W newly pressed, the frame shows either all three words or none.
// The music handle is kMusicHandleBase plus the count mod 5.
TEST_P(TitleSceneTopCountTest, BlinkAndTrackUseTheUnsignedCount) {
  const TopCountCase c = GetParam();
  frameCounter = c.count;
  titleFrame({}, {KeyW});
  EXPECT_EQ(textsOf(testkit::frameRecords()).size(), c.linesShown ? 3u : 0u);
  ASSERT_EQ(plays().size(), 1u);
  EXPECT_EQ(plays()[0].handle, kMusicHandleBase + c.track);
}

// Worked cases: 4294967220 is 0 mod 90 (hidden) and 0 mod 5. 4294967249 gives 29 (hidden) and 4.
// 4294967250 gives 30 (shown) and 0. The top value gives 75 (shown) and 0.
INSTANTIATE_TEST_SUITE_P(TitleSceneTopCount, TitleSceneTopCountTest,
                         ::testing::Values(TopCountCase{4294967220u, false, 0},
                                           TopCountCase{4294967249u, false, 4},
                                           TopCountCase{4294967250u, true, 0},
                                           TopCountCase{4294967294u, true, 4},
                                           TopCountCase{kTopCount, true, 0}),
                         [](const ::testing::TestParamInfo<TopCountCase>& p) {
                           return "Count" + std::to_string(p.param.count);
                         });

// --- pacing on the simulated clock --------------------------------------------

using PacingTest = FreshRunTest;

// The hook runs at each flip and reads the simulated clock. With no extra work, consecutive flips
// are exactly 17 ms apart.
TEST_F(PacingTest, FlipsAreSeventeenMillisecondsApart) {
  std::vector<int32_t> flipTimes;
  EXPECT_EQ(runHooked(script(8), [&](int) { flipTimes.push_back(testkit::now()); }), 0);
  ASSERT_EQ(flipTimes.size(), 8u);
  for (size_t k = 1; k < flipTimes.size(); ++k)
    EXPECT_EQ(flipTimes[k] - flipTimes[k - 1], 17) << "between flips " << k - 1 << " and " << k;
}

// Extra work charged at frame 3's flip: the next mark comes after that work
// and the 1 ms wait (never less than 17 ms), and frame 4 again gets its full
// 17 ms from the new mark; no time is made up.
struct WorkCase {
  int workMs;
  int32_t gapAfter;
};

class PacingWorkTest : public FreshRunTest, public ::testing::WithParamInterface<WorkCase> {};

TEST_P(PacingWorkTest, LateFrameIsFollowedAtOnceAndNotMadeUp) {
  const WorkCase c = GetParam();
  // The extra work lands at frame 3's flip, so the mark gap after it is the larger of 17 and the
  // work plus 1 ms. For example, 16 ms gives 17, 17 ms gives 18 and 40 ms gives 41.
  testkit::addWorkAtFlip(3, c.workMs);
  std::vector<int32_t> marks, flipTimes;
  EXPECT_EQ(runHooked(script(7),
                      [&](int) {
                        // frameMark is read at each flip to compare the game's own marks with the
                        // clock.
                        marks.push_back(frameMark);
                        flipTimes.push_back(testkit::now());
                      }),
            0);
  ASSERT_EQ(marks.size(), 7u);
  std::vector<int32_t> gaps;
  for (size_t k = 1; k < marks.size(); ++k) gaps.push_back(marks[k] - marks[k - 1]);
  EXPECT_EQ(gaps, (std::vector<int32_t>{17, 17, 17, c.gapAfter, 17, 17}));
  // Frames do no timed work of their own: each flips the moment its mark is
  // taken, the one after the late frame included.
  for (size_t k = 0; k < marks.size(); ++k) {
    // Frame 3 is skipped because the charged work moves the clock away from its mark at that flip.
    if (k != 3) {
      EXPECT_EQ(flipTimes[k], marks[k]) << "frame " << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(PacingWork, PacingWorkTest,
                         ::testing::Values(WorkCase{5, 17}, WorkCase{16, 17}, WorkCase{17, 18},
                                           WorkCase{40, 41}),
                         [](const ::testing::TestParamInfo<WorkCase>& p) {
                           // Names each case by its work, for example "40ms".
                           return std::to_string(p.param.workMs) + "ms";
                         });

}  // namespace

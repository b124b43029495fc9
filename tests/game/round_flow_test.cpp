// The round and match flow: the introduction and its late key window, the
// fight clock and its three outcomes, the closes, the round reset, the match
// result and the return to the title with the music stopped.
#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/game_fixture.h"
#include "tests/support/play_helpers.h"

namespace {

using play::FighterView;
using play::RoundView;
using play::roundView;
using play::viewOf;
using Sounds = std::vector<std::string>;

using sounds::kAllMusicStopped;
using sounds::kBlueWinCall;
using sounds::kDoubleKoCall;
using sounds::kFightCall;
using sounds::kFinalRoundCall;
using sounds::kKoCall;
using sounds::kRedWinCall;
using sounds::kTimeUpCall;
using sounds::kWeakHit;
using sounds::roundCall;

// Tests the round and match flow by driving the game one frame at a time through the RoundTest
// fixture and comparing roundState, both fighters, the frame's sounds and its drawn texts after
// each step. The helpers runIntro, knockOut and doubleKnockOut move a round to a known point by
// setting fighter fields directly and pressing keys, so tests can chain them round after round.
// RoundView and FighterView compare a whole round or fighter at once. Their fields run in the
// order phase, phaseFrames, roundNumber, redWins, blueWins, clockFrames and state, stateFrames,
// health, cell, special flag, buffered command. Red is player1 and blue is player2.
const FighterView kPlayer1AtStart{Idle, -1, 4, 3, SpecialNotEarned, CommandNone};
// Both start views are what a round reset gives: idle, stateFrames -1, health 4, with player 1 on
// cell 3 and player 2 on cell 6.
const FighterView kPlayer2AtStart{Idle, -1, 4, 6, SpecialNotEarned, CommandNone};

// Adds round-driving helpers to GameLogicTest. Tests that call runIntro first rely on the fixture
// leaving the game on a round's reset frame.
class RoundTest : public GameLogicTest {
 protected:
  // From a round's reset frame, runs the introduction up to and including the
  // switch to the fight; returns the sounds of the introduction's count 0.
  Sounds runIntro() {
    EXPECT_EQ(roundState.phase, Intro);
    EXPECT_EQ(roundState.phaseFrames, -1);
    // The first intro frame is count 0, where the round call sounds, so its sounds are taken
    // before the loop runs on.
    matchFrame();
    const Sounds firstCall = frameSounds();
    while (roundState.phase == Intro) matchFrame();
    // The loop stops on the switch frame, which already reads Fight with phaseFrames 0 but has not
    // yet ticked the clock.
    EXPECT_EQ(roundState.phase, Fight);
    EXPECT_EQ(roundState.phaseFrames, 0);
    return firstCall;
  }

  // In the fight: the loser put on 1 block next to the winner, who punches;
  // returns after the frame the punch lands.
  void knockOut(bool redWins) {
    // Cells 4 and 5 put the fighters next to each other, so a punch reaches.
    player1.cell = 4;
    player2.cell = 5;
    Fighter& loser = redWins ? player2 : player1;
    // Health 1 lets a single landed punch end the round.
    loser.health = 1;
    loser.specialFlag = SpecialReady;
    // KeyW is player 1's punch and KeyUp player 2's.
    matchFrame({redWins ? KeyW : KeyUp});
    // A punch lands on the tenth frame after its press, as from count 590 to 600 in the worked
    // round, so this returns on the landing frame.
    matchFrames(10);
  }

  // In the fight: both on 1 block, punching each other on the same frame.
  void doubleKnockOut() {
    player1.cell = 4;
    player2.cell = 5;
    for (Fighter* f : {&player1, &player2}) {
      f->health = 1;
      f->specialFlag = SpecialReady;
    }
    // Both punches are pressed on one frame, so both land together and the phase becomes
    // DoubleKnockOut rather than KnockOut.
    matchFrame({KeyW, KeyUp});
    matchFrames(10);
  }

  // Compares whole strings only, so "ROUND 5" does not match "FINAL ROUND".
  bool textShown(const std::string& text) const {
    for (const testkit::Record& r : frameTexts()) {
      if (r.text == text)
        return true;
    }
    return false;
  }
};

TEST_F(RoundTest, WorkedRoundFrameByFrame) {
  // Frame R was the fixture's match start; R+n is the n-th match frame.
  for (int n = 1; n <= 180; ++n) {
    SCOPED_TRACE("frame R+" + std::to_string(n));
    matchFrame();
    // The clock holds at 1800 for the whole introduction.
    EXPECT_EQ(roundView(), (RoundView{Intro, n - 1, 1, 0, 0, 1800}));
    EXPECT_EQ(viewOf(player1), kPlayer1AtStart);
    EXPECT_EQ(viewOf(player2), kPlayer2AtStart);
    const Sounds expected = n == 1     ? Sounds{roundCall(1)}
                            : n == 141 ? Sounds{kFightCall}
                                       : Sounds{};
    EXPECT_EQ(frameSounds(), expected);
  }

  matchFrame();  // R+181: the switch; neither clock nor fighters move yet
  EXPECT_EQ(roundView(), (RoundView{Fight, 0, 1, 0, 0, 1800}));
  EXPECT_EQ(player1.stateFrames, -1);
  EXPECT_EQ(player2.stateFrames, -1);

  // The clock counts down from the first update: phaseFrames 1 gives clockFrames 1799.
  matchFrame();  // R+182: the first clock tick and fighter update
  EXPECT_EQ(roundView(), (RoundView{Fight, 1, 1, 0, 0, 1799}));
  EXPECT_EQ(player1.stateFrames, 0);
  EXPECT_EQ(player2.stateFrames, 0);

  // Player 2 on its last block, player 1 next to it, punching on count 590.
  player1.cell = 5;
  player2.health = 1;
  player2.specialFlag = SpecialReady;
  matchFrames(588);
  matchFrame({KeyW});
  EXPECT_EQ(roundView(), (RoundView{Fight, 590, 1, 0, 0, 1210}));
  matchFrames(9);
  EXPECT_EQ(roundState.phase, Fight);

  matchFrame();  // R+781: count 600, the punch lands
  // The knock-out freezes the clock at 1200 and gives red its win on the landing frame itself.
  EXPECT_EQ(roundView(), (RoundView{KnockOut, 0, 1, 1, 0, 1200}));
  EXPECT_EQ(viewOf(player2), (FighterView{KnockedOut, 0, 0, 6, SpecialReady, CommandNone}));
  EXPECT_EQ(frameSounds(), (Sounds{kWeakHit, kKoCall}));
  EXPECT_TRUE(textShown("K.O."));

  // The knock-out close runs counts 1 to 119, so the reset comes on the 120th frame after the
  // landing.
  for (int n = 1; n <= 119; ++n) {
    SCOPED_TRACE("knock-out count " + std::to_string(n));
    matchFrame();
    EXPECT_EQ(roundView(), (RoundView{KnockOut, n, 1, 1, 0, 1200}));
    EXPECT_EQ(player2.stateFrames, n) << "the fighters are still updated";
    EXPECT_EQ(frameSounds(), Sounds{});
  }

  // The reset goes straight to round 2 with phaseFrames -1, while the wins carry over.
  matchFrame();  // R+901: the round reset, drawn with no message and no call
  EXPECT_EQ(roundView(), (RoundView{Intro, -1, 2, 1, 0, 1800}));
  EXPECT_EQ(viewOf(player1), kPlayer1AtStart);
  EXPECT_EQ(viewOf(player2), kPlayer2AtStart);
  EXPECT_EQ(frameSounds(), Sounds{});
  EXPECT_EQ(frameTexts().size(), 3u) << "only the clock and the two win counts";

  matchFrame();  // R+902
  EXPECT_EQ(roundView(), (RoundView{Intro, 0, 2, 1, 0, 1800}));
  EXPECT_EQ(frameSounds(), Sounds{roundCall(2)});
}

// A key pressed on a count of the introduction is taken up by the fight's
// first fighter update only from count 140 on.
struct IntroPress {
  // The intro count on which the keys first go down.
  int count;
  int heldFor;  // frames the keys stay down
  bool kept;
};

std::ostream& operator<<(std::ostream& os, const IntroPress& c) {
  return os << "count " << c.count << " held " << c.heldFor;
}

class RoundIntroPressTest : public RoundTest, public ::testing::WithParamInterface<IntroPress> {};

// matchFrames(count) ends on intro count count-1, so the first held frame is intro count `count`.
TEST_P(RoundIntroPressTest, LateIntroductionPressStartsTheFight) {
  const IntroPress& c = GetParam();
  matchFrames(c.count);
  for (int i = 0; i < c.heldFor; ++i) matchFrame({KeyW, KeyDown});
  // KeyW buffers player 1's punch and KeyDown player 2's kick.
  EXPECT_EQ(player1.bufferedCommand, c.kept ? CommandPunch : CommandNone);
  EXPECT_EQ(player2.bufferedCommand, c.kept ? CommandKick : CommandNone);

  while (roundState.phase == Intro) matchFrame();
  ASSERT_EQ(roundState.phaseFrames, 0);
  matchFrame();  // the first fighter update
  EXPECT_EQ(player1.state, c.kept ? Punch : Idle);
  EXPECT_EQ(player2.state, c.kept ? Kick : Idle);
  EXPECT_EQ(player1.stateFrames, 0);
  EXPECT_EQ(player2.stateFrames, 0);
  // The first fighter update uses up the buffered command, whether or not it acted on it.
  EXPECT_EQ(player1.bufferedCommand, CommandNone);
  EXPECT_EQ(player2.bufferedCommand, CommandNone);
}

// {139, 10, false} holds the keys from count 139 through 148, which covers the window from 140 on,
// and still keeps nothing. Only a press that first goes down on count 140 or later is kept.
INSTANTIATE_TEST_SUITE_P(Round, RoundIntroPressTest,
                         ::testing::Values(IntroPress{100, 1, false}, IntroPress{139, 1, false},
                                           IntroPress{139, 10, false}, IntroPress{140, 1, true},
                                           IntroPress{160, 1, true}, IntroPress{180, 1, true}));

TEST_F(RoundTest, UntouchedRoundRunsOutOfTimeAfter1800FighterUpdates) {
  // Counts frames from R+1 until the phase leaves Intro and Fight.
  int frame = 0;
  while (roundState.phase == Intro || roundState.phase == Fight) {
    matchFrame();
    ++frame;
    if (roundState.phase == Fight) {
      // Checks the rule that each fight frame's count and the remaining clock sum to 1800.
      ASSERT_EQ(roundState.phaseFrames + roundState.clockFrames, 1800) << "frame R+" << frame;
    }
  }
  // 1981 is 180 intro frames, the switch frame and 1800 clock ticks.
  EXPECT_EQ(frame, 1981);
  EXPECT_EQ(roundView(), (RoundView{TimeUp, 0, 1, 1, 1, 0}));
  // stateFrames starts at 0 on the first update, so 1800 updates end at 1799.
  EXPECT_EQ(player1.stateFrames, 1799);
  EXPECT_EQ(player2.stateFrames, 1799);
  EXPECT_EQ(frameSounds(), Sounds{kTimeUpCall});
  EXPECT_TRUE(textShown("TIME UP"));

  // The time-up close lasts 240 frames: counts 0 to 239 here, then the reset on frame R+2221 =
  // 1981 + 240.
  matchFrames(239);
  EXPECT_EQ(roundView(), (RoundView{TimeUp, 239, 1, 1, 1, 0}));
  matchFrame();  // R+2221
  EXPECT_EQ(roundView(), (RoundView{Intro, -1, 2, 1, 1, 1800}));
  matchFrame();
  EXPECT_EQ(frameSounds(), Sounds{roundCall(2)});
}

struct TimeUpCase {
  // The health each fighter has when the clock runs out.
  int32_t health1, health2;
  // Wins each side should gain: 1 for the higher health, 1 to both on a tie.
  int32_t redWins, blueWins;
};

std::ostream& operator<<(std::ostream& os, const TimeUpCase& c) {
  return os << c.health1 << " against " << c.health2;
}

class RoundTimeUpTest : public RoundTest, public ::testing::WithParamInterface<TimeUpCase> {};

TEST_P(RoundTimeUpTest, MoreHealthWinsAndEqualHealthGivesBothAWin) {
  const TimeUpCase& c = GetParam();
  play::startFightAt(3, 6);
  // With one clock frame left, the next frame is the last tick. For example, health 4 against 3
  // gives red 2 + 1 = 3 wins and leaves blue at 3.
  roundState.phaseFrames = 1799;
  roundState.clockFrames = 1;
  roundState.redWins = 2;
  roundState.blueWins = 3;
  player1.health = c.health1;
  player2.health = c.health2;
  matchFrame();
  EXPECT_EQ(roundView(), (RoundView{TimeUp, 0, 1, 2 + c.redWins, 3 + c.blueWins, 0}));
  EXPECT_EQ(frameSounds(), Sounds{kTimeUpCall});
}

INSTANTIATE_TEST_SUITE_P(Round, RoundTimeUpTest,
                         ::testing::Values(TimeUpCase{4, 4, 1, 1}, TimeUpCase{1, 1, 1, 1},
                                           TimeUpCase{3, 1, 1, 0}, TimeUpCase{1, 3, 0, 1},
                                           TimeUpCase{4, 3, 1, 0}, TimeUpCase{2, 4, 0, 1}));

// A knock-out on the clock's last frame beats the time-up; the clock stays 0.
class RoundLastFrameKnockOutTest : public RoundTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RoundLastFrameKnockOutTest, KnockOutOnTheLastClockFrameIsAKnockOut) {
  const bool both = GetParam();
  play::startFightAt(4, 5);
  roundState.phaseFrames = 1799;
  roundState.clockFrames = 1;
  // stateFrames 9 on a punch makes it land on the next update, which is the clock's last frame.
  player1.state = Punch;
  player1.stateFrames = 9;
  player2.health = 1;
  player2.specialFlag = SpecialReady;
  if (both) {
    player2.state = Punch;
    player2.stateFrames = 9;
    player1.health = 1;
    player1.specialFlag = SpecialReady;
  }
  matchFrame();
  const RoundPhase phase = both ? DoubleKnockOut : KnockOut;
  EXPECT_EQ(roundView(), (RoundView{phase, 0, 1, 1, both ? 1 : 0, 0}));
  const Sounds expected =
      both ? Sounds{kWeakHit, kWeakHit, kDoubleKoCall} : Sounds{kWeakHit, kKoCall};
  EXPECT_EQ(frameSounds(), expected);

  // A knock-out close lasts 120 frames and a double knock-out close 240.
  const int close = both ? 240 : 120;
  for (int n = 1; n < close; ++n) {
    matchFrame();
    ASSERT_EQ(roundView(), (RoundView{phase, n, 1, 1, both ? 1 : 0, 0}));
  }
  matchFrame();
  // Although the clock reached 0, the reset still comes after the close, not a time-up.
  EXPECT_EQ(roundView(), (RoundView{Intro, -1, 2, 1, both ? 1 : 0, 1800}));
}

INSTANTIATE_TEST_SUITE_P(Round, RoundLastFrameKnockOutTest, ::testing::Bool());

TEST_F(RoundTest, DoubleKnockOutCloseLasts240Frames) {
  runIntro();
  matchFrames(5);
  doubleKnockOut();
  ASSERT_EQ(roundState.phase, DoubleKnockOut);
  EXPECT_EQ(frameSounds(), (Sounds{kWeakHit, kWeakHit, kDoubleKoCall}));
  EXPECT_TRUE(textShown("DOUBLE K.O."));
  // The clock stays frozen at its value from the landing frame for the whole close.
  const int32_t clock = roundState.clockFrames;
  matchFrames(239);
  EXPECT_EQ(roundView(), (RoundView{DoubleKnockOut, 239, 1, 1, 1, clock}));
  matchFrame();
  EXPECT_EQ(roundView(), (RoundView{Intro, -1, 2, 1, 1, 1800}));
}

TEST_F(RoundTest, InvalidPhaseDoesNothing) {
  // Phase values outside the known ones, including INT_MIN.
  for (int32_t phase : {-1, 6, 100, INT_MIN}) {
    SCOPED_TRACE(phase);
    play::startFightAt(4, 5);
    roundState.phase = phase;
    roundState.phaseFrames = 7;
    player1.state = Punch;
    player1.stateFrames = 9;
    const RoundView round = roundView();
    const FighterView fighter1 = viewOf(player1);
    const FighterView fighter2 = viewOf(player2);
    for (int n = 0; n < 3; ++n) {
      // Even frames press keys for both fighters and odd frames press none, so any input-driven
      // change would show.
      matchFrame(n % 2 == 0 ? std::vector<int>{KeyW, KeyD, KeyLeft, KeyDown} : std::vector<int>{});
      EXPECT_EQ(roundView(), round);
      EXPECT_EQ(viewOf(player1), fighter1);
      EXPECT_EQ(viewOf(player2), fighter2);
      EXPECT_EQ(frameSounds(), Sounds{});
      // An unknown phase never leaves the match scene.
      EXPECT_EQ(scene, SceneMatch);
    }
  }
}

class MatchTest : public RoundTest {};

// Each double knock-out gives both sides a win, so four of them leave both on 4 wins. That makes
// round 5 the final round, and a double knock-out there gives both 5 wins, which is a draw.
TEST_F(MatchTest, FourDoubleKnockOutsMakeRoundFiveFinalAndAFifthADraw) {
  for (int round = 1; round <= 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    EXPECT_EQ(runIntro(), Sounds{roundCall(round)});
    doubleKnockOut();
    ASSERT_EQ(roundState.phase, DoubleKnockOut);
    // 240 frames cover the close's counts 1 to 240, ending on the next round's reset frame.
    matchFrames(240);
  }
  EXPECT_EQ(roundView(), (RoundView{Intro, -1, 5, 4, 4, 1800}));

  matchFrame();
  EXPECT_EQ(frameSounds(), Sounds{kFinalRoundCall});
  EXPECT_TRUE(textShown("FINAL ROUND"));
  EXPECT_FALSE(textShown("ROUND 5"));
  while (roundState.phase == Intro) matchFrame();

  doubleKnockOut();
  EXPECT_EQ(roundState.phase, DoubleKnockOut);
  EXPECT_EQ(roundState.redWins, 5);
  EXPECT_EQ(roundState.blueWins, 5);
  matchFrames(239);
  EXPECT_EQ(roundState.phase, DoubleKnockOut);
  // Unlike a red or blue win, a draw has no call.
  matchFrame();  // the close's count 240 enters the result: a draw, with no call
  EXPECT_EQ(roundState.phase, MatchOver);
  EXPECT_EQ(roundState.phaseFrames, 0);
  EXPECT_EQ(roundState.roundNumber, 5);
  EXPECT_EQ(frameSounds(), Sounds{});
  EXPECT_TRUE(textShown("DRAW"));
  EXPECT_FALSE(textShown("RED WIN"));
  EXPECT_FALSE(textShown("BLUE WIN"));
}

// Alternating knock-outs reach four wins each; round 9 is the final round and
// its knock-out still gets the whole close before the result.
class MatchFinalRoundTest : public MatchTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MatchFinalRoundTest, FifthWinByKnockOutShowsTheWholeCloseThenTheResult) {
  const bool redWinsLast = GetParam();
  for (int round = 1; round <= 8; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    EXPECT_EQ(runIntro(), Sounds{roundCall(round)});
    // Red wins the odd rounds and blue the even ones, so after round 8 each has 4 wins.
    knockOut(round % 2 == 1);
    ASSERT_EQ(roundState.phase, KnockOut);
    matchFrames(120);
  }
  EXPECT_EQ(roundView(), (RoundView{Intro, -1, 9, 4, 4, 1800}));
  EXPECT_EQ(runIntro(), Sounds{kFinalRoundCall});

  knockOut(redWinsLast);
  EXPECT_EQ(roundState.phase, KnockOut);
  EXPECT_EQ(roundState.redWins, redWinsLast ? 5 : 4);
  EXPECT_EQ(roundState.blueWins, redWinsLast ? 4 : 5);
  for (int n = 1; n <= 119; ++n) {
    matchFrame();
    ASSERT_EQ(roundState.phase, KnockOut) << "count " << n;
    ASSERT_EQ(frameSounds(), Sounds{}) << "count " << n;
  }
  matchFrame();
  EXPECT_EQ(roundState.phase, MatchOver);
  EXPECT_EQ(roundState.phaseFrames, 0);
  EXPECT_EQ(roundState.roundNumber, 9);
  EXPECT_EQ(frameSounds(), Sounds{redWinsLast ? kRedWinCall : kBlueWinCall});
  EXPECT_TRUE(textShown(redWinsLast ? "RED WIN" : "BLUE WIN"));
  Fighter& loser = redWinsLast ? player2 : player1;
  // The result follows the close directly, so the loser keeps its knocked-out state.
  EXPECT_EQ(loser.state, KnockedOut) << "no reset after the last round";
}

INSTANTIATE_TEST_SUITE_P(Match, MatchFinalRoundTest, ::testing::Bool());

TEST_F(MatchTest, ResultShowsFor240FramesThenTheTitleWithAllMusicStopped) {
  // Puts the match on the result phase directly, with made-up round, win and clock values to check
  // that they stay untouched.
  play::startPhaseAt(MatchOver, 4, 5);
  roundState.roundNumber = 7;
  roundState.redWins = 2;
  roundState.blueWins = 5;
  roundState.clockFrames = 640;
  player1.state = KnockedOut;
  player1.health = 0;

  for (int n = 1; n <= 239; ++n) {
    matchFrame();
    ASSERT_EQ(roundView(), (RoundView{MatchOver, n, 7, 2, 5, 640}));
    ASSERT_EQ(scene, SceneMatch);
    ASSERT_EQ(frameSounds(), Sounds{}) << "count " << n;
  }
  matchFrame();  // count 240: the match end, still drawn as a match frame
  // On count 240 the scene moves to the title, yet the view still reads count 240 and the texts
  // are those of the result.
  EXPECT_EQ(scene, SceneTitle);
  EXPECT_EQ(frameSounds(), kAllMusicStopped);
  EXPECT_TRUE(textShown("BLUE WIN"));
  EXPECT_EQ(roundView(), (RoundView{MatchOver, 240, 7, 2, 5, 640}));

  // The next match from the title starts clean.
  setKeys({});
  setKeys({KeyS});
  runTitleScene();
  EXPECT_EQ(scene, SceneMatch);
  EXPECT_EQ(roundView(), (RoundView{Intro, -1, 1, 0, 0, 1800}));
  EXPECT_EQ(viewOf(player1), kPlayer1AtStart);
  EXPECT_EQ(viewOf(player2), kPlayer2AtStart);
  // A match started from the title plays music track frameCounter % 5, so a frameCounter of 12
  // gives "bgm2".
  EXPECT_EQ(frameSounds(), Sounds{"bgm" + std::to_string(frameCounter % 5)});
  matchFrame();
  EXPECT_EQ(roundView(), (RoundView{Intro, 0, 1, 0, 0, 1800}));
  EXPECT_EQ(frameSounds(), Sounds{roundCall(1)});
}

TEST_F(MatchTest, PlayedMatchEndsOnItsResultCount240) {
  for (int round = 1; round <= 5; ++round) {
    runIntro();
    knockOut(true);
    ASSERT_EQ(roundState.phase, KnockOut);
    if (round < 5)
      matchFrames(120);
  }
  // After the fifth knock-out, close counts 1 to 119 still read KnockOut. Count 120 enters the
  // result instead of a reset.
  matchFrames(119);
  EXPECT_EQ(roundState.phase, KnockOut);
  matchFrame();  // the round exit on frame X enters the result
  ASSERT_EQ(roundView(), (RoundView{MatchOver, 0, 5, 5, 0, roundState.clockFrames}));
  EXPECT_EQ(frameSounds(), Sounds{kRedWinCall});
  matchFrames(239);
  EXPECT_EQ(scene, SceneMatch);
  // The result holds counts 0 to 239 in the match scene, and count 240 returns to the title.
  matchFrame();  // X+240
  EXPECT_EQ(scene, SceneTitle);
  EXPECT_EQ(frameSounds(), kAllMusicStopped);
}

}  // namespace

// Hits between the two fighters: landing frames, reach, damage, the fire
// sound, trades, attacks cancelled by a hit, the undoing of steps that meet,
// and the phases in which hits land or pass without effect.
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/game_fixture.h"
#include "tests/support/play_helpers.h"

namespace {

using play::FighterView;
using play::kKeys1;
using play::kKeys2;
using play::PlayerKeys;
using play::roundView;
using play::startFightAt;
using play::startPhaseAt;
using play::viewOf;
using Sounds = std::vector<std::string>;

using sounds::kDoubleKoCall;
using sounds::kFire;
using sounds::kKoCall;
using sounds::kRisingHit;
using sounds::kStep;
using sounds::kStrongHit;
using sounds::kWeakHit;

// Fixture for the hit tests: the match itself comes from GameLogicTest, and this class adds a way
// to wait, with no key held, until a condition about the fighters becomes true.
class HitTest : public GameLogicTest {
 protected:
  // Runs match frames with no key until `done` holds; returns how many ran
  // (at most `limit`).
  template <typename Done>
  int framesUntil(Done done, int limit) {
    // Counting starts at 1, so the result is the number of match frames run up to and including
    // the first one after which `done` holds.
    for (int n = 1; n <= limit; ++n) {
      matchFrame();
      if (done())
        return n;
    }
    // -1 means the condition never held within `limit` frames, so an EXPECT_EQ on a frame count
    // fails instead of matching by chance.
    return -1;
  }
};

// Player 1 on cell 3 kicks player 2 on cell 5. The distance is two, which is the kick's reach, so
// the kick lands on the update where its stateFrames reaches 30.
TEST_F(HitTest, KickFromTwoCellsLandsOnItsThirtiethFrame) {
  startFightAt(3, 5);
  // An attack key starts the kick at once with stateFrames 0. Only steps make a sound here, so the
  // frame is silent.
  matchFrame({KeyS});  // frame F
  EXPECT_EQ(player1.state, Kick);
  EXPECT_EQ(player1.stateFrames, 0);
  EXPECT_EQ(frameSounds(), Sounds{});

  for (int t = 1; t <= 29; ++t) {
    SCOPED_TRACE("frame F+" + std::to_string(t));
    matchFrame();
    EXPECT_EQ(player1.state, Kick);
    EXPECT_EQ(player1.stateFrames, t);
    // FighterView compares state, stateFrames, health, cell, specialFlag and bufferedCommand in
    // that order. The victim's idle count rises with the kick's own count.
    EXPECT_EQ(viewOf(player2), (FighterView{Idle, t, 4, 5, SpecialNotEarned, CommandNone}));
    EXPECT_EQ(frameSounds(), Sounds{});
  }

  matchFrame();  // F+30
  // Health falls by the kick's 2, from 4 to 2. That takes the victim to 2 or below, which turns
  // its special from not earned to ready, and the fire sound comes before the hit sound.
  EXPECT_EQ(viewOf(player2), (FighterView{HitByKick, 0, 2, 5, SpecialReady, CommandNone}));
  // Landing does not interrupt the attacker: its count goes on from 30 toward the kick's end at
  // 90.
  EXPECT_EQ(viewOf(player1), (FighterView{Kick, 30, 4, 3, SpecialNotEarned, CommandNone}));
  EXPECT_EQ(frameSounds(), (Sounds{kFire, kStrongHit}));
  EXPECT_EQ(roundState.phase, Fight);

  // The attacker is idle again at F+90, the victim at F+93.
  EXPECT_EQ(framesUntil([] { return player1.state == Idle; }, 100), 60);
  // The stun starts at F+30 and lasts 63 frames, so it ends at F+93, three frames after the
  // attacker went idle at F+90.
  EXPECT_EQ(player2.state, HitByKick);
  // This count starts from the frame in which player 1 became idle, hence 3 and not 93.
  EXPECT_EQ(framesUntil([] { return player2.state == Idle; }, 100), 3);
  EXPECT_EQ(player2.health, 2);
}

// One miss scenario: the victim's starting cell, the keys it presses on the landing frame, and the
// cell it must be on after that frame.
struct KickMiss {
  const char* name;
  int32_t victimCell;
  std::vector<int> victimKeysOnLanding;
  int32_t victimCellAfterLanding;
};

// Gives parameterized failures a readable case name instead of a byte dump.
std::ostream& operator<<(std::ostream& os, const KickMiss& c) {
  return os << c.name;
}

class HitKickMissTest : public HitTest, public ::testing::WithParamInterface<KickMiss> {};

TEST_P(HitKickMissTest, KickOutOfReachOnItsLandingFrameMissesForGood) {
  const KickMiss& c = GetParam();
  startFightAt(3, c.victimCell);
  matchFrame({KeyS});
  matchFrames(29);
  // The victim's keys take effect in the same update in which the kick checks its reach. Steps are
  // resolved before hits, so a step away on this frame is enough to escape.
  matchFrame(c.victimKeysOnLanding);  // F+30, the landing frame
  EXPECT_EQ(player1.stateFrames, 30);
  EXPECT_EQ(player2.cell, c.victimCellAfterLanding);
  EXPECT_EQ(player2.health, 4);
  EXPECT_EQ(player2.specialFlag, SpecialNotEarned);
  for (const std::string& s : frameSounds()) EXPECT_NE(s, kStrongHit);

  // Nothing lands later in the kick either, even once the victim is back in reach.
  for (int t = 31; t <= 90; ++t) {
    // At F+40 player 2 steps left, back into kick reach while the kick still runs. Health must
    // stay 4, because reach is tested only on the landing frame.
    matchFrame(t == 40 ? std::vector<int>{KeyLeft} : std::vector<int>{});
    ASSERT_EQ(player2.health, 4) << "frame F+" << t;
  }
  // F+90 is the kick's end frame, so the attacker is idle again.
  EXPECT_EQ(player1.state, Idle);
}

// Both cases end with the victim three cells away at F+30: one starts there, the other starts at
// two and steps right on the landing frame.
INSTANTIATE_TEST_SUITE_P(
    Hit, HitKickMissTest,
    ::testing::Values(KickMiss{"distance three", 6, {}, 6},
                      KickMiss{"victim steps away on the landing frame", 5, {KeyRight}, 6}));

// Reach, damage, victim state and hit sound of each attack, for either attacker.
enum class AttackKind { Punch, Kick, Special };

// The facts one attack must show in a landing test; landsAfter is counted from the update that
// starts the attack.
struct AttackRule {
  AttackKind kind;
  int landsAfter;  // frames after the frame the attack starts
  int32_t reach;
  int32_t damage;
  int32_t victimState;
  std::string hitSound;
};

const AttackRule kPunchRule{AttackKind::Punch, 10, 1, 1, HitByPunch, kWeakHit};
const AttackRule kKickRule{AttackKind::Kick, 30, 2, 2, HitByKick, kStrongHit};
const AttackRule kSpecialRule{AttackKind::Special, 10, 1, 2, HitBySpecial, kRisingHit};

// A special is started by both attack keys in one update. The caller must make the attacker's
// special ready first, or the same keys give a plain kick.
std::vector<int> attackKeys(AttackKind kind, const PlayerKeys& keys) {
  switch (kind) {
    case AttackKind::Punch:
      return {keys.punch};
    case AttackKind::Kick:
      return {keys.kick};
    case AttackKind::Special:
      return {keys.punch, keys.kick};
  }
  // Reached only by a value outside the three enumerators.
  return {};
}

struct ReachCase {
  AttackRule rule;
  bool player2Attacks;
  int32_t distance;
};

// The names array relies on the enumerators keeping the order Punch, Kick, Special.
std::ostream& operator<<(std::ostream& os, const ReachCase& c) {
  const char* names[] = {"punch", "kick", "special"};
  return os << (c.player2Attacks ? "player 2 " : "player 1 ")
            << names[static_cast<int>(c.rule.kind)] << " at distance " << c.distance;
}

class HitReachTest : public HitTest, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(HitReachTest, AttackLandsOnceWithinReachOnItsLandingFrame) {
  const ReachCase& c = GetParam();
  // The attacker's side changes with the parameter, but player 1 always stands on cell 4, left of
  // player 2, so distance is simply the cell difference.
  startFightAt(4, 4 + c.distance);
  Fighter& attacker = c.player2Attacks ? player2 : player1;
  Fighter& victim = c.player2Attacks ? player1 : player2;
  const int32_t victimCell = victim.cell;
  // Without this the two attack keys would start a kick and the case would test the wrong attack.
  if (c.rule.kind == AttackKind::Special)
    attacker.specialFlag = SpecialReady;

  matchFrame(attackKeys(c.rule.kind, c.player2Attacks ? kKeys2 : kKeys1));
  // After these frames the attack sits one update short of its landing frame.
  matchFrames(c.rule.landsAfter - 1);
  EXPECT_EQ(victim.health, 4) << "nothing lands before the landing frame";

  matchFrame();  // the landing frame
  // Example: a kick at distance 2 lands because 2 <= 2, while a punch or special at distance 2
  // misses because its reach is 1.
  const bool lands = c.distance <= c.rule.reach;
  if (lands) {
    const int32_t health = 4 - c.rule.damage;
    // Example: a punch takes 4 to 3, so no fire; a kick or special takes 4 to 2, which earns the
    // special and plays the fire sound first.
    const bool fire = health <= 2;
    EXPECT_EQ(viewOf(victim), (FighterView{c.rule.victimState, 0, health, victimCell,
                                           fire ? SpecialReady : SpecialNotEarned, CommandNone}));
    const Sounds expected = fire ? Sounds{kFire, c.rule.hitSound} : Sounds{c.rule.hitSound};
    EXPECT_EQ(frameSounds(), expected);
  } else {
    EXPECT_EQ(viewOf(victim),
              (FighterView{Idle, c.rule.landsAfter, 4, victimCell, SpecialNotEarned, CommandNone}));
    EXPECT_EQ(frameSounds(), Sounds{});
  }
  EXPECT_EQ(attacker.health, 4) << "the attacker is not touched by its own hit";

  const int32_t healthAfterLanding = victim.health;
  // 100 frames outlast the longest attack, the kick at 90, so a second landing would show here.
  matchFrames(100);
  EXPECT_EQ(victim.health, healthAfterLanding) << "an attack lands at most once";
}

// 3 rules times 2 attackers times 3 distances gives 18 cases, each with the attacker on cell 4.
std::vector<ReachCase> reachCases() {
  std::vector<ReachCase> cases;
  for (const AttackRule& rule : {kPunchRule, kKickRule, kSpecialRule}) {
    for (bool player2Attacks : {false, true}) {
      for (int32_t distance = 1; distance <= 3; ++distance) {
        cases.push_back({rule, player2Attacks, distance});
      }
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Hit, HitReachTest, ::testing::ValuesIn(reachCases()));

// What a landed hit does to a victim with less than full health or a special
// already earned or spent.
struct DamageCase {
  AttackRule rule;
  int32_t health;
  uint8_t flag;
  int32_t healthAfter;
  int32_t stateAfter;
  uint8_t flagAfter;
  // The expected sounds of the landing frame, in the order they are played.
  Sounds sounds;  // the hit sounds, then the announcer's knock-out call
};

std::ostream& operator<<(std::ostream& os, const DamageCase& c) {
  const char* names[] = {"punch", "kick", "special"};
  return os << names[static_cast<int>(c.rule.kind)] << " on health " << c.health << " flag "
            << static_cast<int>(c.flag);
}

class HitDamageTest : public HitTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(HitDamageTest, HitLowersHealthEarnsTheSpecialOnceAndKnocksOutAtZero) {
  const DamageCase& c = GetParam();
  startFightAt(4, 5);
  player2.health = c.health;
  player2.specialFlag = c.flag;
  if (c.rule.kind == AttackKind::Special)
    player1.specialFlag = SpecialReady;

  matchFrame(attackKeys(c.rule.kind, kKeys1));
  // The start update plus landsAfter more updates ends exactly on the landing frame.
  matchFrames(c.rule.landsAfter);
  EXPECT_EQ(viewOf(player2),
            (FighterView{c.stateAfter, 0, c.healthAfter, 5, c.flagAfter, CommandNone}));
  EXPECT_EQ(frameSounds(), c.sounds);
}

// Fire is heard only when the special goes from not earned to ready and the victim keeps some
// health. At zero health the victim is KnockedOut, the flag is left as it was, and the knock-out
// call follows the hit sound.
INSTANTIATE_TEST_SUITE_P(
    Hit, HitDamageTest,
    ::testing::Values(
        DamageCase{kPunchRule, 4, SpecialNotEarned, 3, HitByPunch, SpecialNotEarned, {kWeakHit}},
        DamageCase{kPunchRule, 3, SpecialNotEarned, 2, HitByPunch, SpecialReady, {kFire, kWeakHit}},
        DamageCase{kPunchRule, 3, SpecialSpent, 2, HitByPunch, SpecialSpent, {kWeakHit}},
        DamageCase{kPunchRule, 2, SpecialReady, 1, HitByPunch, SpecialReady, {kWeakHit}},
        DamageCase{kPunchRule, 1, SpecialReady, 0, KnockedOut, SpecialReady, {kWeakHit, kKoCall}},
        DamageCase{kKickRule, 4, SpecialNotEarned, 2, HitByKick, SpecialReady, {kFire, kStrongHit}},
        DamageCase{kKickRule, 3, SpecialNotEarned, 1, HitByKick, SpecialReady, {kFire, kStrongHit}},
        DamageCase{kKickRule, 2, SpecialSpent, 0, KnockedOut, SpecialSpent, {kStrongHit, kKoCall}},
        DamageCase{kKickRule, 1, SpecialReady, 0, KnockedOut, SpecialReady, {kStrongHit, kKoCall}},
        DamageCase{
            kSpecialRule, 3, SpecialNotEarned, 1, HitBySpecial, SpecialReady, {kFire, kRisingHit}},
        DamageCase{
            kSpecialRule, 1, SpecialSpent, 0, KnockedOut, SpecialSpent, {kRisingHit, kKoCall}}));

// Player 1 kicks at F, and player 2 punches at F+20. The punch lands 10 frames later, at F+30, the
// same frame as the kick, and both hits land.
TEST_F(HitTest, KickAndPunchLandingOnTheSameFrameTrade) {
  startFightAt(4, 5);
  matchFrame({KeyS});  // F
  matchFrames(19);
  // KeyUp is player 2's punch key.
  matchFrame({KeyUp});  // F+20
  EXPECT_EQ(player1.stateFrames, 20);
  EXPECT_EQ(player2.state, Punch);
  EXPECT_EQ(player2.stateFrames, 0);
  matchFrames(9);

  // Player 1's kick is resolved first (fire, strong hit), then player 2's punch (weak hit). Player
  // 1 falls only from 4 to 3, so there is no second fire.
  matchFrame();  // F+30: kick at 30, punch at 10
  EXPECT_EQ(viewOf(player2), (FighterView{HitByKick, 0, 2, 5, SpecialReady, CommandNone}));
  // The punch replaces the kick with a stun of its own, starting at 0.
  EXPECT_EQ(viewOf(player1), (FighterView{HitByPunch, 0, 3, 4, SpecialNotEarned, CommandNone}));
  EXPECT_EQ(frameSounds(), (Sounds{kFire, kStrongHit, kWeakHit}));
  EXPECT_EQ(roundState.phase, Fight);

  // A punch stun of 21 frames ends at F+51, and a kick stun of 63 ends at F+93. The second count
  // runs from F+51, hence 42.
  EXPECT_EQ(framesUntil([] { return player1.state == Idle; }, 100), 21);  // F+51
  EXPECT_EQ(framesUntil([] { return player2.state == Idle; }, 100), 42);  // F+93
}

// With player 1 starting at health 3, the punch also brings it to 2, so both fighters earn the
// special in one frame.
TEST_F(HitTest, TradeWithBothEarningFireSoundsEachFireBeforeItsHit) {
  startFightAt(4, 5);
  player1.health = 3;
  matchFrame({KeyS});
  matchFrames(19);
  matchFrame({KeyUp});
  matchFrames(10);
  EXPECT_EQ(viewOf(player1), (FighterView{HitByPunch, 0, 2, 4, SpecialReady, CommandNone}));
  EXPECT_EQ(viewOf(player2), (FighterView{HitByKick, 0, 2, 5, SpecialReady, CommandNone}));
  // Player 2's fire and the kick on it, then player 1's fire and the punch on it.
  EXPECT_EQ(frameSounds(), (Sounds{kFire, kStrongHit, kFire, kWeakHit}));
}

// Player 2 starts three cells away and steps into reach on the landing frame. Its step sound comes
// first, showing that steps are taken before hits are checked.
TEST_F(HitTest, StepIntoReachOnTheLandingFrameIsHitAfterItsStepSound) {
  startFightAt(3, 6);
  matchFrame({KeyS});
  matchFrames(29);
  matchFrame({KeyLeft});  // F+30: player 2 steps from 6 to 5, into the kick's reach
  EXPECT_EQ(viewOf(player2), (FighterView{HitByKick, 0, 2, 5, SpecialReady, CommandNone}));
  // The hit replaces the step's state but leaves its stepDelta of -1.
  EXPECT_EQ(player2.stepDelta, -1);
  EXPECT_EQ(frameSounds(), (Sounds{kStep, kFire, kStrongHit}));
}

// Both hits land together and take each fighter to 0. Neither flag changes and no fire plays,
// because both specials are already ready.
TEST_F(HitTest, TradeAtLowHealthIsADoubleKnockOutWithoutFire) {
  startFightAt(4, 5);
  player1.health = 1;
  player1.specialFlag = SpecialReady;
  player2.health = 2;
  player2.specialFlag = SpecialReady;
  matchFrame({KeyS});
  matchFrames(19);
  matchFrame({KeyUp});
  matchFrames(9);

  matchFrame();  // F+30
  EXPECT_EQ(viewOf(player1), (FighterView{KnockedOut, 0, 0, 4, SpecialReady, CommandNone}));
  EXPECT_EQ(viewOf(player2), (FighterView{KnockedOut, 0, 0, 5, SpecialReady, CommandNone}));
  EXPECT_EQ(frameSounds(), (Sounds{kStrongHit, kWeakHit, kDoubleKoCall}));
  EXPECT_EQ(roundState.phase, DoubleKnockOut);
  EXPECT_EQ(roundState.phaseFrames, 0);
  // A double knock-out gives each side one win.
  EXPECT_EQ(roundState.redWins, 1);
  EXPECT_EQ(roundState.blueWins, 1);
}

// Both punches start in one update and reach their landing frame together, so neither cancels the
// other.
TEST_F(HitTest, TwoPunchesStartedTogetherBothLand) {
  startFightAt(4, 5);
  matchFrame({KeyW, KeyUp});
  matchFrames(9);
  matchFrame();
  EXPECT_EQ(viewOf(player1), (FighterView{HitByPunch, 0, 3, 4, SpecialNotEarned, CommandNone}));
  EXPECT_EQ(viewOf(player2), (FighterView{HitByPunch, 0, 3, 5, SpecialNotEarned, CommandNone}));
  EXPECT_EQ(frameSounds(), (Sounds{kWeakHit, kWeakHit}));
}

class HitKickAgainstPunchTest : public HitTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HitKickAgainstPunchTest, AtDistanceTwoTheKickLandsAndThePunchMisses) {
  const bool player2Kicks = GetParam();
  // At distance two only the kick reaches, since the punch's reach is 1, so the punch's landing
  // frame passes with no hit and no sound.
  startFightAt(3, 5);
  Fighter& kicker = player2Kicks ? player2 : player1;
  Fighter& puncher = player2Kicks ? player1 : player2;
  const PlayerKeys& kickerKeys = player2Kicks ? kKeys2 : kKeys1;
  const PlayerKeys& puncherKeys = player2Kicks ? kKeys1 : kKeys2;
  matchFrame({kickerKeys.kick});
  matchFrames(19);
  matchFrame({puncherKeys.punch});
  matchFrames(10);  // both land on this frame
  EXPECT_EQ(puncher.state, HitByKick);
  EXPECT_EQ(puncher.health, 2);
  // The kicker is untouched and still kicking.
  EXPECT_EQ(kicker.state, Kick);
  EXPECT_EQ(kicker.health, 4);
  EXPECT_EQ(frameSounds(), (Sounds{kFire, kStrongHit}));
}

INSTANTIATE_TEST_SUITE_P(Hit, HitKickAgainstPunchTest, ::testing::Bool());

// Player 2 punches one frame after player 1, so player 1's punch lands first, while player 2's
// punch is one frame short of its own landing.
TEST_F(HitTest, PunchHitOnItsNinthFrameNeverLands) {
  startFightAt(4, 5);
  matchFrame({KeyW});   // F
  matchFrame({KeyUp});  // F+1
  matchFrames(8);
  EXPECT_EQ(player2.state, Punch);
  EXPECT_EQ(player2.stateFrames, 8);

  // The stun replaces the punch before it can reach its landing frame, so it never lands.
  matchFrame();  // F+10: player 1's punch lands on player 2's punch at 9 and cancels it
  EXPECT_EQ(viewOf(player2), (FighterView{HitByPunch, 0, 3, 5, SpecialNotEarned, CommandNone}));
  EXPECT_EQ(frameSounds(), Sounds{kWeakHit});

  for (int t = 11; t <= 60; ++t) {
    matchFrame();
    ASSERT_EQ(player1.health, 4) << "frame F+" << t;
    ASSERT_NE(player1.state, HitByPunch) << "frame F+" << t;
  }
}

// At stateFrames 34 the kick stun is inside its buffering window, which starts at 30, so the press
// in the next update is remembered.
TEST_F(HitTest, StunnedFighterHitAgainStartsTheNewStunAndLosesItsBufferedCommand) {
  startFightAt(4, 5);
  player2.state = HitByKick;
  player2.stateFrames = 34;
  player2.health = 2;
  player2.specialFlag = SpecialReady;
  player1.state = Punch;
  player1.stateFrames = 5;

  matchFrame({KeyUp});  // the stun's buffering window remembers a punch
  EXPECT_EQ(player2.bufferedCommand, CommandPunch);
  matchFrames(3);
  // Player 1's punch reaches 10 here, since 5 + 1 + 3 + 1 = 10. The new stun starts at 0 and the
  // remembered punch is cleared.
  matchFrame();  // player 1's punch lands, stun at 39
  EXPECT_EQ(viewOf(player2), (FighterView{HitByPunch, 0, 1, 5, SpecialReady, CommandNone}));
  EXPECT_EQ(frameSounds(), Sounds{kWeakHit});

  // The new stun runs its own 21 frames and no punch follows it.
  matchFrames(20);
  EXPECT_EQ(player2.state, HitByPunch);
  EXPECT_EQ(player2.stateFrames, 20);
  matchFrame();
  EXPECT_EQ(player2.state, Idle);
  EXPECT_EQ(player2.stateFrames, 0);
  matchFrames(15);
  EXPECT_EQ(player1.health, 4);
}

// The stun at 15 is past its buffering start of 10, so the kick press is remembered. Player 1's
// punch is timed to land on the frame the stun ends.
TEST_F(HitTest, AttackStartedFromTheBufferInTheFrameOfAHitIsGone) {
  startFightAt(4, 5);
  player2.state = HitByPunch;
  player2.stateFrames = 15;
  player2.health = 3;
  player1.state = Punch;
  player1.stateFrames = 4;

  matchFrame({KeyDown});  // a kick remembered during the stun
  EXPECT_EQ(player2.bufferedCommand, CommandKick);
  matchFrames(4);
  EXPECT_EQ(player2.stateFrames, 20);
  EXPECT_EQ(player1.stateFrames, 9);

  // The stun ends and the kick starts in the same update that player 1's punch lands.
  matchFrame();
  EXPECT_EQ(viewOf(player2), (FighterView{HitByPunch, 0, 2, 5, SpecialReady, CommandNone}));
  // The replaced kick never resumes.
  for (int t = 1; t <= 40; ++t) {
    matchFrame();
    ASSERT_NE(player2.state, Kick) << t;
  }
  EXPECT_EQ(player1.health, 4);
}

// Steps that would bring the fighters onto one cell or past each other are
// undone; the steppers keep their states and sounds. The same in the time-up.
struct OverlapCase {
  const char* name;
  int32_t cell1, cell2;
  std::vector<int> keys;
  int32_t cell1After, cell2After;
  int32_t state1, state2;
  int32_t delta1, delta2;
  // How many step sounds the frame plays. Each stepper keeps its sound even when its step is
  // undone.
  int steps;  // step sounds
};

std::ostream& operator<<(std::ostream& os, const OverlapCase& c) {
  return os << c.name;
}

// Every overlap case runs in both the Fight and the TimeUp phase.
class HitOverlapTest : public HitTest,
                       public ::testing::WithParamInterface<std::tuple<OverlapCase, RoundPhase>> {};

TEST_P(HitOverlapTest, StepsOntoTheSameCellAreUndone) {
  const OverlapCase& c = std::get<0>(GetParam());
  startPhaseAt(std::get<1>(GetParam()), c.cell1, c.cell2);
  matchFrame(c.keys);
  EXPECT_EQ(player1.cell, c.cell1After);
  EXPECT_EQ(player2.cell, c.cell2After);
  EXPECT_EQ(player1.state, c.state1);
  EXPECT_EQ(player2.state, c.state2);
  EXPECT_EQ(player1.stateFrames, 0);
  EXPECT_EQ(player2.stateFrames, 0);
  EXPECT_EQ(player1.stepDelta, c.delta1);
  EXPECT_EQ(player2.stepDelta, c.delta2);
  // Builds `steps` copies of the step sound.
  EXPECT_EQ(frameSounds(), Sounds(static_cast<size_t>(c.steps), kStep));
}

// Examples: from 4 and 6 both would land on 5, so both steps are undone but each keeps its
// stepDelta. From 4 and 5, both stepping right ends on 5 and 6 with no overlap, so both moves
// stand. At the edge, player 2 on cell 9 cannot move (delta 0), and player 1's step onto 9 is
// undone.
INSTANTIATE_TEST_SUITE_P(
    Hit, HitOverlapTest,
    ::testing::Combine(
        ::testing::Values(
            OverlapCase{
                "both step in", 4, 6, {KeyD, KeyLeft}, 4, 6, StepForward, StepForward, 1, -1, 2},
            OverlapCase{"player 1 steps in", 4, 5, {KeyD}, 4, 5, StepForward, Idle, 1, 0, 1},
            OverlapCase{"player 2 steps in", 4, 5, {KeyLeft}, 4, 5, Idle, StepForward, 0, -1, 1},
            OverlapCase{
                "both step right", 4, 5, {KeyD, KeyRight}, 5, 6, StepForward, StepBack, 1, 1, 2},
            OverlapCase{
                "both step left", 4, 5, {KeyA, KeyLeft}, 3, 4, StepBack, StepForward, -1, -1, 2},
            OverlapCase{
                "both step away", 4, 5, {KeyA, KeyRight}, 3, 6, StepBack, StepBack, -1, 1, 2},
            OverlapCase{"step in with a punch", 4, 5, {KeyD, KeyW}, 4, 5, Punch, Idle, 1, 0, 1},
            OverlapCase{"player 2 at the edge",
                        8,
                        9,
                        {KeyD, KeyRight},
                        8,
                        9,
                        StepForward,
                        StepBack,
                        1,
                        0,
                        2}),
        ::testing::Values(Fight, TimeUp)));

// In which phases an attack lands, and what it does there.
struct PhaseCase {
  const char* name;
  RoundPhase phase;
  int32_t redWins, blueWins;
  FighterView victimBefore;
  FighterView victimAfter;
  Sounds sounds;
};

std::ostream& operator<<(std::ostream& os, const PhaseCase& c) {
  return os << c.name;
}

class HitPhaseTest : public HitTest, public ::testing::WithParamInterface<PhaseCase> {};

TEST_P(HitPhaseTest, PunchOnItsLandingFrame) {
  const PhaseCase& c = GetParam();
  startPhaseAt(c.phase, 4, 5);
  roundState.redWins = c.redWins;
  roundState.blueWins = c.blueWins;
  // The victim's cell comes from startPhaseAt, and its bufferedCommand is left at its starting
  // value.
  player2.state = c.victimBefore.state;
  player2.stateFrames = c.victimBefore.stateFrames;
  player2.health = c.victimBefore.health;
  player2.specialFlag = static_cast<uint8_t>(c.victimBefore.specialFlag);

  matchFrame({KeyW});
  matchFrames(9);
  // The round as it stands just before the landing frame; only its phase counter may change across
  // that frame.
  const play::RoundView before = roundView();
  matchFrame();
  EXPECT_EQ(player1.stateFrames, 10);
  EXPECT_EQ(viewOf(player2), c.victimAfter);
  EXPECT_EQ(frameSounds(), c.sounds);
  play::RoundView expected = before;
  expected.phaseFrames += 1;
  EXPECT_EQ(roundView(), expected) << "no win and no phase change";
}

// In KnockOut a fallen victim is hit again and its count restarts, with health staying 0. In
// MatchOver hits still land and can knock out, but without a knock-out call or a win. In TimeUp
// the punch passes, and the victim simply idles for all 11 updates.
INSTANTIATE_TEST_SUITE_P(
    Hit, HitPhaseTest,
    ::testing::Values(PhaseCase{"knock-out close, the knocked-out fighter hit again",
                                KnockOut,
                                1,
                                0,
                                {KnockedOut, 50, 0, 5, SpecialReady, CommandNone},
                                {KnockedOut, 0, 0, 5, SpecialReady, CommandNone},
                                {kWeakHit}},
                      PhaseCase{"match result after a time-up, knocked out",
                                MatchOver,
                                5,
                                3,
                                {Idle, 0, 1, 5, SpecialReady, CommandNone},
                                {KnockedOut, 0, 0, 5, SpecialReady, CommandNone},
                                {kWeakHit}},
                      PhaseCase{"match result after a time-up, fire earned",
                                MatchOver,
                                3,
                                5,
                                {Idle, 0, 3, 5, SpecialNotEarned, CommandNone},
                                {HitByPunch, 0, 2, 5, SpecialReady, CommandNone},
                                {kFire, kWeakHit}},
                      PhaseCase{"time-up, nothing lands",
                                TimeUp,
                                1,
                                1,
                                {Idle, 0, 4, 5, SpecialNotEarned, CommandNone},
                                {Idle, 11, 4, 5, SpecialNotEarned, CommandNone},
                                {}}));

// Both fighters lie knocked out while every attack and step key of both players is pressed on
// alternate frames. Nothing starts and nothing sounds; each fighter only counts to 40.
TEST_F(HitTest, DoubleKnockOutCloseHasNoAttacks) {
  startPhaseAt(DoubleKnockOut, 4, 5);
  for (Fighter* f : {&player1, &player2}) {
    f->state = KnockedOut;
    f->health = 0;
    f->stateFrames = 0;
  }
  for (int t = 1; t <= 40; ++t) {
    matchFrame(t % 2 == 1 ? std::vector<int>{KeyW, KeyS, KeyUp, KeyDown, KeyD, KeyLeft}
                          : std::vector<int>{});
    ASSERT_EQ(frameSounds(), Sounds{}) << t;
  }
  EXPECT_EQ(viewOf(player1), (FighterView{KnockedOut, 40, 0, 4, SpecialNotEarned, CommandNone}));
  EXPECT_EQ(viewOf(player2), (FighterView{KnockedOut, 40, 0, 5, SpecialNotEarned, CommandNone}));
}

}  // namespace

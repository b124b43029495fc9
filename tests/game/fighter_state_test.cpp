// The fighter's frame-by-frame state machine: the idle logic, the lengths,
// buffering windows and special windows of the timed states, the knock-out,
// and the command remembered during a round's introduction.
#include <map>
#include <string>
#include <vector>

#include "tests/support/fighter_helpers.h"

namespace {

using FighterUpdateTest = FighterTest;
using FighterIdleLogicTest = FighterTest;
using FighterStepTimelineTest = FighterTest;
using FighterTimedStateTest = FighterTest;
using FighterSpecialWindowTest = FighterTest;
using FighterKnockedOutTest = FighterTest;
using FighterIntroTest = FighterTest;

// The timed states: buffering runs from bufferFrom to the end frame endAt.
struct Timing {
  int32_t state;
  int32_t bufferFrom;
  int32_t endAt;
};
constexpr Timing kTimings[] = {
    {Punch, 20, 30},     {HitByPunch, 10, 21}, {Kick, 60, 90},
    {HitByKick, 30, 63}, {Special, 40, 70},    {HitBySpecial, 30, 63},
};

// Player 1 as whatever entered `state` has just left it: stateFrames 0.
Fighter enteredIn(int32_t state) {
  Fighter f = redFighter();
  f.state = state;
  f.stateFrames = 0;
  return f;
}

std::string at(int32_t state, int32_t frames) {
  return stateName(state) + "@" + std::to_string(frames);
}

// --- every update ----------------------------------------------------------------

TEST_F(FighterUpdateTest, CountsTheFrameAndTouchesOnlyItsOwnFighter) {
  for (const bool red : {true, false}) {
    SCOPED_TRACE(red ? "player1 updated" : "player2 updated");
    resetMatch();
    Fighter& f = red ? player1 : player2;
    Fighter& other = red ? player2 : player1;
    f.state = HitByKick;
    f.stateFrames = 4;
    f.stepDelta = 1;
    const Fighter otherBefore = other;
    const PlayerKeys& k = keysOf(f);
    releaseAllKeys();
    updateWith(f, {k.left, k.right, k.punch, k.kick, KeyLeft, KeyA});
    EXPECT_EQ(at(f.state, f.stateFrames), at(HitByKick, 5));
    EXPECT_EQ(f.stepDelta, 0);
    EXPECT_EQ(other, otherBefore);
  }
}

TEST_F(FighterUpdateTest, UpdateFightersAdvancesEachFighterOnce) {
  roundState.phase = Fight;
  roundState.phaseFrames = 0;
  setKeys({KeyD, KeyLeft});
  updateFighters();
  EXPECT_EQ(at(player1.state, player1.stateFrames), at(StepForward, 0));
  EXPECT_EQ(at(player2.state, player2.stateFrames), at(StepForward, 0));
  EXPECT_EQ(player1.cell, 4);
  EXPECT_EQ(player2.cell, 5);
  EXPECT_EQ(frameSounds(), (std::vector<std::string>{sounds::kStep, sounds::kStep}));
  setKeys({});
  updateFighters();
  EXPECT_EQ(at(player1.state, player1.stateFrames), at(StepForward, 1));
  EXPECT_EQ(at(player2.state, player2.stateFrames), at(StepForward, 1));
}

// --- the idle logic --------------------------------------------------------------

// Keys as roles, so that one case reads the same for both players.
enum Role { L, R, P, K };

struct IdleCase {
  const char* name;
  bool red;
  int32_t buffered;
  uint8_t flag;
  std::vector<Role> keys;
  int32_t cellChange;  // also the expected stepDelta
  int32_t state;       // -1: what the start state does with no input
  uint8_t flagAfter;
};

// A fresh press beats the remembered command within the step and within the
// attack, but a step and an attack from either source combine.
TEST_F(FighterIdleLogicTest, StepsAndAttacksFromFreshOrRememberedPresses) {
  const IdleCase cases[] = {
      {"both step keys: towards", true, CommandNone, 0, {L, R}, +1, StepForward, 0},
      {"both step keys: towards", false, CommandNone, 0, {L, R}, -1, StepForward, 0},
      {"left key", true, CommandNone, 0, {L}, -1, StepBack, 0},
      {"right key", false, CommandNone, 0, {R}, +1, StepBack, 0},
      {"remembered step", true, CommandStepRight, 0, {}, +1, StepForward, 0},
      {"remembered step", false, CommandStepLeft, 0, {}, -1, StepForward, 0},
      {"fresh step beats remembered", true, CommandStepLeft, 0, {R}, +1, StepForward, 0},
      {"fresh step beats remembered", false, CommandStepRight, 0, {L}, -1, StepForward, 0},
      {"remembered step, fresh punch", true, CommandStepLeft, 0, {P}, -1, Punch, 0},
      {"remembered step, fresh kick", false, CommandStepRight, 0, {K}, +1, Kick, 0},
      {"fresh step, remembered kick", true, CommandKick, 0, {R}, +1, Kick, 0},
      {"fresh step, remembered punch", false, CommandPunch, 0, {L}, -1, Punch, 0},
      {"fresh step and punch", true, CommandNone, 0, {L, P}, -1, Punch, 0},
      {"remembered punch", true, CommandPunch, 0, {}, 0, Punch, 0},
      {"remembered kick", false, CommandKick, 0, {}, 0, Kick, 0},
      {"fresh punch beats remembered kick", true, CommandKick, 0, {P}, 0, Punch, 0},
      {"fresh kick beats remembered punch", true, CommandPunch, 1, {K}, 0, Kick, 1},
      {"fresh punch beats remembered special", false, CommandSpecial, 1, {P}, 0, Punch, 1},
      {"remembered special, ready", true, CommandSpecial, 1, {}, 0, Special, 255},
      {"remembered special, not earned", true, CommandSpecial, 0, {}, 0, -1, 0},
      {"remembered special, spent", false, CommandSpecial, 255, {}, 0, -1, 255},
      {"both attack keys, not earned", true, CommandNone, 0, {P, K}, 0, Kick, 0},
      {"both attack keys, ready", true, CommandNone, 1, {P, K}, 0, Special, 255},
      {"both attack keys, ready", false, CommandNone, 1, {P, K}, 0, Special, 255},
      {"both attack keys, spent", false, CommandNone, 255, {P, K}, 0, Kick, 255},
      {"a step and both attack keys, ready", true, CommandNone, 1, {R, P, K}, +1, Special, 255},
      {"remembered step and both attack keys", false, CommandStepLeft, 0, {P, K}, -1, Kick, 0},
      {"nothing", true, CommandNone, 0, {}, 0, -1, 0},
  };
  // Idle, a step in progress, and a step that ends in this very update: all
  // three run the same logic.
  struct Start {
    int32_t state, frames, quietState, quietFrames;
  };
  const Start starts[] = {
      {Idle, 5, Idle, 6}, {StepBack, 2, StepBack, 3}, {StepForward, 5, Idle, 0}};
  for (const Start& start : starts) {
    for (const IdleCase& c : cases) {
      SCOPED_TRACE(std::string(c.red ? "player1: " : "player2: ") + c.name + ", flag " +
                   std::to_string(c.flag) + ", from " + at(start.state, start.frames));
      releaseAllKeys();
      Fighter f = c.red ? redFighter() : blueFighter();
      f.state = start.state;
      f.stateFrames = start.frames;
      f.bufferedCommand = c.buffered;
      f.specialFlag = c.flag;
      const int32_t cellBefore = f.cell;
      const PlayerKeys& k = keysOf(f);
      const int codes[] = {k.left, k.right, k.punch, k.kick};
      std::vector<int> down;
      for (const Role r : c.keys) down.push_back(codes[r]);

      updateWith(f, down);

      const std::string expected =
          c.state >= 0 ? at(c.state, 0) : at(start.quietState, start.quietFrames);
      EXPECT_EQ(at(f.state, f.stateFrames), expected);
      EXPECT_EQ(f.cell - cellBefore, c.cellChange);
      EXPECT_EQ(f.stepDelta, c.cellChange);
      EXPECT_EQ(int{f.specialFlag}, int{c.flagAfter});
      EXPECT_EQ(commandName(f.bufferedCommand), "CommandNone") << "used or not, it is gone";
      EXPECT_EQ(frameSounds(), c.cellChange != 0 ? std::vector<std::string>{sounds::kStep}
                                                 : std::vector<std::string>{});
    }
  }
}

// A step stopped at the floor's edge is still a step, with its sound.
TEST_F(FighterIdleLogicTest, AStepStoppedAtTheEdgeStillTakesTheStepAndItsSound) {
  player1.cell = 0;
  player1.stateFrames = 0;
  releaseAllKeys();
  updateWith(player1, {KeyA});
  EXPECT_EQ(at(player1.state, player1.stateFrames), at(StepBack, 0));
  EXPECT_EQ(player1.cell, 0);
  EXPECT_EQ(player1.stepDelta, 0);
  EXPECT_EQ(frameSounds(), std::vector<std::string>{sounds::kStep});
}

// --- steps over time -------------------------------------------------------------

struct StepPress {
  const char* name;
  int frame;  // stateFrames of the step in the frame of the press
  std::vector<int> keys;
  int32_t state;
  int32_t cell;
};

// Player 1 steps right from cell 3 to 4; each case presses keys once, later.
TEST_F(FighterStepTimelineTest, AStepLastsSixFramesAndTakesKeysInEveryOne) {
  const StepPress cases[] = {
      {"no key", 0, {}, Idle, 4},
      {"right again mid-step", 3, {KeyD}, StepForward, 5},
      {"left mid-step", 5, {KeyA}, StepBack, 3},
      {"right in the frame the step ends", 6, {KeyD}, StepForward, 5},
      {"punch mid-step", 2, {KeyW}, Punch, 4},
      {"kick in the frame the step ends", 6, {KeyS}, Kick, 4},
      {"step and punch together", 4, {KeyD, KeyW}, Punch, 5},
      {"punch after the step ended", 7, {KeyW}, Punch, 4},
  };
  for (const StepPress& c : cases) {
    SCOPED_TRACE(c.name);
    releaseAllKeys();
    player1 = redFighter();
    updateWith(player1, {KeyD});
    ASSERT_EQ(at(player1.state, player1.stateFrames), at(StepForward, 0));
    ASSERT_EQ(player1.cell, 4);
    for (int n = 1; n <= 8; ++n) {
      const bool press = n == c.frame;
      updateWith(player1, press ? c.keys : std::vector<int>{});
      if (press) {
        EXPECT_EQ(at(player1.state, player1.stateFrames), at(c.state, 0)) << "frame " << n;
        EXPECT_EQ(player1.cell, c.cell);
        break;
      }
      const std::string expected = n < 6 ? at(StepForward, n) : at(Idle, n - 6);
      ASSERT_EQ(at(player1.state, player1.stateFrames), expected) << "frame " << n;
      ASSERT_EQ(player1.cell, 4);
      ASSERT_EQ(player1.stepDelta, 0);
    }
  }
}

// --- timed states ----------------------------------------------------------------

// Left alone, each timed state runs its length, ends in its end frame with
// stateFrames 0 and is plain Idle from then on.
TEST_F(FighterTimedStateTest, EachRunsItsLengthThenIdles) {
  for (const Timing& t : kTimings) {
    SCOPED_TRACE(stateName(t.state));
    releaseAllKeys();
    player1 = enteredIn(t.state);
    for (int n = 1; n <= t.endAt + 2; ++n) {
      updateWith(player1, {});
      const std::string expected = n < t.endAt ? at(t.state, n) : at(Idle, n - t.endAt);
      ASSERT_EQ(at(player1.state, player1.stateFrames), expected) << "frame " << n;
      ASSERT_EQ(player1.cell, 3);
    }
  }
}

// A punch press in frame n of the state is lost before the buffering start,
// remembered from it, and carried out in the end frame itself: the fighter
// punches with stateFrames 0 in the end frame and 1 in the next, with no
// idle frame between.
TEST_F(FighterTimedStateTest, PressesCountFromTheBufferingStartToTheEndFrame) {
  for (const Timing& t : kTimings) {
    for (int n = 1; n <= t.endAt; ++n) {
      SCOPED_TRACE(stateName(t.state) + ", punch key in frame " + std::to_string(n));
      releaseAllKeys();
      player1 = enteredIn(t.state);
      updateIdleFrames(player1, n - 1);
      updateWith(player1, {KeyW});
      const bool kept = n >= t.bufferFrom;
      if (n < t.endAt) {
        ASSERT_EQ(at(player1.state, player1.stateFrames), at(t.state, n));
        ASSERT_EQ(commandName(player1.bufferedCommand),
                  commandName(kept ? CommandPunch : CommandNone));
        updateIdleFrames(player1, t.endAt - n);
      }
      EXPECT_EQ(at(player1.state, player1.stateFrames), at(kept ? Punch : Idle, 0))
          << "in the end frame";
      EXPECT_EQ(commandName(player1.bufferedCommand), "CommandNone");
      updateWith(player1, {});
      EXPECT_EQ(at(player1.state, player1.stateFrames), at(kept ? Punch : Idle, 1))
          << "the frame after the end";
    }
  }
}

struct EndCase {
  const char* name;
  int32_t preset;  // bufferedCommand as the state starts
  uint8_t flag;
  std::vector<int> windowKeys;  // pressed at the buffering start
  std::vector<int> endKeys;     // pressed in the end frame
  int32_t state;                // in the end frame, with stateFrames 0
  int32_t cellChange;
  uint8_t flagAfter;
};

// The end frame carries out the remembered command and nothing else: the
// idle logic does not run in it, so a step key pressed with the punch key in
// that frame moves nobody.
TEST_F(FighterTimedStateTest, TheEndFrameCarriesOutOnlyTheRememberedCommand) {
  const EndCase cases[] = {
      {"nothing remembered", CommandNone, 0, {}, {}, Idle, 0, 0},
      {"step left", CommandNone, 0, {KeyA}, {}, StepBack, -1, 0},
      {"step right", CommandNone, 0, {KeyD}, {}, StepForward, +1, 0},
      {"kick", CommandNone, 0, {KeyS}, {}, Kick, 0, 0},
      {"a later punch replaces a kick", CommandNone, 0, {KeyS}, {KeyW}, Punch, 0, 0},
      {"a later step replaces a punch", CommandNone, 0, {KeyW}, {KeyA}, StepBack, -1, 0},
      {"step and punch in the end frame", CommandNone, 0, {}, {KeyD, KeyW}, Punch, 0, 0},
      {"both attack keys, ready", CommandNone, 1, {KeyW, KeyS}, {}, Special, 0, 255},
      {"both attack keys, not earned", CommandNone, 0, {KeyW, KeyS}, {}, Kick, 0, 0},
      {"both attack keys in the end frame, ready",
       CommandNone,
       1,
       {},
       {KeyW, KeyS},
       Special,
       0,
       255},
      {"a special remembered but spent", CommandSpecial, 255, {}, {}, Idle, 0, 255},
      {"a special remembered, not earned", CommandSpecial, 0, {}, {}, Idle, 0, 0},
      {"a command from before the window", CommandKick, 0, {}, {}, Kick, 0, 0},
      {"an unknown command", 7, 1, {}, {}, Idle, 0, 1},
  };
  for (const Timing& t : kTimings) {
    for (const EndCase& c : cases) {
      SCOPED_TRACE(stateName(t.state) + ": " + c.name);
      releaseAllKeys();
      player1 = enteredIn(t.state);
      player1.bufferedCommand = c.preset;
      player1.specialFlag = c.flag;
      updateIdleFrames(player1, t.bufferFrom - 1);
      updateWith(player1, c.windowKeys);
      updateIdleFrames(player1, t.endAt - t.bufferFrom - 1);
      ASSERT_EQ(at(player1.state, player1.stateFrames), at(t.state, t.endAt - 1));
      updateWith(player1, c.endKeys);
      EXPECT_EQ(at(player1.state, player1.stateFrames), at(c.state, 0));
      EXPECT_EQ(player1.cell, 3 + c.cellChange);
      EXPECT_EQ(player1.stepDelta, c.cellChange);
      EXPECT_EQ(int{player1.specialFlag}, int{c.flagAfter});
      EXPECT_EQ(commandName(player1.bufferedCommand), "CommandNone");
      EXPECT_EQ(frameSounds(), c.cellChange != 0 ? std::vector<std::string>{sounds::kStep}
                                                 : std::vector<std::string>{});
    }
  }
}

struct Landing {
  int32_t attack;
  int32_t landsAt;
  int32_t endAt;
  int32_t stun;
  int32_t stunEnd;
};

// Player 1 attacks player 2 on the next cell: the hit lands on the attack's
// landing frame, and the victim's stun runs its own length from there.
TEST_F(FighterTimedStateTest, AttacksLandOnTheirLandingFrameAndStunsRunOn) {
  const Landing cases[] = {
      {Punch, 10, 30, HitByPunch, 21},
      {Kick, 30, 90, HitByKick, 63},
      {Special, 10, 70, HitBySpecial, 63},
  };
  for (const Landing& c : cases) {
    SCOPED_TRACE(stateName(c.attack));
    resetMatch();
    roundState.phase = Fight;
    roundState.phaseFrames = 0;
    player1 = enteredIn(c.attack);
    player2.cell = 4;
    player2.stateFrames = 0;
    releaseAllKeys();
    const int victimFreeAt = c.landsAt + c.stunEnd;
    for (int n = 1; n <= victimFreeAt; ++n) {
      setKeys({});
      updateFighters();
      const std::string attacker = n < c.endAt ? at(c.attack, n) : at(Idle, n - c.endAt);
      ASSERT_EQ(at(player1.state, player1.stateFrames), attacker) << "frame " << n;
      std::string victim = at(Idle, n);
      if (n >= c.landsAt && n < victimFreeAt)
        victim = at(c.stun, n - c.landsAt);
      if (n == victimFreeAt)
        victim = at(Idle, 0);
      ASSERT_EQ(at(player2.state, player2.stateFrames), victim) << "frame " << n;
    }
  }
}

// --- the special windows of punch and kick -----------------------------------------

TEST_F(FighterSpecialWindowTest, TheOtherAttackKeyInFramesOneToFourStartsTheSpecial) {
  const uint8_t flags[] = {SpecialNotEarned, SpecialReady, SpecialSpent};
  for (const int32_t attack : {Punch, Kick}) {
    const Timing& t = attack == Punch ? kTimings[0] : kTimings[2];
    for (const bool otherKey : {true, false}) {
      const int key = (attack == Punch) == otherKey ? KeyS : KeyW;
      for (const uint8_t flag : flags) {
        for (int n = 1; n <= 6; ++n) {
          SCOPED_TRACE(stateName(attack) + (key == KeyS ? ", kick key" : ", punch key") +
                       " in frame " + std::to_string(n) + ", flag " + std::to_string(flag));
          releaseAllKeys();
          player1 = enteredIn(attack);
          player1.specialFlag = flag;
          updateIdleFrames(player1, n - 1);
          updateWith(player1, {key});
          const bool special = otherKey && n <= 4 && flag == SpecialReady;
          if (special) {
            EXPECT_EQ(at(player1.state, player1.stateFrames), at(Special, 0));
            EXPECT_EQ(int{player1.specialFlag}, int{SpecialSpent});
            // From here on it is a whole special, with the special's length.
            updateIdleFrames(player1, 69);
            EXPECT_EQ(at(player1.state, player1.stateFrames), at(Special, 69));
            updateWith(player1, {});
            EXPECT_EQ(at(player1.state, player1.stateFrames), at(Idle, 0));
          } else {
            EXPECT_EQ(at(player1.state, player1.stateFrames), at(attack, n));
            EXPECT_EQ(int{player1.specialFlag}, int{flag});
            EXPECT_EQ(commandName(player1.bufferedCommand), "CommandNone") << "not remembered";
            updateIdleFrames(player1, t.endAt - n);
            EXPECT_EQ(at(player1.state, player1.stateFrames), at(Idle, 0))
                << "the press must not come back at the end";
          }
        }
      }
    }
  }
}

// A punch carried out at the end of a stun has the same window as any punch.
TEST_F(FighterSpecialWindowTest, APunchRememberedThroughAStunHasTheWindowToo) {
  releaseAllKeys();
  player1 = enteredIn(HitByPunch);
  player1.specialFlag = SpecialReady;
  updateIdleFrames(player1, 14);
  updateWith(player1, {KeyW});
  updateIdleFrames(player1, 6);
  ASSERT_EQ(at(player1.state, player1.stateFrames), at(Punch, 0));
  updateIdleFrames(player1, 2);
  updateWith(player1, {KeyS});
  EXPECT_EQ(at(player1.state, player1.stateFrames), at(Special, 0));
  EXPECT_EQ(int{player1.specialFlag}, int{SpecialSpent});
}

// --- knocked out -------------------------------------------------------------------

// A knocked-out fighter (and any state value past the known ones) only
// counts its frames: every key of both players is pressed and released.
TEST_F(FighterKnockedOutTest, CountsFramesAndIgnoresEveryKey) {
  const std::vector<int> allKeys = {KeyA, KeyD, KeyW, KeyS, KeyLeft, KeyRight, KeyUp, KeyDown};
  for (const bool red : {true, false}) {
    for (const int32_t state : {int32_t{KnockedOut}, int32_t{10}, int32_t{-1}}) {
      SCOPED_TRACE(std::string(red ? "player1" : "player2") + " in " + stateName(state));
      releaseAllKeys();
      Fighter f = red ? redFighter() : blueFighter();
      f.state = state;
      f.stateFrames = 0;
      f.health = 0;
      f.stepDelta = 1;
      f.bufferedCommand = CommandPunch;
      f.specialFlag = SpecialReady;
      Fighter expected = f;
      expected.stepDelta = 0;
      for (int n = 1; n <= 8; ++n) {
        updateWith(f, n % 2 == 1 ? allKeys : std::vector<int>{});
        expected.stateFrames = n;
        ASSERT_EQ(f, expected) << "frame " << n;
        ASSERT_TRUE(frameSounds().empty());
      }
    }
  }
}

// --- the introduction ----------------------------------------------------------------

struct IntroCase {
  const char* name;
  std::map<int, std::vector<int>> keysAtCount;  // introduction count -> keys down
  std::vector<int> firstFightKeys;
  int32_t red, blue;          // bufferedCommand when the fight begins
  int32_t redState, redCell;  // after the fight's first update
  int32_t blueState, blueCell;
};

// Presses from count 140 to 180 are remembered and taken up by the fight's
// first update; the fresh keys of that update still win as usual.
TEST_F(FighterIntroTest, TheFightsFirstUpdateTakesUpTheLastIntroPress) {
  const IntroCase cases[] = {
      {"count 139 is too early", {{139, {KeyW, KeyUp}}}, {}, -1, -1, Idle, 3, Idle, 6},
      {"held from 139 into the window",
       {{139, {KeyW, KeyUp}}, {140, {KeyW, KeyUp}}, {141, {KeyW, KeyUp}}},
       {},
       -1,
       -1,
       Idle,
       3,
       Idle,
       6},
      {"count 140", {{140, {KeyW, KeyDown}}}, {}, CommandPunch, CommandKick, Punch, 3, Kick, 6},
      {"count 160 steps",
       {{160, {KeyA, KeyLeft}}},
       {},
       CommandStepLeft,
       CommandStepLeft,
       StepBack,
       2,
       StepForward,
       5},
      {"count 180", {{180, {KeyS, KeyUp}}}, {}, CommandKick, CommandPunch, Kick, 3, Punch, 6},
      {"the later press replaces the earlier",
       {{145, {KeyW}}, {175, {KeyD}}},
       {},
       CommandStepRight,
       -1,
       StepForward,
       4,
       Idle,
       6},
      {"a fresh punch beats a remembered kick",
       {{150, {KeyS, KeyDown}}},
       {KeyW, KeyUp},
       CommandKick,
       CommandKick,
       Punch,
       3,
       Punch,
       6},
      {"a remembered step with a fresh punch",
       {{170, {KeyA, KeyRight}}},
       {KeyW, KeyUp},
       CommandStepLeft,
       CommandStepRight,
       Punch,
       2,
       Punch,
       7},
  };
  for (const IntroCase& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::reset();
    releaseAllKeys();
    resetMatch();
    for (int count = 0; count <= 180; ++count) {
      const auto keys = c.keysAtCount.find(count);
      matchFrame(keys != c.keysAtCount.end() ? keys->second : std::vector<int>{});
      ASSERT_EQ(roundState.phaseFrames, count == 180 ? 0 : count);
    }
    ASSERT_EQ(roundState.phase, Fight);
    EXPECT_EQ(commandName(player1.bufferedCommand), commandName(c.red));
    EXPECT_EQ(commandName(player2.bufferedCommand), commandName(c.blue));
    EXPECT_EQ(player1.stateFrames, -1) << "no update during the introduction";
    EXPECT_EQ(player2.stateFrames, -1);

    matchFrame(c.firstFightKeys);
    EXPECT_EQ(at(player1.state, player1.stateFrames), at(c.redState, 0));
    EXPECT_EQ(player1.cell, c.redCell);
    EXPECT_EQ(at(player2.state, player2.stateFrames), at(c.blueState, 0));
    EXPECT_EQ(player2.cell, c.blueCell);
    EXPECT_EQ(commandName(player1.bufferedCommand), "CommandNone");
    EXPECT_EQ(commandName(player2.bufferedCommand), "CommandNone");
  }
}

}  // namespace

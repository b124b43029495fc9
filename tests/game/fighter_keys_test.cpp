// The fighter record and its small methods: round-start values, each
// player's key edges, the remembered key press, steps and the special's start.
#include <string>
#include <vector>

#include "tests/support/fighter_helpers.h"

namespace {

using FighterRecordTest = FighterTest;
using FighterKeyEdgeTest = FighterTest;
using FighterBufferTest = FighterTest;
using FighterStepTest = FighterTest;
using FighterSpecialStartTest = FighterTest;

using EdgeMethod = int (Fighter::*)() const;
// Pairs each edge method with the PlayerKeys member it reads, so one loop can exercise all four
// keys for both players.
struct EdgeRole {
  const char* name;
  EdgeMethod method;
  int PlayerKeys::*key;
};
constexpr EdgeRole kEdgeRoles[] = {
    {"left", &Fighter::leftKeyEdge, &PlayerKeys::left},
    {"right", &Fighter::rightKeyEdge, &PlayerKeys::right},
    {"punch", &Fighter::punchKeyEdge, &PlayerKeys::punch},
    {"kick", &Fighter::kickKeyEdge, &PlayerKeys::kick},
};

// --- round start ---------------------------------------------------------------

TEST_F(FighterRecordTest, MatchStartSetsBothRecordsWhole) {
  // Player 1 faces 1 on cell 3 and player 2 faces -1 on cell 6; all other fields have the same
  // start values for both.
  EXPECT_EQ(player1, (Fighter{1, 4, 3, Idle, -1, CommandNone, SpecialNotEarned, 0}));
  EXPECT_EQ(player2, (Fighter{-1, 4, 6, Idle, -1, CommandNone, SpecialNotEarned, 0}));
}

// Whatever the last round left in the records, the next round starts clean:
// by a new match, and by the reset after a round's close.
TEST_F(FighterRecordTest, EveryRoundStartRestoresTheStartValues) {
  // Leftovers set every field away from its start value, including a facing of 0 that neither
  // player uses.
  const Fighter leftovers[] = {
      {1, 0, 0, KnockedOut, 57, CommandNone, SpecialNotEarned, 0},
      {1, 2, 5, Punch, 12, CommandKick, SpecialReady, 1},
      {-1, 1, 9, Special, 3, CommandStepLeft, SpecialSpent, -1},
      {-1, 0, 8, KnockedOut, 200, CommandSpecial, SpecialReady, 0},
      {0, 3, 4, HitByKick, 40, CommandPunch, SpecialSpent, 0},  // even a broken facing
  };
  for (const bool byRoundClose : {false, true}) {
    for (const Fighter& left : leftovers) {
      SCOPED_TRACE(std::string(byRoundClose ? "round close" : "match start") + ", leftover ");
      SCOPED_TRACE(::testing::PrintToString(left));
      player1 = left;
      player2 = left;
      if (byRoundClose) {
        // A round in its KnockOut close, set so that one updateRound ends it; the asserts make
        // sure the reset really ran before the records are compared.
        roundState = RoundState{KnockOut, 119, 2, 1, 0, 700};
        setKeys({});
        updateRound();
        ASSERT_EQ(roundState.phase, Intro) << "the close should have reset the round";
        ASSERT_EQ(roundState.roundNumber, 3);
      } else {
        resetMatch();
      }
      // However the records were left, both must equal the round-start records exactly.
      EXPECT_EQ(player1, redFighter());
      EXPECT_EQ(player2, blueFighter());
    }
  }
}

// --- key edges -----------------------------------------------------------------

// One press of each fighter key: down, held, released, up. Only the owner's
// method for that key sees it; the other seven read 0 throughout.
TEST_F(FighterKeyEdgeTest, OnePressGivesOneThreeTwoZeroToItsOwnerOnly) {
  Fighter* const fighters[] = {&player1, &player2};
  const bool keyDown[] = {true, true, false, false};
  // Edge codes per frame: a fresh press reads 1, held 3, just released 2, up 0.
  const int expectedEdges[] = {1, 3, 2, 0};
  for (Fighter* owner : fighters) {
    for (const EdgeRole& role : kEdgeRoles) {
      const int code = keysOf(*owner).*role.key;
      SCOPED_TRACE(std::string(playerName(*owner)) + " " + role.name + " key " +
                   std::to_string(code));
      // Clears key history, so that the first frame is a fresh press and not a key held from an
      // earlier role.
      releaseAllKeys();
      for (int f = 0; f < 4; ++f) {
        setKeys(keyDown[f] ? std::vector<int>{code} : std::vector<int>{});
        for (Fighter* reader : fighters) {
          for (const EdgeRole& readRole : kEdgeRoles) {
            // Member-pointer comparison tells the four methods apart; only the owner's method for
            // the pressed key may read non-zero.
            const bool same = reader == owner && readRole.method == role.method;
            EXPECT_EQ((reader->*readRole.method)(), same ? expectedEdges[f] : 0)
                << "frame " << f << ": " << playerName(*reader) << "'s " << readRole.name
                << " edge";
          }
        }
      }
    }
  }
}

// Only equality with 1 makes player 1: any other facing reads the arrows.
TEST_F(FighterKeyEdgeTest, AnyFacingButOneReadsTheArrowKeys) {
  for (const int8_t facing : {int8_t{-1}, int8_t{0}, int8_t{2}, int8_t{-128}}) {
    SCOPED_TRACE("facing " + std::to_string(facing));
    Fighter f = blueFighter();
    f.facing = facing;
    releaseAllKeys();
    // Player 1's letter keys, held by a fighter that reads player 2's keys, give 0 on every edge.
    setKeys({KeyA, KeyD, KeyW, KeyS});
    EXPECT_EQ(f.leftKeyEdge() + f.rightKeyEdge() + f.punchKeyEdge() + f.kickKeyEdge(), 0);
    // The arrows were not down the frame before, so each reads as a fresh press, 1.
    setKeys({KeyLeft, KeyRight, KeyUp, KeyDown});
    EXPECT_EQ(f.leftKeyEdge(), 1);
    EXPECT_EQ(f.rightKeyEdge(), 1);
    EXPECT_EQ(f.punchKeyEdge(), 1);
    EXPECT_EQ(f.kickKeyEdge(), 1);
  }
}

// --- the remembered key press ----------------------------------------------------

// What one frame's fresh presses should leave, by the priority of commands:
// special (both attacks, special ready) > kick > punch > step towards the
// opponent > step away. No press leaves the earlier command.
int32_t expectedBuffer(bool red, bool left, bool right, bool punch, bool kick, uint8_t flag,
                       int32_t earlier) {
  // Without SpecialReady, punch plus kick falls through to the kick.
  if (punch && kick && flag == SpecialReady)
    return CommandSpecial;
  if (kick)
    return CommandKick;
  if (punch)
    return CommandPunch;
  // Player 1's opponent is to the right and player 2's to the left. For example, player 2 pressing
  // left and right together gets CommandStepLeft.
  const bool towards = red ? right : left;
  const bool away = red ? left : right;
  if (towards)
    return red ? CommandStepRight : CommandStepLeft;
  if (away)
    return red ? CommandStepLeft : CommandStepRight;
  return earlier;
}

// 16 key combinations × 3 flags × 3 earlier commands × 2 players: 288 checks.
TEST_F(FighterBufferTest, EveryKeyCombinationGivesTheCommandOfHighestPriority) {
  const uint8_t flags[] = {SpecialNotEarned, SpecialReady, SpecialSpent};
  const int32_t earlierCommands[] = {CommandNone, CommandSpecial, CommandStepLeft};
  for (const bool red : {true, false}) {
    const PlayerKeys& keys = red ? play::kKeys1 : play::kKeys2;
    for (int combo = 0; combo < 16; ++combo) {
      // Bits of combo: 1 left, 2 right, 4 punch, 8 kick; combo 12 is punch with kick.
      const bool left = combo & 1, right = combo & 2, punch = combo & 4, kick = combo & 8;
      std::vector<int> down;
      if (left)
        down.push_back(keys.left);
      if (right)
        down.push_back(keys.right);
      if (punch)
        down.push_back(keys.punch);
      if (kick)
        down.push_back(keys.kick);
      for (const uint8_t flag : flags) {
        for (const int32_t earlier : earlierCommands) {
          SCOPED_TRACE(std::string(red ? "player1" : "player2") + (left ? " left" : "") +
                       (right ? " right" : "") + (punch ? " punch" : "") + (kick ? " kick" : "") +
                       ", specialFlag " + std::to_string(flag) + ", earlier " +
                       commandName(earlier));
          Fighter f = red ? redFighter() : blueFighter();
          f.state = Kick;  // the state plays no part
          f.stateFrames = 70;
          f.specialFlag = flag;
          f.bufferedCommand = earlier;
          Fighter expected = f;
          expected.bufferedCommand = expectedBuffer(red, left, right, punch, kick, flag, earlier);
          // Released first, so every key in down is a fresh press this frame.
          releaseAllKeys();
          setKeys(down);
          f.bufferCommand();
          EXPECT_EQ(commandName(f.bufferedCommand), commandName(expected.bufferedCommand));
          // The whole record must match, so bufferCommand may not touch any other field.
          EXPECT_EQ(f, expected) << "only the remembered command may change";
          // Remembering a press plays no sound.
          EXPECT_TRUE(frameSounds().empty());
        }
      }
    }
  }
}

// Keys as roles, so that one script serves both players.
enum Role { L, R, P, K };

struct BufferFrame {
  std::vector<Role> down;
  // The commands named in each script are checked for both players, through the key codes for the
  // roles.
  int32_t expected;  // bufferedCommand after this frame's bufferCommand
};
struct BufferScript {
  const char* name;
  uint8_t flag;
  std::vector<BufferFrame> frames;
};

TEST_F(FighterBufferTest, OnlyFreshPressesCountAndTheLatestOneWins) {
  // In the first script, frame 2 keeps punch held and presses left, so only left is fresh; frame 3
  // holds both and changes nothing. In the last, only the kick is fresh, so it is a kick even with
  // the special ready.
  const BufferScript scripts[] = {
      {"a held key records nothing",
       SpecialNotEarned,
       {{{P}, CommandPunch}, {{P, L}, CommandStepLeft}, {{P, L}, CommandStepLeft}}},
      {"a released key records nothing",
       SpecialNotEarned,
       {{{K}, CommandKick},
        {{R}, CommandStepRight},
        {{}, CommandStepRight},
        {{}, CommandStepRight}}},
      {"a later step replaces a punch",
       SpecialNotEarned,
       {{{P}, CommandPunch}, {{}, CommandPunch}, {{L}, CommandStepLeft}}},
      {"kick pressed while the punch is held is a kick, not the special",
       SpecialReady,
       {{{P}, CommandPunch}, {{P, K}, CommandKick}}},
  };
  for (const bool red : {true, false}) {
    const PlayerKeys& keys = red ? play::kKeys1 : play::kKeys2;
    // Indexed by Role, so the enum order L, R, P, K must match this array.
    const int codes[] = {keys.left, keys.right, keys.punch, keys.kick};
    for (const BufferScript& script : scripts) {
      SCOPED_TRACE(std::string(red ? "player1: " : "player2: ") + script.name);
      Fighter f = red ? redFighter() : blueFighter();
      f.specialFlag = script.flag;
      releaseAllKeys();
      int frame = 0;
      for (const BufferFrame& step : script.frames) {
        std::vector<int> down;
        for (const Role r : step.down) down.push_back(codes[r]);
        setKeys(down);
        f.bufferCommand();
        EXPECT_EQ(commandName(f.bufferedCommand), commandName(step.expected))
            << "after frame " << frame;
        ++frame;
      }
    }
  }
}

TEST_F(FighterBufferTest, HeldOrReleasedKeysLeaveAnEmptyBufferEmpty) {
  for (const bool red : {true, false}) {
    SCOPED_TRACE(red ? "player1" : "player2");
    Fighter f = red ? redFighter() : blueFighter();
    f.specialFlag = SpecialReady;
    const PlayerKeys& k = keysOf(f);
    releaseAllKeys();
    // The same set twice makes all four keys held on the second frame: edge 3, never a press.
    setKeys({k.left, k.right, k.punch, k.kick});
    setKeys({k.left, k.right, k.punch, k.kick});
    f.bufferCommand();
    EXPECT_EQ(commandName(f.bufferedCommand), "CommandNone") << "all four held";
    setKeys({});
    f.bufferCommand();
    EXPECT_EQ(commandName(f.bufferedCommand), "CommandNone") << "all four released";
  }
}

// Each fighter remembers its own player's presses only.
TEST_F(FighterBufferTest, TheOtherPlayersKeysAreIgnored) {
  for (const bool red : {true, false}) {
    SCOPED_TRACE(red ? "player1" : "player2");
    Fighter f = red ? redFighter() : blueFighter();
    f.specialFlag = SpecialReady;
    const PlayerKeys& other = red ? play::kKeys2 : play::kKeys1;
    releaseAllKeys();
    // All four of the other player's keys are fresh presses, yet the command stays at its start
    // value.
    setKeys({other.left, other.right, other.punch, other.kick});
    f.bufferCommand();
    EXPECT_EQ(commandName(f.bufferedCommand), "CommandNone");
  }
}

// --- steps ---------------------------------------------------------------------

struct StepCase {
  bool red;
  bool rightStep;
  int32_t startState;
  int32_t startCell;
  int32_t cell;
  int32_t stepDelta;
  int32_t state;
};

// Every step, also one stopped at the floor's edge, restarts the frame count,
// sets the step state and plays the step sound; only cell and stepDelta show
// whether the fighter moved. The state it started from does not matter.
TEST_F(FighterStepTest, StepsMoveOneCellUpToTheFloorsEdges) {
  // Cells run 0 to 9. A step that would leave the floor keeps the cell and sets stepDelta to 0;
  // any other step moves one cell and sets stepDelta to ±1.
  const StepCase cases[] = {
      // player 1: the right step is the forward one
      {true, false, Idle, 0, 0, 0, StepBack},
      {true, false, Idle, 9, 8, -1, StepBack},
      {true, false, Idle, 3, 2, -1, StepBack},
      {true, true, Idle, 0, 1, +1, StepForward},
      {true, true, Idle, 9, 9, 0, StepForward},
      {true, true, Idle, 3, 4, +1, StepForward},
      {true, true, Punch, 3, 4, +1, StepForward},
      {true, false, Punch, 0, 0, 0, StepBack},
      // player 2: the left step is the forward one
      {false, false, Idle, 0, 0, 0, StepForward},
      {false, false, Idle, 9, 8, -1, StepForward},
      {false, false, Idle, 6, 5, -1, StepForward},
      {false, true, Idle, 0, 1, +1, StepBack},
      {false, true, Idle, 9, 9, 0, StepBack},
      {false, true, Idle, 6, 7, +1, StepBack},
      {false, false, Punch, 6, 5, -1, StepForward},
      {false, true, Punch, 9, 9, 0, StepBack},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(std::string(c.red ? "player1" : "player2") +
                 (c.rightStep ? " stepRight" : " stepLeft") + " from " + stateName(c.startState) +
                 " on cell " + std::to_string(c.startCell));
    Fighter f = c.red ? redFighter() : blueFighter();
    f.state = c.startState;
    // These values differ from every start value, so the record comparison shows that the step
    // leaves health, bufferedCommand and specialFlag alone.
    f.stateFrames = 12;
    f.cell = c.startCell;
    f.health = 3;
    f.bufferedCommand = CommandKick;
    f.specialFlag = SpecialReady;
    // Any value no step leaves shows that stepDelta is written, even when the step is stopped and
    // the value is 0.
    f.stepDelta = 7;  // a value no step leaves
    Fighter expected = f;
    expected.cell = c.cell;
    expected.stepDelta = c.stepDelta;
    expected.state = c.state;
    expected.stateFrames = 0;

    // A new frame, so frameSounds() holds only this step's sound.
    setKeys({});  // a new frame of records
    if (c.rightStep) {
      f.stepRight();
    } else {
      f.stepLeft();
    }
    EXPECT_EQ(f, expected);
    EXPECT_EQ(frameSounds(), std::vector<std::string>{sounds::kStep});
  }
}

TEST_F(FighterStepTest, TheStepSoundPlaysOnceFromItsStart) {
  setKeys({});
  // Two steps in one frame must give two PlaySound records, each for the step sound.
  player1.stepRight();
  player1.stepLeft();
  int played = 0;
  for (const testkit::Record& r : testkit::frameRecords()) {
    if (r.call != testkit::Call::PlaySound)
      continue;
    ++played;
    // Sound handles are kSoundHandleBase plus the sound's entry.
    EXPECT_EQ(r.handle, kSoundHandleBase + SoundStep);
    EXPECT_EQ(r.a, 1) << "play type: once, in the background";
    EXPECT_EQ(r.b, 1) << "restart flag";
  }
  EXPECT_EQ(played, 2);
}

// --- the special's start ---------------------------------------------------------

TEST_F(FighterSpecialStartTest, StartsOnlyWhenReadyAndOnlyOnce) {
  const uint8_t flags[] = {SpecialNotEarned, SpecialReady, SpecialSpent};
  // Attacks and steps are included to show that the current state does not block the special.
  const int32_t states[] = {Idle, Punch, Kick, StepForward};
  for (const uint8_t flag : flags) {
    for (const int32_t state : states) {
      SCOPED_TRACE("specialFlag " + std::to_string(flag) + " in " + stateName(state));
      Fighter f = redFighter();
      f.state = state;
      f.stateFrames = 3;
      f.specialFlag = flag;
      f.bufferedCommand = CommandPunch;
      f.stepDelta = 1;
      Fighter expected = f;
      // Only SpecialReady starts it: the state becomes Special, the count restarts, and the flag
      // becomes SpecialSpent; bufferedCommand and stepDelta stay as they were.
      if (flag == SpecialReady) {
        expected.state = Special;
        expected.stateFrames = 0;
        expected.specialFlag = SpecialSpent;
      }
      setKeys({});
      f.startSpecial();
      EXPECT_EQ(f, expected);

      // A non-zero count would show a restart, if a second call wrongly started the special again.
      f.stateFrames = 5;
      expected = f;
      f.startSpecial();
      EXPECT_EQ(f, expected) << "a second call changes nothing";
      // Starting the special plays no sound.
      EXPECT_TRUE(frameSounds().empty());
    }
  }
}

}  // namespace

// Long seeded random plays of whole matches, both players pressing random
// keys, with the rules that must hold in every frame checked after each one.
#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/game_fixture.h"
#include "tests/support/play_helpers.h"

namespace {

using play::kKeys1;
using play::kKeys2;
using play::PlayerKeys;

// How often each kind of key goes down in a frame, for both players.
struct RandomPlay {
  // name and seed are what a failing case prints. frames is how many logic frames are played. The
  // four chances apply to each player's keys, with "towards" meaning right for player 1 and left
  // for player 2.
  const char* name;
  uint32_t seed;
  int frames;
  double towards, away, punch, kick;
};

// Googletest uses this to print the parameter, so a failing case shows its name and seed.
std::ostream& operator<<(std::ostream& os, const RandomPlay& p) {
  return os << p.name << " seed " << p.seed;
}

// What the play went through, so a test can tell it exercised the rules.
struct Seen {
  int hits = 0;
  int knockOuts = 0;
  int doubleKnockOuts = 0;
  int timeUps = 0;
  int matches = 0;
  // Counts frames where a fighter's stepDelta pointed at the other fighter but its cell did not
  // change.
  int overlapsUndone = 0;
};

class InvariantTest : public GameLogicTest, public ::testing::WithParamInterface<RandomPlay> {
 protected:
  // Makes eight draws per frame in a fixed order, player 1 first, so one seed always gives the
  // same key sequence.
  std::vector<int> randomKeys(std::mt19937& rng, const RandomPlay& p) {
    std::vector<int> keys;
    auto press = [&](double chance, int key) {
      if (std::bernoulli_distribution(chance)(rng))
        keys.push_back(key);
    };
    for (bool first : {true, false}) {
      const PlayerKeys& k = first ? kKeys1 : kKeys2;
      press(p.towards, first ? k.right : k.left);
      press(p.away, first ? k.left : k.right);
      press(p.punch, k.punch);
      press(p.kick, k.kick);
    }
    return keys;
  }

  // The match scene's logic without the drawing, and a new match from the
  // title whenever one ends.
  void logicFrame(const std::vector<int>& keys) {
    // On the title, keys are cleared and then W alone is set, so W goes down this frame even if it
    // was held before, and a match starts.
    setKeys(keys);
    if (scene == SceneTitle) {
      setKeys({});
      setKeys({KeyW});
      runTitleScene();
      return;
    }
    updateRound();
  }
};

void checkFighter(const Fighter& f, const char* who) {
  SCOPED_TRACE(who);
  ASSERT_GE(f.cell, 0);
  ASSERT_LE(f.cell, 9);
  ASSERT_GE(f.health, 0);
  ASSERT_LE(f.health, 4);
  ASSERT_GE(f.state, Idle);
  ASSERT_LE(f.state, KnockedOut);
  ASSERT_EQ(f.health == 0, f.state == KnockedOut) << "knocked out exactly at no health";
  ASSERT_TRUE(f.specialFlag == SpecialNotEarned || f.specialFlag == SpecialReady ||
              f.specialFlag == SpecialSpent);
  ASSERT_GE(f.bufferedCommand, CommandNone);
  ASSERT_LE(f.bufferedCommand, CommandSpecial);
  ASSERT_GE(f.stepDelta, -1);
  ASSERT_LE(f.stepDelta, 1);
}

// Within a round health only falls and the special flag only moves forward.
void checkFighterProgress(const Fighter& before, const Fighter& after, const char* who) {
  SCOPED_TRACE(who);
  ASSERT_LE(after.health, before.health);
  ASSERT_GE(after.specialFlag, before.specialFlag);
}

// Each frame snapshots the state, runs one logic frame and checks the state against the snapshot.
TEST_P(InvariantTest, RandomPlayKeepsEveryRule) {
  const RandomPlay& p = GetParam();
  std::mt19937 rng(p.seed);
  Seen seen;

  for (int frame = 0; frame < p.frames; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    const RoundState before = roundState;
    const Fighter before1 = player1;
    const Fighter before2 = player2;
    const Scene sceneBefore = scene;

    logicFrame(randomKeys(rng, p));
    // A frame that ran the title only starts a match, and its snapshot belongs to the previous
    // match, so it is counted and not checked.
    if (sceneBefore == SceneTitle) {
      ++seen.matches;
      continue;
    }

    const RoundState& r = roundState;
    // Player 1 always stands left of player 2, so they never share or swap cells.
    ASSERT_LT(player1.cell, player2.cell);
    ASSERT_NO_FATAL_FAILURE(checkFighter(player1, "player 1"));
    ASSERT_NO_FATAL_FAILURE(checkFighter(player2, "player 2"));

    ASSERT_GE(r.phase, Intro);
    ASSERT_LE(r.phase, MatchOver);
    ASSERT_GE(r.roundNumber, 1);
    ASSERT_LE(r.roundNumber, 9);
    ASSERT_LE(r.redWins, 5);
    ASSERT_LE(r.blueWins, 5);
    ASSERT_GE(r.redWins, before.redWins);
    ASSERT_GE(r.blueWins, before.blueWins);
    ASSERT_GE(r.clockFrames, 0);
    ASSERT_LE(r.clockFrames, 1800);
    if (r.phase == Intro || r.phase == Fight) {
      ASSERT_LE(r.redWins, 4);
      ASSERT_LE(r.blueWins, 4);
      // For example, when round 3 is in its intro, at least two wins must already be given.
      ASSERT_GE(r.redWins + r.blueWins, r.roundNumber - 1) << "each round ended gave a win";
    }
    if (r.phase == Fight) {
      // The clock counts down as the phase counts up. For example, 600 frames into the fight the
      // clock holds 1200.
      ASSERT_EQ(r.phaseFrames + r.clockFrames, 1800);
    }
    if (r.phase == MatchOver) {
      ASSERT_EQ(std::max(r.redWins, r.blueWins), 5);
    }
    // The clock is compared only when the phase is unchanged, because a phase change may reset the
    // clock.
    if (r.phase != Fight && before.phase == r.phase) {
      ASSERT_EQ(r.clockFrames, before.clockFrames) << "the clock runs only in the fight";
    }

    // Wins change only on the frame that ends a fight, and that frame always gives one.
    const int winsAdded = r.redWins + r.blueWins - before.redWins - before.blueWins;
    const bool fightEnded = before.phase == Fight && r.phase != Fight;
    ASSERT_EQ(winsAdded > 0, fightEnded);

    // A new round is recognised by Intro with phaseFrames at -1. Health and special flags reset
    // then, so the progress checks are skipped and the round number must rise by one.
    const bool roundReset = r.phase == Intro && r.phaseFrames == -1;
    if (!roundReset) {
      ASSERT_NO_FATAL_FAILURE(checkFighterProgress(before1, player1, "player 1"));
      ASSERT_NO_FATAL_FAILURE(checkFighterProgress(before2, player2, "player 2"));
      ASSERT_EQ(r.roundNumber, before.roundNumber);
      if (player1.health < before1.health)
        ++seen.hits;
      if (player2.health < before2.health)
        ++seen.hits;
      if (before.phase == TimeUp) {
        ASSERT_EQ(player1.health, before1.health) << "no hit lands in the time-up";
        ASSERT_EQ(player2.health, before2.health) << "no hit lands in the time-up";
      }
    } else {
      ASSERT_EQ(r.roundNumber, before.roundNumber + 1);
    }
    // Player 1 steps right with +1 and player 2 steps left with -1; staying in place means the
    // step was taken back.
    if (player1.stepDelta == 1 && player1.cell == before1.cell)
      ++seen.overlapsUndone;
    if (player2.stepDelta == -1 && player2.cell == before2.cell)
      ++seen.overlapsUndone;
    if (fightEnded && r.phase == KnockOut)
      ++seen.knockOuts;
    if (fightEnded && r.phase == DoubleKnockOut)
      ++seen.doubleKnockOuts;
    if (fightEnded && r.phase == TimeUp)
      ++seen.timeUps;
  }

  // The play went through the rules it was meant to exercise.
  EXPECT_GT(seen.hits, 0);
  EXPECT_GT(seen.matches, 0);
  EXPECT_GT(seen.knockOuts + seen.doubleKnockOuts + seen.timeUps, 0);
  EXPECT_GT(seen.overlapsUndone, 0);
  // The counts go into the test's XML report, so weak seeds can be spotted.
  RecordProperty("hits", seen.hits);
  RecordProperty("knockOuts", seen.knockOuts);
  RecordProperty("doubleKnockOuts", seen.doubleKnockOuts);
  RecordProperty("timeUps", seen.timeUps);
  RecordProperty("matches", seen.matches);
}

// Five cases of 200000 frames each. The two "busy" cases differ only in their seed.
INSTANTIATE_TEST_SUITE_P(
    Invariant, InvariantTest,
    ::testing::Values(RandomPlay{"busy", 1u, 200000, 0.1, 0.1, 0.1, 0.1},
                      RandomPlay{"busy", 20240611u, 200000, 0.1, 0.1, 0.1, 0.1},
                      RandomPlay{"pressing in", 7u, 200000, 0.2, 0.02, 0.08, 0.05},
                      RandomPlay{"quiet", 99u, 200000, 0.01, 0.01, 0.003, 0.002},
                      RandomPlay{"mashing", 4242u, 200000, 0.5, 0.5, 0.5, 0.5}));

}  // namespace

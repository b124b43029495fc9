// The round and match flow: introduction, fight with its clock, the three
// kinds of round end, round wins, the next round and the end of the match.
#include "game/game.h"
#include "kit/kit.h"

// Drives the round and match through phases once a frame: resetMatch starts round 1, and
// updateRound advances phaseFrames and runs the current phase, which moves on through enterPhase
// or startNextRound. Fight counts the clock down and judges knock-outs and time-up, adding round
// wins. A closing phase runs the fighters for a fixed length, then starts the next round or
// MatchOver, which returns to the title.
RoundState roundState;

namespace {

constexpr int32_t kKnockOutFrames = 120;
constexpr int32_t kLongCloseFrames = 240;  // double knock-out, time-up, match result

// updateRound adds 1 before the phase runs, so the new phase first sees phaseFrames 1.
void enterPhase(RoundPhase phase) {
  roundState.phase = phase;
  roundState.phaseFrames = 0;
}

void runIntro() {
  // Commands are buffered from this frame on, before Fight begins.
  if (roundState.phaseFrames >= kIntroFightFrom) {
    player1.bufferCommand();
    player2.bufferCommand();
  }
  if (roundState.phaseFrames >= kIntroFrames) {
    enterPhase(Fight);
  }
}

// Knock-outs come before the clock, so a knock-out on the last frame counts as one.
void decideOutcome() {
  // Player 1 at zero health gives blue the round; both at zero give each side a win.
  if (player1.health == 0) {
    roundState.phaseFrames = 0;
    if (player2.health == 0) {
      roundState.redWins += 1;
      roundState.blueWins += 1;
      roundState.phase = DoubleKnockOut;
    } else {
      roundState.blueWins += 1;
      roundState.phase = KnockOut;
    }
  } else if (player2.health == 0) {
    roundState.redWins += 1;
    enterPhase(KnockOut);
  } else if (roundState.clockFrames <= 0) {
    if (player2.health < player1.health) {
      roundState.redWins += 1;
    } else if (player2.health > player1.health) {
      roundState.blueWins += 1;
    } else {
      // Equal health at time-up counts as a win for both sides.
      roundState.redWins += 1;
      roundState.blueWins += 1;
    }
    enterPhase(TimeUp);
  }
}

void runFight() {
  // Starting at kRoundFrames, the clock reaches 0 on that many fight frames, ending the round
  // unless a knock-out came first.
  roundState.clockFrames -= 1;
  updateFighters();
  decideOutcome();
}

void startNextRound() {
  roundState.roundNumber += 1;
  resetFighters();
  roundState.phase = Intro;
  // Set to -1 so the increment in updateRound makes the first intro frame 0.
  roundState.phaseFrames = -1;
  roundState.clockFrames = kRoundFrames;
}

void exitRound() {
  // Both sides can reach kWinsForMatch in the same round through a shared win; that still ends the
  // match.
  if (roundState.redWins >= kWinsForMatch || roundState.blueWins >= kWinsForMatch) {
    enterPhase(MatchOver);
  } else {
    startNextRound();
  }
}

void endMatch() {
  scene = SceneTitle;
  for (int i = 0; i < kMusicCount; ++i) {
    kit::stopSound(musicTable[i]);
  }
}

void runClose(int32_t length) {
  updateFighters();
  if (roundState.phaseFrames >= length) {
    exitRound();
  }
}

}  // namespace

void resetMatch() {
  resetFighters();
  roundState = RoundState{Intro, -1, 1, 0, 0, kRoundFrames};
}

void updateRound() {
  if (roundState.phase < Intro || roundState.phase > MatchOver) {
    return;
  }
  roundState.phaseFrames += 1;
  switch (roundState.phase) {
    case Intro:
      runIntro();
      break;
    case Fight:
      runFight();
      break;
    case KnockOut:
      runClose(kKnockOutFrames);
      break;
    case DoubleKnockOut:
    case TimeUp:
      runClose(kLongCloseFrames);
      break;
    case MatchOver:
      updateFighters();
      if (roundState.phaseFrames >= kLongCloseFrames) {
        endMatch();
      }
      break;
    default:
      break;
  }
}

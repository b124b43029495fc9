// The fighter record: round-start values, each player's keys, steps, the
// special's start and the remembered key press.
#include "game/game.h"
#include "kit/kit.h"

// resetFighters sets both: player1 facing 1 at cell 3, player2 facing -1 at cell 6.
Fighter player1;
Fighter player2;

namespace {

struct KeyMap {
  int left, right, punch, kick;
};
constexpr KeyMap kPlayer1Keys = {KeyA, KeyD, KeyW, KeyS};
constexpr KeyMap kPlayer2Keys = {KeyLeft, KeyRight, KeyUp, KeyDown};

// The keys follow facing, not which global the fighter is: facing 1 reads W A S D, any other value
// the arrows.
const KeyMap& keysOf(const Fighter& f) {
  return f.facing == 1 ? kPlayer1Keys : kPlayer2Keys;
}

Fighter roundStartFighter(int8_t facing, int32_t cell) {
  // stateFrames starts at -1 because update adds one before acting, so a fighter's first update
  // sees 0.
  return Fighter{facing, kStartHealth, cell, Idle, -1, CommandNone, SpecialNotEarned, 0};
}

void playStepSound() {
  kit::playSound(soundTable[SoundStep], kit::PlayOnce, 1);
}

}  // namespace

void resetFighters() {
  player1 = roundStartFighter(1, 3);
  player2 = roundStartFighter(-1, 6);
}

int Fighter::leftKeyEdge() const {
  return keyEdge(keysOf(*this).left);
}
int Fighter::rightKeyEdge() const {
  return keyEdge(keysOf(*this).right);
}
int Fighter::punchKeyEdge() const {
  return keyEdge(keysOf(*this).punch);
}
int Fighter::kickKeyEdge() const {
  return keyEdge(keysOf(*this).kick);
}

void Fighter::stepLeft() {
  // stepDelta records the move so undoOverlap can take it back; from cell 0 the cell is clamped
  // back to 0 and stepDelta to 0, yet the step state and its sound still happen.
  stateFrames = 0;
  stepDelta = -1;
  cell = cell - 1;
  // For player 1 going left is away from the opponent; for player 2 it is towards.
  state = facing == 1 ? StepBack : StepForward;
  if (cell < 0) {
    cell = 0;
    stepDelta = 0;
  }
  playStepSound();
}

void Fighter::stepRight() {
  stateFrames = 0;
  cell = cell + 1;
  stepDelta = +1;
  state = facing == 1 ? StepForward : StepBack;
  // At cell 9 a right step leaves the cell at 9 with stepDelta 0.
  if (cell > kLastCell) {
    cell = kLastCell;
    stepDelta = 0;
  }
  playStepSound();
}

void Fighter::startSpecial() {
  // Only a ready special starts, and it is spent at once, so one special per flame; otherwise
  // nothing changes.
  if (specialFlag == SpecialReady) {
    state = Special;
    stateFrames = 0;
    specialFlag = SpecialSpent;
  }
}

// Later tests overwrite earlier ones, which gives the priority
// special > kick > punch > step towards > step away.
void Fighter::bufferCommand() {
  // The step towards the opponent is tested last, so it wins when both step keys are pressed.
  if (facing == 1) {
    if (leftKeyEdge() == 1)
      bufferedCommand = CommandStepLeft;
    if (rightKeyEdge() == 1)
      bufferedCommand = CommandStepRight;
  } else {
    if (rightKeyEdge() == 1)
      bufferedCommand = CommandStepRight;
    if (leftKeyEdge() == 1)
      bufferedCommand = CommandStepLeft;
  }
  if (punchKeyEdge() == 1)
    bufferedCommand = CommandPunch;
  if (kickKeyEdge() == 1)
    bufferedCommand = CommandKick;
  // Both attack keys pressed on the same frame give the special only while it is ready; otherwise
  // the kick test above wins.
  if (specialFlag == SpecialReady && punchKeyEdge() == 1 && kickKeyEdge() == 1) {
    bufferedCommand = CommandSpecial;
  }
}

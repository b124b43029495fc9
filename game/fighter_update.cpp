// The fighter's frame-by-frame state machine: what each state does with the
// keys, when it ends, and the remembered command that follows it.
#include <iterator>

#include "game/game.h"

namespace {

// Timing of the timed states, counted in the fighter's stateFrames.
struct TimedState {
  int32_t state;
  int32_t bufferFrom;  // bufferCommand runs from this frame to the end frame
  int32_t endAt;
  bool specialWindow;  // the other attack key in frames 1..4 starts the special
};

// The timed states are Punch to HitBySpecial; one row each, in state order,
// so that the row of a timed state is found by its value.
constexpr int32_t kFirstTimed = Punch;
constexpr int32_t kLastTimed = HitBySpecial;
constexpr TimedState kTimedStates[] = {
    {Punch, 20, 30, true},      {HitByPunch, 10, 21, false}, {Kick, 60, 90, true},
    {HitByKick, 30, 63, false}, {Special, 40, 70, false},    {HitBySpecial, 30, 63, false},
};

// update() takes every state after the steps up to kLastTimed as timed.
constexpr bool everyTimedStateHasItsRow() {
  if (kFirstTimed != StepBack + 1 || std::size(kTimedStates) != kLastTimed - kFirstTimed + 1)
    return false;
  for (int32_t i = 0; i <= kLastTimed - kFirstTimed; ++i) {
    if (kTimedStates[i].state != kFirstTimed + i)
      return false;
  }
  return true;
}
static_assert(everyTimedStateHasItsRow(), "kTimedStates needs one row per timed state, in order");

constexpr int32_t kStepFrames = 6;
constexpr int32_t kSpecialWindowEnd = 5;

// Only for kFirstTimed <= state <= kLastTimed.
const TimedState& timedState(int32_t state) {
  return kTimedStates[state - kFirstTimed];
}

}  // namespace

void Fighter::startAttack(int32_t attackState) {
  state = attackState;
  stateFrames = 0;
}

void Fighter::runIdleLogic() {
  // At most one step: a fresh press beats the remembered step, and with both
  // keys pressed each player steps towards the opponent.
  const bool leftPressed = leftKeyEdge() == 1;
  const bool rightPressed = rightKeyEdge() == 1;
  if (facing == 1 && rightPressed) {
    stepRight();
  } else if (facing == 1 && leftPressed) {
    stepLeft();
  } else if (facing != 1 && leftPressed) {
    stepLeft();
  } else if (facing != 1 && rightPressed) {
    stepRight();
  } else if (bufferedCommand == CommandStepRight) {
    stepRight();
  } else if (bufferedCommand == CommandStepLeft) {
    stepLeft();
  }

  // At most one attack, independent of the step.
  const bool punchPressed = punchKeyEdge() == 1;
  const bool kickPressed = kickKeyEdge() == 1;
  if (kickPressed) {
    startAttack(Kick);
  } else if (punchPressed) {
    startAttack(Punch);
  } else if (bufferedCommand == CommandSpecial) {
    startSpecial();
  } else if (bufferedCommand == CommandKick) {
    startAttack(Kick);
  } else if (bufferedCommand == CommandPunch) {
    startAttack(Punch);
  }

  if (punchPressed && kickPressed) {
    startSpecial();
  }
  bufferedCommand = CommandNone;
}

void Fighter::update() {
  stateFrames += 1;
  stepDelta = 0;
  if (state < Idle || state > kLastTimed) {
    return;  // knocked out: no input until the next round
  }
  if (state == Idle) {
    runIdleLogic();
    return;
  }
  if (state == StepForward || state == StepBack) {
    if (stateFrames >= kStepFrames) {
      state = Idle;
      stateFrames = 0;
    }
    runIdleLogic();
    return;
  }

  const TimedState& timed = timedState(state);
  if (timed.specialWindow && stateFrames < kSpecialWindowEnd) {
    const int otherKey = state == Punch ? kickKeyEdge() : punchKeyEdge();
    if (otherKey == 1) {
      startSpecial();
    }
  }
  // The thresholds stay those of the state the update began in; a special
  // just started has stateFrames 0 and passes neither.
  if (stateFrames >= timed.bufferFrom) {
    bufferCommand();
  }
  if (stateFrames >= timed.endAt) {
    state = Idle;
    stateFrames = 0;
    applyBufferedCommand();
  }
}

void Fighter::applyBufferedCommand() {
  switch (bufferedCommand) {
    case CommandStepLeft:
      stepLeft();
      break;
    case CommandStepRight:
      stepRight();
      break;
    case CommandPunch:
      startAttack(Punch);
      break;
    case CommandKick:
      startAttack(Kick);
      break;
    case CommandSpecial:
      startSpecial();
      break;
    default:
      break;
  }
  bufferedCommand = CommandNone;
}

// Helpers for the fighter tests: each fighter's keys, readable names for
// states and commands, whole-record comparison, and a fixture that runs one
// fighter's frame with scripted keys.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/game.h"
#include "kit/testkit.h"
#include "tests/support/game_fixture.h"
#include "tests/support/play_helpers.h"

using play::PlayerKeys;

inline const PlayerKeys& keysOf(const Fighter& f) {
  return f.facing == 1 ? play::kKeys1 : play::kKeys2;
}
inline const char* playerName(const Fighter& f) {
  return f.facing == 1 ? "player1" : "player2";
}

inline std::string stateName(int32_t s) {
  static const char* const names[] = {"Idle",         "StepForward", "StepBack",  "Punch",
                                      "HitByPunch",   "Kick",        "HitByKick", "Special",
                                      "HitBySpecial", "KnockedOut"};
  if (s >= 0 && s <= 9)
    return names[s];
  return "state" + std::to_string(s);
}

inline std::string commandName(int32_t c) {
  static const char* const names[] = {"CommandNone",  "CommandStepLeft", "CommandStepRight",
                                      "CommandPunch", "CommandKick",     "CommandSpecial"};
  if (c >= -1 && c <= 4)
    return names[c + 1];
  return "command" + std::to_string(c);
}

inline bool operator==(const Fighter& a, const Fighter& b) {
  return a.facing == b.facing && a.health == b.health && a.cell == b.cell && a.state == b.state &&
         a.stateFrames == b.stateFrames && a.bufferedCommand == b.bufferedCommand &&
         a.specialFlag == b.specialFlag && a.stepDelta == b.stepDelta;
}
inline bool operator!=(const Fighter& a, const Fighter& b) {
  return !(a == b);
}

// GoogleTest prints records with this.
inline void PrintTo(const Fighter& f, std::ostream* os) {
  *os << "{facing " << int{f.facing} << ", health " << f.health << ", cell " << f.cell << ", "
      << stateName(f.state) << ", stateFrames " << f.stateFrames << ", "
      << commandName(f.bufferedCommand) << ", specialFlag " << int{f.specialFlag} << ", stepDelta "
      << f.stepDelta << "}";
}

// A fighter record as a test sets it up; the round-start values by default.
inline Fighter redFighter() {
  return Fighter{1, 4, 3, Idle, -1, CommandNone, SpecialNotEarned, 0};
}
inline Fighter blueFighter() {
  return Fighter{-1, 4, 6, Idle, -1, CommandNone, SpecialNotEarned, 0};
}

class FighterTest : public GameLogicTest {
 protected:
  // One keyboard frame with these keys down, then one update of `f`.
  void updateWith(Fighter& f, const std::vector<int>& keys) {
    setKeys(keys);
    f.update();
  }
  // n keyboard frames with no key down, each with one update of `f`.
  void updateIdleFrames(Fighter& f, int n) {
    for (int i = 0; i < n; ++i) updateWith(f, {});
  }
  // Two keyboard frames with no key down: every key is up now and before.
  void releaseAllKeys() {
    setKeys({});
    setKeys({});
  }
};

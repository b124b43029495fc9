// Helpers for plays on top of GameLogicTest: each player's keys, compact views
// of a fighter and of the round for table comparisons, and direct set-ups of a
// fight so a test can start where its rule starts.
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "game/game.h"

namespace play {

// One player's four keys, in the order left, right, punch, kick.
struct PlayerKeys {
  int left, right, punch, kick;
};
constexpr PlayerKeys kKeys1 = {KeyA, KeyD, KeyW, KeyS};
constexpr PlayerKeys kKeys2 = {KeyLeft, KeyRight, KeyUp, KeyDown};

// The fields a hit or a round reset changes, for one-line comparisons.
struct FighterView {
  int32_t state;
  int32_t stateFrames;
  int32_t health;
  int32_t cell;
  int32_t specialFlag;
  int32_t bufferedCommand;
};

inline FighterView viewOf(const Fighter& f) {
  return {f.state, f.stateFrames, f.health, f.cell, f.specialFlag, f.bufferedCommand};
}

inline bool operator==(const FighterView& a, const FighterView& b) {
  return a.state == b.state && a.stateFrames == b.stateFrames && a.health == b.health &&
         a.cell == b.cell && a.specialFlag == b.specialFlag &&
         a.bufferedCommand == b.bufferedCommand;
}

inline std::ostream& operator<<(std::ostream& os, const FighterView& v) {
  return os << "{state " << v.state << ", stateFrames " << v.stateFrames << ", health " << v.health
            << ", cell " << v.cell << ", special " << v.specialFlag << ", buffered "
            << v.bufferedCommand << "}";
}

// The round's six fields; RoundState itself gets no operators here.
struct RoundView {
  int32_t phase;
  int32_t phaseFrames;
  int32_t roundNumber;
  int32_t redWins;
  int32_t blueWins;
  int32_t clockFrames;
};

inline RoundView roundView() {
  const RoundState& r = roundState;
  return {r.phase, r.phaseFrames, r.roundNumber, r.redWins, r.blueWins, r.clockFrames};
}

inline bool operator==(const RoundView& a, const RoundView& b) {
  return a.phase == b.phase && a.phaseFrames == b.phaseFrames && a.roundNumber == b.roundNumber &&
         a.redWins == b.redWins && a.blueWins == b.blueWins && a.clockFrames == b.clockFrames;
}

inline std::ostream& operator<<(std::ostream& os, const RoundView& r) {
  return os << "{phase " << r.phase << ", phaseFrames " << r.phaseFrames << ", round "
            << r.roundNumber << ", wins " << r.redWins << ":" << r.blueWins << ", clock "
            << r.clockFrames << "}";
}

// Both fighters idle at the given cells, as a round starts them otherwise.
inline void placeFighters(int32_t cell1, int32_t cell2) {
  resetFighters();
  player1.cell = cell1;
  player2.cell = cell2;
}

// The round put straight into the given phase at count 0 (the fight with a
// full clock), the fighters idle on the given cells.
inline void startPhaseAt(RoundPhase phase, int32_t cell1, int32_t cell2) {
  placeFighters(cell1, cell2);
  roundState.phase = phase;
  roundState.phaseFrames = 0;
  roundState.clockFrames = kRoundFrames;
}

inline void startFightAt(int32_t cell1, int32_t cell2) {
  startPhaseAt(Fight, cell1, cell2);
}

}  // namespace play

// Both fighters' frame: their updates, the undoing of steps that would meet or
// cross, and the attacks that land this frame (taken before either is applied,
// so attacks on the same frame trade).
#include "game/game.h"
#include "kit/kit.h"

namespace {

struct Attack {
  int32_t attackerState;
  int32_t landsAt;  // the attacker's stateFrames on the landing frame
  int32_t reach;    // in cells
  int32_t damage;   // in health blocks
  int32_t victimState;
  int hitSound;
};

constexpr Attack kAttacks[] = {
    {Punch, 10, 1, 1, HitByPunch, SoundWeakHit},
    {Kick, 30, 2, 2, HitByKick, SoundStrongHit},
    {Special, 10, 1, 2, HitBySpecial, SoundRisingHit},
};

constexpr int32_t kFireHealth = 2;

const Attack* attackOf(const Fighter& f) {
  for (const Attack& a : kAttacks) {
    if (f.state == a.attackerState && f.stateFrames == a.landsAt)
      return &a;
  }
  return nullptr;
}

void playOnce(int slot) {
  kit::playSound(soundTable[slot], kit::PlayOnce, 1);
}

void undoOverlap() {
  if (player2.cell <= player1.cell) {
    player1.cell -= player1.stepDelta;
    player2.cell -= player2.stepDelta;
  }
}

void applyHit(Fighter& victim, const Attack& attack) {
  victim.state = attack.victimState;
  victim.health -= attack.damage;
  if (victim.health <= kFireHealth && victim.specialFlag == SpecialNotEarned) {
    victim.specialFlag = SpecialReady;
    playOnce(SoundFire);
  }
  if (victim.health <= 0) {
    victim.state = KnockedOut;
    victim.health = 0;
  }
  victim.stateFrames = 0;
  victim.bufferedCommand = CommandNone;
  playOnce(attack.hitSound);
}

void landIfInReach(const Attack* attack, Fighter& victim) {
  const int32_t distance = player2.cell - player1.cell;
  if (attack != nullptr && distance <= attack->reach) {
    applyHit(victim, *attack);
  }
}

}  // namespace

void updateFighters() {
  player1.update();
  player2.update();
  undoOverlap();
  if (roundState.phase == TimeUp) {
    return;
  }
  const Attack* attack1 = attackOf(player1);
  const Attack* attack2 = attackOf(player2);
  landIfInReach(attack1, player2);
  landIfInReach(attack2, player1);
}

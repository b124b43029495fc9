// Drawing one fighter: the flame behind it while its special is ready, then the
// body image that its state and frame select, subtracted from the screen.
#include "game/game.h"
#include "kit/kit.h"

namespace {

constexpr int32_t kBodyY = 300;
constexpr int32_t kAirY = 260;
constexpr int32_t kFlameY = 232;
constexpr int32_t kFlameFrames = 60;
constexpr int32_t kForever = 0x7FFFFFFF;

// One image of a state, shown while stateFrames is below `until`.
struct BodyFrame {
  int32_t state;
  int32_t until;
  int sprite;
  int32_t offset1;  // x offset from cell * kCellPitch, player 1
  int32_t offset2;  // player 2
  int32_t y;
};

// Rows of one state are in order of `until`; the first row whose bound is
// above stateFrames is drawn, so negative counts take the first image and the
// last row of each state has no bound.
constexpr BodyFrame kBodyFrames[] = {
    {Idle, kForever, SpriteTachi, -5, -15, kBodyY},
    {StepForward, kForever, SpriteIdou1, -5, -15, kBodyY},
    {StepBack, kForever, SpriteIdou0, -5, -15, kBodyY},
    {Punch, 10, SpriteKamae, -5, -15, kBodyY},
    {Punch, 20, SpritePunch0, +5, -25, kBodyY},
    {Punch, kForever, SpritePunch1, -5, -15, kBodyY},
    {HitByPunch, 10, SpriteTaore0, -15, -5, kBodyY},
    {HitByPunch, kForever, SpriteTaore1, -5, -15, kBodyY},
    {Kick, 30, SpriteKamae, -5, -15, kBodyY},
    {Kick, 60, SpriteKick0, +40, -60, kBodyY},
    {Kick, kForever, SpriteKick1, -5, -15, kBodyY},
    {HitByKick, 30, SpriteTaore0, -15, -5, kBodyY},
    {HitByKick, kForever, SpriteTaore1, -5, -15, kBodyY},
    {Special, 10, SpriteKamae, -5, -15, kBodyY},
    {Special, 25, SpriteShouryu0, +25, -35, kAirY},
    {Special, 40, SpriteShouryu1, +5, -15, kAirY},
    {Special, kForever, SpriteShouryu2, +15, -25, kBodyY},
    {HitBySpecial, 30, SpriteTaore0, -15, -5, kBodyY},
    {HitBySpecial, kForever, SpriteTaore1, -5, -15, kBodyY},
    {KnockedOut, 10, SpriteTaore0, -15, -5, kBodyY},
    {KnockedOut, kForever, SpriteTaore1, -5, -15, kBodyY},
};

struct FlameFrame {
  int sprite;
  int32_t offset1, offset2;
};
constexpr FlameFrame kFlameEven = {SpriteFire1, -15, +5};
constexpr FlameFrame kFlameOdd = {SpriteFire0, +5, -15};

const BodyFrame* bodyFrameOf(int32_t state, int32_t stateFrames) {
  for (const BodyFrame& row : kBodyFrames) {
    if (row.state == state && (row.until == kForever || stateFrames < row.until))
      return &row;
  }
  return nullptr;
}

bool isPlayer1(const Fighter& f) {
  return f.facing == 1;
}

void drawSprite(const Fighter& f, int sprite, int32_t offset1, int32_t offset2, int32_t y) {
  const int base = isPlayer1(f) ? 0 : kSpritesPerPlayer;
  const int32_t x = f.cell * kCellPitch + (isPlayer1(f) ? offset1 : offset2);
  kit::drawGraphic(x, y, spriteTable[base + sprite], 1);
}

}  // namespace

void Fighter::draw() const {
  kit::setBlendMode(kit::BlendSubtract, 255);
  if (specialFlag == SpecialReady) {
    const FlameFrame& flame = (frameCounter / kFlameFrames) % 2 == 1 ? kFlameOdd : kFlameEven;
    drawSprite(*this, flame.sprite, flame.offset1, flame.offset2, kFlameY);
  }
  if (const BodyFrame* body = bodyFrameOf(state, stateFrames)) {
    drawSprite(*this, body->sprite, body->offset1, body->offset2, body->y);
  }
  kit::setBlendMode(kit::BlendNone, 255);
}

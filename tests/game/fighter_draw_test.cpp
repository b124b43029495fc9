// Drawing one fighter: which image each state and frame shows, where it goes
// for each player, the flame behind a ready special, and the blend mode that
// the fighter leaves behind for the rest of the frame.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/draw_helpers.h"
#include "tests/support/fighter_helpers.h"

namespace {

using testkit::Record;

// One image as the tests expect it: the player's sprite entry and its place.
struct Drawn {
  // Full handle as recorded: kSpriteHandleBase, plus the second player's offset, plus the sprite's
  // entry.
  int handle;
  int x, y;
};

// Lets EXPECT_EQ compare whole vectors of Drawn, so a missing or extra image fails as clearly as a
// wrong place.
bool operator==(const Drawn& a, const Drawn& b) {
  return a.handle == b.handle && a.x == b.x && a.y == b.y;
}

// gtest finds this overload by argument lookup and uses it in failure messages; taking away
// kSpriteHandleBase prints the table entry instead of the raw handle.
void PrintTo(const Drawn& d, std::ostream* os) {
  *os << "{sprite entry " << d.handle - kSpriteHandleBase << " at (" << d.x << ", " << d.y << ")}";
}

// Sprite entry of player 1 (base 0) or player 2 (base 16).
int spriteHandle(bool red, int sprite) {
  // For example, player 2's SpritePunch0 is kSpriteHandleBase + kSpritesPerPlayer + SpritePunch0.
  return kSpriteHandleBase + (red ? 0 : kSpritesPerPlayer) + sprite;
}

class FighterDrawTest : public GameLogicTest {
 protected:
  // Starts a fresh frame of records, draws `f`, and returns what it drew.
  std::vector<Record> drawnBy(const Fighter& f) {
    // An empty key set starts a new frame of records, so frameGraphics() holds only what this
    // draw() issued and nothing left from earlier calls.
    setKeys({});
    f.draw();
    return frameGraphics();
  }
  // Keeps only handle and position; the blend mode each record carries is checked in its own test.
  std::vector<Drawn> placesOf(const Fighter& f) {
    std::vector<Drawn> out;
    for (const Record& r : drawnBy(f)) out.push_back({r.handle, r.x, r.y});
    return out;
  }
};

Fighter fighterIn(bool red, int32_t cell, int32_t state, int32_t frames) {
  // Starts from the round-start record, so facing, health and specialFlag keep their start values;
  // with specialFlag at SpecialNotEarned no flame is drawn unless a test sets it.
  Fighter f = red ? redFighter() : blueFighter();
  f.cell = cell;
  f.state = state;
  f.stateFrames = frames;
  return f;
}

// --- the body table --------------------------------------------------------

struct BodyCase {
  int32_t state;
  int32_t frames;
  int sprite;
  // For example, Punch at stateFrames 10 for player 1 on cell 4 gives 4 * 60 + 5 = 245.
  int32_t offset1, offset2;  // x offsets from cell * 60 for player 1 and 2
  // Screen y of the image's top edge; only the Shouryu0 and Shouryu1 rows sit higher, at 260.
  int32_t y;
};

// gtest test names allow only letters, digits and underscores, so the extremes get words and a
// negative count is spelled with "minus" instead of '-'.
std::string frameName(int32_t frames) {
  if (frames == INT32_MIN)
    return "min";
  if (frames == INT32_MAX)
    return "max";
  if (frames < 0)
    return "minus" + std::to_string(-static_cast<int64_t>(frames));
  return std::to_string(frames);
}

void PrintTo(const BodyCase& c, std::ostream* os) {
  *os << stateName(c.state) << " at stateFrames " << c.frames;
}

// Runs one test body once for each row of kBodyCases.
class FighterDrawBody : public FighterDrawTest, public ::testing::WithParamInterface<BodyCase> {};

// Every row at the ends of its frame range; counts below the first bound
// (negative ones too) take the first image, counts at or above the last bound
// (however large) the last one.
const BodyCase kBodyCases[] = {
    {Idle, INT32_MIN, SpriteTachi, -5, -15, 300},
    {Idle, -1, SpriteTachi, -5, -15, 300},
    {Idle, 0, SpriteTachi, -5, -15, 300},
    {Idle, INT32_MAX, SpriteTachi, -5, -15, 300},
    {StepForward, -1, SpriteIdou1, -5, -15, 300},
    {StepForward, 0, SpriteIdou1, -5, -15, 300},
    {StepForward, INT32_MAX, SpriteIdou1, -5, -15, 300},
    {StepBack, -1, SpriteIdou0, -5, -15, 300},
    {StepBack, 0, SpriteIdou0, -5, -15, 300},
    {StepBack, INT32_MAX, SpriteIdou0, -5, -15, 300},
    {Punch, INT32_MIN, SpriteKamae, -5, -15, 300},
    {Punch, -1, SpriteKamae, -5, -15, 300},
    {Punch, 0, SpriteKamae, -5, -15, 300},
    {Punch, 9, SpriteKamae, -5, -15, 300},
    {Punch, 10, SpritePunch0, +5, -25, 300},
    {Punch, 19, SpritePunch0, +5, -25, 300},
    {Punch, 20, SpritePunch1, -5, -15, 300},
    {Punch, INT32_MAX, SpritePunch1, -5, -15, 300},
    {HitByPunch, INT32_MIN, SpriteTaore0, -15, -5, 300},
    {HitByPunch, -1, SpriteTaore0, -15, -5, 300},
    {HitByPunch, 9, SpriteTaore0, -15, -5, 300},
    {HitByPunch, 10, SpriteTaore1, -5, -15, 300},
    {HitByPunch, INT32_MAX, SpriteTaore1, -5, -15, 300},
    {Kick, -1, SpriteKamae, -5, -15, 300},
    {Kick, 29, SpriteKamae, -5, -15, 300},
    {Kick, 30, SpriteKick0, +40, -60, 300},
    {Kick, 59, SpriteKick0, +40, -60, 300},
    {Kick, 60, SpriteKick1, -5, -15, 300},
    {Kick, INT32_MAX, SpriteKick1, -5, -15, 300},
    {HitByKick, INT32_MIN, SpriteTaore0, -15, -5, 300},
    {HitByKick, 29, SpriteTaore0, -15, -5, 300},
    {HitByKick, 30, SpriteTaore1, -5, -15, 300},
    {HitByKick, INT32_MAX, SpriteTaore1, -5, -15, 300},
    {Special, INT32_MIN, SpriteKamae, -5, -15, 300},
    {Special, -1, SpriteKamae, -5, -15, 300},
    {Special, 9, SpriteKamae, -5, -15, 300},
    {Special, 10, SpriteShouryu0, +25, -35, 260},
    {Special, 24, SpriteShouryu0, +25, -35, 260},
    {Special, 25, SpriteShouryu1, +5, -15, 260},
    {Special, 39, SpriteShouryu1, +5, -15, 260},
    {Special, 40, SpriteShouryu2, +15, -25, 300},
    {Special, INT32_MAX, SpriteShouryu2, +15, -25, 300},
    {HitBySpecial, -1, SpriteTaore0, -15, -5, 300},
    {HitBySpecial, 29, SpriteTaore0, -15, -5, 300},
    {HitBySpecial, 30, SpriteTaore1, -5, -15, 300},
    {HitBySpecial, INT32_MAX, SpriteTaore1, -5, -15, 300},
    {KnockedOut, INT32_MIN, SpriteTaore0, -15, -5, 300},
    {KnockedOut, -1, SpriteTaore0, -15, -5, 300},
    {KnockedOut, 0, SpriteTaore0, -15, -5, 300},
    {KnockedOut, 9, SpriteTaore0, -15, -5, 300},
    {KnockedOut, 10, SpriteTaore1, -5, -15, 300},
    {KnockedOut, INT32_MAX, SpriteTaore1, -5, -15, 300},
};

// Cells 0, 4 and 9 cover both ends of the floor and a middle cell; the same row must hold for
// either player.
TEST_P(FighterDrawBody, ShowsTheRowsImageOnEachCellForBothPlayers) {
  const BodyCase& c = GetParam();
  for (const bool red : {true, false}) {
    for (const int32_t cell : {0, 4, 9}) {
      const Fighter f = fighterIn(red, cell, c.state, c.frames);
      // Player 2 on cell 5 at Punch 10 gives 300 - 25 = 275, which matches the worked example in
      // the next test.
      const Drawn expected{spriteHandle(red, c.sprite), cell * 60 + (red ? c.offset1 : c.offset2),
                           c.y};
      EXPECT_EQ(placesOf(f), std::vector<Drawn>{expected})
          << (red ? "player 1" : "player 2") << " on cell " << cell;
    }
  }
}

// Names each instance after its row, for example Punch_10 or Idle_min; each state and count pair
// appears only once in the table, so the names stay unique.
INSTANTIATE_TEST_SUITE_P(AllRows, FighterDrawBody, ::testing::ValuesIn(kBodyCases),
                         [](const ::testing::TestParamInfo<BodyCase>& param) {
                           return stateName(param.param.state) + "_" +
                                  frameName(param.param.frames);
                         });

// Positions a player sees on the screen, worked out by hand.
TEST_F(FighterDrawTest, PlacesKnownFramesWhereThePlayersSeeThem) {
  struct Example {
    const char* what;
    bool red;
    int32_t cell, state, frames;
    Drawn expected;
  };
  // Worked by hand: cell 3 gives 180 - 5 = 175, and cell 6 gives 360 - 15 = 345. Player 2's kick
  // from cell 1 gives 60 - 60 = 0. The fall on cell 0 gives 0 - 15 = -15. Player 2's rise on cell
  // 9 gives 540 - 35 = 505, at y 260.
  const Example examples[] = {
      {"round start, player 1", true, 3, Idle, -1, {spriteHandle(true, SpriteTachi), 175, 300}},
      {"round start, player 2", false, 6, Idle, -1, {spriteHandle(false, SpriteTachi), 345, 300}},
      {"punch lands, player 1", true, 4, Punch, 10, {spriteHandle(true, SpritePunch0), 245, 300}},
      {"punch lands, player 2", false, 5, Punch, 10, {spriteHandle(false, SpritePunch0), 275, 300}},
      {"kick lands, player 1", true, 8, Kick, 30, {spriteHandle(true, SpriteKick0), 520, 300}},
      {"kick lands, player 2", false, 1, Kick, 30, {spriteHandle(false, SpriteKick0), 0, 300}},
      {"falls at the left edge",
       true,
       0,
       HitByPunch,
       0,
       {spriteHandle(true, SpriteTaore0), -15, 300}},
      {"rises, player 2", false, 9, Special, 10, {spriteHandle(false, SpriteShouryu0), 505, 260}},
  };
  for (const Example& e : examples) {
    EXPECT_EQ(placesOf(fighterIn(e.red, e.cell, e.state, e.frames)), std::vector<Drawn>{e.expected})
        << e.what;
  }
}

// facing 1 is player 1; every other value draws player 2's images and offsets.
TEST_F(FighterDrawTest, AnyFacingButOneDrawsPlayerTwo) {
  // Covers both ends of int8_t, plus zero and two, so that nothing but exactly 1 can pass as
  // player 1.
  for (const int8_t facing :
       {int8_t{1}, int8_t{-1}, int8_t{0}, int8_t{2}, int8_t{127}, int8_t{-128}}) {
    Fighter f = fighterIn(true, 4, Punch, 10);
    f.facing = facing;
    const bool red = facing == 1;
    // On cell 4 at Punch 10: player 1 gives 240 + 5 = 245, player 2 gives 240 - 25 = 215.
    const Drawn expected{spriteHandle(red, SpritePunch0), red ? 245 : 215, 300};
    EXPECT_EQ(placesOf(f), std::vector<Drawn>{expected}) << "facing " << int{facing};
  }
}

TEST_F(FighterDrawTest, StateOutsideTheTableDrawsNoBody) {
  // With specialFlag at its start value there is no flame either, so these states must leave the
  // frame with no records at all.
  for (const int32_t state : {-1, 10, 11, INT32_MIN, INT32_MAX}) {
    for (const bool red : {true, false}) {
      EXPECT_TRUE(drawnBy(fighterIn(red, 4, state, 20)).empty())
          << (red ? "player 1" : "player 2") << " state " << state;
    }
  }
}

// --- the flame -------------------------------------------------------------

TEST_F(FighterDrawTest, FlameOnlyWhileTheSpecialIsReady) {
  // Only the exact value SpecialReady adds the flame; the other values, including the top of
  // uint8_t, draw the body alone.
  for (const int flag : {0, 1, 2, 128, 254, 255}) {
    Fighter f = fighterIn(true, 4, Idle, 5);
    f.specialFlag = static_cast<uint8_t>(flag);
    const std::vector<Record> drawn = drawnBy(f);
    const size_t expected = flag == SpecialReady ? 2 : 1;
    ASSERT_EQ(drawn.size(), expected) << "specialFlag " << flag;
    // The body is always the last record, because the flame is drawn first.
    EXPECT_EQ(drawn.back().handle, spriteHandle(true, SpriteTachi)) << "specialFlag " << flag;
  }
}

TEST_F(FighterDrawTest, FlameAlternatesEverySixtyFramesAndIsDrawnBeforeTheBody) {
  struct Case {
    uint32_t counter;
    int sprite;
  };
  // The flame image follows the parity of frameCounter / 60: an even quotient gives Fire1, an odd
  // one Fire0. For example, 4294967220 / 60 = 71582787 is odd, so Fire0. The pattern holds right
  // up to the largest uint32_t.
  const Case cases[] = {
      {0, SpriteFire1},           {59, SpriteFire1},          {60, SpriteFire0},
      {119, SpriteFire0},         {120, SpriteFire1},         {179, SpriteFire1},
      {180, SpriteFire0},         {4294967219u, SpriteFire1}, {4294967220u, SpriteFire0},
      {4294967279u, SpriteFire0}, {4294967280u, SpriteFire1}, {4294967295u, SpriteFire1},
  };
  for (const Case& c : cases) {
    for (const bool red : {true, false}) {
      Fighter f = fighterIn(red, 4, Punch, 10);
      f.specialFlag = SpecialReady;
      // frameCounter is global state that draw() reads; each case sets it directly.
      frameCounter = c.counter;
      const std::vector<Record> drawn = drawnBy(f);
      ASSERT_EQ(drawn.size(), 2u) << "frameCounter " << c.counter;
      EXPECT_EQ(drawn[0].handle, spriteHandle(red, c.sprite))
          << (red ? "player 1" : "player 2") << ", frameCounter " << c.counter;
      EXPECT_EQ(drawn[1].handle, spriteHandle(red, SpritePunch0));
    }
  }
}

TEST_F(FighterDrawTest, FlamePlacesForBothPlayers) {
  struct Case {
    bool red;
    int32_t cell;
    uint32_t counter;
    Drawn expected;
  };
  // Flame offsets swap between images and players. On cell 4, player 1 gets 240 + 5 for Fire0 and
  // 240 - 15 for Fire1. On cell 5, player 2 gets 300 - 15 for Fire0 and 300 + 5 for Fire1. Every
  // flame sits at y 232.
  const Case cases[] = {
      {true, 4, 60, {spriteHandle(true, SpriteFire0), 245, 232}},
      {true, 4, 0, {spriteHandle(true, SpriteFire1), 225, 232}},
      {false, 5, 60, {spriteHandle(false, SpriteFire0), 285, 232}},
      {false, 5, 0, {spriteHandle(false, SpriteFire1), 305, 232}},
      {true, 0, 0, {spriteHandle(true, SpriteFire1), -15, 232}},
      {false, 9, 60, {spriteHandle(false, SpriteFire0), 525, 232}},
  };
  for (const Case& c : cases) {
    Fighter f = fighterIn(c.red, c.cell, Idle, 0);
    f.specialFlag = SpecialReady;
    frameCounter = c.counter;
    const std::vector<Drawn> drawn = placesOf(f);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0], c.expected) << (c.red ? "player 1" : "player 2") << " on cell " << c.cell
                                    << ", frameCounter " << c.counter;
  }
}

TEST_F(FighterDrawTest, FlameStillDrawnWhenTheStateHasNoBody) {
  // State 42 has no body, so the only record is the flame: player 2 on cell 6 with Fire0 gives 360
  // - 15 = 345.
  Fighter f = fighterIn(false, 6, 42, 0);
  f.specialFlag = SpecialReady;
  frameCounter = 60;
  EXPECT_EQ(placesOf(f), (std::vector<Drawn>{{spriteHandle(false, SpriteFire0), 345, 232}}));
}

// --- blend mode ------------------------------------------------------------

// Every path through draw() draws subtractively and leaves the blend mode at
// none: a box drawn next is plain, not taken away from the white screen.
TEST_F(FighterDrawTest, DrawsSubtractivelyAndLeavesTheBlendModeAtNone) {
  struct Case {
    const char* what;
    int32_t state;
    uint8_t flag;
    bool failedImage;
  };
  // The failed-image case comes last because it empties spriteTable, and nothing in the loop
  // restores it.
  const Case cases[] = {
      {"body only", Kick, SpecialNotEarned, false},
      {"flame and body", Special, SpecialReady, false},
      {"flame only", -3, SpecialReady, false},
      {"nothing drawn", 10, SpecialSpent, false},
      {"image failed to load", Idle, SpecialReady, true},
  };
  for (const Case& c : cases) {
    if (c.failedImage) {
      for (int32_t& handle : spriteTable) handle = kit::kNoHandle;
    }
    // Each case starts with no blending and a white screen, so the box drawn afterwards can be
    // checked against a known colour.
    kit::setBlendMode(kit::BlendNone, 255);
    kit::drawBox(0, 0, kit::kScreenWidth, kit::kScreenHeight, kWhite, 1);
    Fighter f = fighterIn(true, 2, c.state, 40);
    f.specialFlag = c.flag;

    const std::vector<Record> drawn = drawnBy(f);
    // The blend mode in force for a record is kept in its a field.
    for (const Record& r : drawn) EXPECT_EQ(r.a, kit::BlendSubtract) << c.what;

    kit::drawGraphic(0, 0, kit::kNoHandle, 1);
    kit::drawBox(10, 10, 20, 20, 0xB0B0B0, 1);
    // after ends with the box record, and the box is drawn in whatever mode draw() left behind.
    const std::vector<Record> after = frameGraphics();
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.back().a, kit::BlendNone) << c.what;
    // A plain box shows B0B0B0. A subtractive one would show FF - B0 = 4F in each channel.
    EXPECT_EQ(hexColour(pixelAt(15, 15)), hexColour(0xB0B0B0)) << c.what;
  }
}

// --- pixels with images ------------------------------------------------------

class FighterDrawPixels : public DrawKitTest {};

TEST_F(FighterDrawPixels, BodyTakesItsColoursAwayFromTheWhiteScreen) {
  // Taking 0x203040 from white gives FF - 20, FF - 30, FF - 40 = DFCFBF.
  const int image = loadPatternImage([](int, int) { return 0x203040u; });
  ASSERT_NE(image, kit::kNoHandle);
  spriteTable[SpriteTachi] = image;
  setKeys({});
  // Idle on cell 3 puts the image's corner at (175, 300). The bottom-right screen pixel is covered
  // too, while the pixels just left of and just above that corner stay white.
  fighterIn(true, 3, Idle, -1).draw();
  EXPECT_EQ(hexColour(pixelAt(175, 300)), hexColour(0xDFCFBF));
  EXPECT_EQ(hexColour(pixelAt(639, 479)), hexColour(0xDFCFBF));
  EXPECT_EQ(hexColour(pixelAt(174, 300)), hexColour(kWhite));
  EXPECT_EQ(hexColour(pixelAt(175, 299)), hexColour(kWhite));
}

// Player 1 falling on cell 0 starts 15 pixels beyond the left edge: those
// columns are cut off, not wrapped onto the other side or the row above.
TEST_F(FighterDrawPixels, FallAtTheLeftEdgeIsClipped) {
  const int image = loadPatternImage([](int x, int) -> uint32_t {
    if (x < 15)
      return 0x808080;  // beyond the edge
    if (x == 15)
      return 0x0000FF;  // first visible column
    if (x == kit::kScreenWidth - 1)
      return 0xFF0000;  // last column
    return 0x000000;    // takes nothing away
  });
  ASSERT_NE(image, kit::kNoHandle);
  spriteTable[SpriteTaore0] = image;
  setKeys({});
  fighterIn(true, 0, HitByPunch, 0).draw();

  // Screen x is image column minus 15. Column 15 (blue) lands on x 0 and shows as white minus
  // blue, FFFF00. The last column (red) lands on x 624 and shows as 00FFFF.
  EXPECT_EQ(hexColour(pixelAt(0, 300)), hexColour(0xFFFF00));
  EXPECT_EQ(hexColour(pixelAt(0, 479)), hexColour(0xFFFF00));
  EXPECT_EQ(hexColour(pixelAt(624, 300)), hexColour(0x00FFFF));
  EXPECT_EQ(countPixels(0, 0, kit::kScreenWidth, 300, kWhite), kit::kScreenWidth * 300)
      << "rows above the image changed";
  // The 15 columns right of x 624 in the 180 rows from y 300 must stay white: 15 * 180 pixels.
  EXPECT_EQ(countPixels(625, 300, kit::kScreenWidth, kit::kScreenHeight, kWhite), 15 * 180)
      << "the cut-off columns reappeared on the right";
  // 7F7F7F is what a 0x808080 column would leave on white, so none of the cut-off columns may show
  // anywhere.
  EXPECT_EQ(countPixels(0, 0, kit::kScreenWidth, kit::kScreenHeight, 0x7F7F7F), 0);
}

// The same with the game's own image: the screen shows the image shifted 15
// pixels left, its first 15 columns cut off, and nothing else changes.
TEST_F(FighterDrawPixels, RealFallImageAtTheLeftEdgeIsClipped) {
  const int image = kit::loadImage("image/1PTaore0.png", 0);
  int width = 0, height = 0;
  const uint32_t* pixels = nullptr;
  ASSERT_TRUE(testkit::graphicInfo(image, &width, &height, &pixels)) << "image/1PTaore0.png";
  ASSERT_GT(width, 15);
  spriteTable[SpriteTaore0] = image;
  setKeys({});
  // KnockedOut at stateFrames 9 still shows SpriteTaore0, at the same place as the fall.
  fighterIn(true, 0, KnockedOut, 9).draw();

  int wrong = 0, shown = 0;
  std::string first;
  for (int y = 0; y < kit::kScreenHeight; ++y) {
    for (int x = 0; x < kit::kScreenWidth; ++x) {
      // Screen pixel (x, y) shows image pixel (x + 15, y - 300); any pixel outside the image
      // should stay white.
      const int ix = x + 15, iy = y - 300;
      uint32_t want = kWhite;
      if (ix < width && iy >= 0 && iy < height) {
        const uint32_t p = pixels[iy * width + ix];
        // Each channel is weighted by alpha and rounded to nearest. For example, channel FF with
        // alpha 128 gives (255 * 128 + 127) / 255 = 128 taken, so want is 255 - 128 = 127 in that
        // channel.
        const uint32_t alpha = p >> 24;
        want = 0;
        for (const int shift : {0, 8, 16}) {
          const uint32_t take = (((p >> shift) & 0xFFu) * alpha + 127) / 255;
          want |= (255 - take) << shift;
        }
      }
      const uint32_t got = pixelAt(x, y);
      bool close = true;
      for (const int shift : {0, 8, 16}) {
        const int d =
            static_cast<int>((got >> shift) & 0xFFu) - static_cast<int>((want >> shift) & 0xFFu);
        // Allows one step per channel to absorb rounding differences in the blend.
        close = close && d >= -1 && d <= 1;
      }
      if (got != kWhite)
        ++shown;
      // Only the first mismatch is described, so a failure stays readable.
      if (!close && wrong++ == 0)
        first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + hexColour(got) +
                ", want " + hexColour(want);
    }
  }
  EXPECT_EQ(wrong, 0) << "first: " << first;
  // Guards against a passing comparison on an image that barely draws anything.
  EXPECT_GT(shown, 500) << "the fallen fighter hardly shows";
}

}  // namespace

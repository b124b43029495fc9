// Drawing a match frame: the floor, the health boxes, the clock, the win
// counts, the phase messages and the announcer's calls, what a frame draws
// and in which order, and how the texts look with real fonts.
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/draw_helpers.h"
#include "tests/support/fighter_helpers.h"

namespace {

using namespace sounds;  // the calls by name
using testkit::Call;
using testkit::Record;

constexpr uint32_t kGrey = 0xB0B0B0;
constexpr uint32_t kClockRed = 0xFF0000;
constexpr uint32_t kGreen = 0x80FF80;
constexpr uint32_t kYellow = 0xFFFF00;

class HudTest : public GameLogicTest {
 protected:
  // The round state a test sets before drawing.
  void setRound(int32_t phase, int32_t frames, int32_t red = 0, int32_t blue = 0, int32_t round = 1,
                int32_t clock = kRoundFrames) {
    roundState = RoundState{phase, frames, round, red, blue, clock};
  }

  // One frame as the frame loop draws it: a white screen, then drawMatch; the
  // frame's records start after the clear.
  void drawFrame() {
    kit::setBlendMode(kit::BlendNone, 255);
    kit::drawBox(0, 0, kit::kScreenWidth, kit::kScreenHeight, kWhite, 1);
    setKeys({});
    drawMatch();
  }

  // Texts drawn at the message line (y 200).
  std::vector<Record> messages() const {
    std::vector<Record> out;
    for (const Record& r : frameTexts()) {
      if (r.y == 200)
        out.push_back(r);
    }
    return out;
  }

  // The one text drawn at (x, y); fails the test when there is not exactly one.
  Record textAt(int x, int y) const {
    std::vector<Record> found;
    for (const Record& r : frameTexts()) {
      if (r.x == x && r.y == y)
        found.push_back(r);
    }
    EXPECT_EQ(found.size(), 1u) << "texts at (" << x << ", " << y << ")";
    return found.empty() ? Record{} : found.front();
  }
};

// --- floor and health boxes, pixel by pixel ---------------------------------

// What the top strip and the floor must look like, worked out from the
// layout: cell c spans x 22+60c..77+60c and y 422..477; health box i of
// player 1 spans x 21+50i..68+50i, player 2's x 571-50i..618-50i, y 11..38.
uint32_t expectedBoxPixel(int x, int y, int32_t health1, int32_t health2) {
  if (y >= 422 && y <= 477 && x >= 22 && x <= 617 && (x - 22) % 60 < 56)
    return kGrey;
  if (y < 11 || y > 38)
    return kWhite;
  for (int i = 0; i < 4; ++i) {
    for (const bool red : {true, false}) {
      const int left = red ? 21 + 50 * i : 571 - 50 * i;
      const int right = left + 47;
      if (x < left || x > right)
        continue;
      if (x == left || x == right || y == 11 || y == 38)
        return kBlack;
      const int32_t health = red ? health1 : health2;
      if (i < health)
        return red ? kRed : kBlue;
      return kWhite;
    }
  }
  return kWhite;
}

// Compares the strips where boxes are drawn (no sprite or font is loaded, so
// nothing else reaches the pixels); returns the first difference or "".
std::string boxPixelDifference(int32_t health1, int32_t health2) {
  for (const auto& [top, bottom] : {std::pair{0, 60}, std::pair{400, 480}}) {
    for (int y = top; y < bottom; ++y) {
      for (int x = 0; x < kit::kScreenWidth; ++x) {
        const uint32_t want = expectedBoxPixel(x, y, health1, health2);
        if (pixelAt(x, y) != want) {
          std::ostringstream out;
          out << "(" << x << ", " << y << ") is " << hexColour(pixelAt(x, y)) << ", want "
              << hexColour(want);
          return out.str();
        }
      }
    }
  }
  return "";
}

class HudBoxes : public HudTest,
                 public ::testing::WithParamInterface<std::pair<int32_t, int32_t>> {};

TEST_P(HudBoxes, FloorAndHealthBoxesPixelByPixel) {
  player1.health = GetParam().first;
  player2.health = GetParam().second;
  drawFrame();
  EXPECT_EQ(boxPixelDifference(player1.health, player2.health), "");
}

INSTANTIATE_TEST_SUITE_P(Healths, HudBoxes,
                         ::testing::Values(std::pair{4, 4}, std::pair{1, 1}, std::pair{0, 0},
                                           std::pair{4, 1}, std::pair{1, 0}, std::pair{0, 4},
                                           std::pair{3, 2}, std::pair{-1, INT32_MIN}),
                         [](const ::testing::TestParamInfo<std::pair<int32_t, int32_t>>& param) {
                           auto name = [](int32_t h) {
                             return h < 0 ? "minus" + std::to_string(-int64_t{h})
                                          : std::to_string(h);
                           };
                           return "red" + name(param.param.first) + "_blue" +
                                  name(param.param.second);
                         });

TEST_F(HudTest, AtHealthOneOnlyTheBoxNearestTheEdgeIsFilled) {
  player1.health = 1;
  player2.health = 1;
  drawFrame();
  EXPECT_EQ(hexColour(pixelAt(22, 12)), hexColour(kRed));
  EXPECT_EQ(hexColour(pixelAt(67, 37)), hexColour(kRed));
  EXPECT_EQ(hexColour(pixelAt(68, 20)), hexColour(kBlack));
  EXPECT_EQ(hexColour(pixelAt(72, 20)), hexColour(kWhite));
  EXPECT_EQ(hexColour(pixelAt(572, 12)), hexColour(kBlue));
  EXPECT_EQ(hexColour(pixelAt(617, 37)), hexColour(kBlue));
  EXPECT_EQ(hexColour(pixelAt(567, 20)), hexColour(kWhite));
  EXPECT_EQ(hexColour(pixelAt(619, 20)), hexColour(kWhite));
}

// With equal health the two rows are mirror images about x = 320, red for blue.
TEST_F(HudTest, HealthRowsMirrorEachOther) {
  for (const int32_t health : {4, 3, 2, 1, 0}) {
    player1.health = health;
    player2.health = health;
    drawFrame();
    int differences = 0;
    for (int y = 0; y < 60; ++y) {
      for (int x = 0; x < kit::kScreenWidth; ++x) {
        uint32_t mirrored = pixelAt(kit::kScreenWidth - 1 - x, y);
        if (mirrored == kBlue)
          mirrored = kRed;
        else if (mirrored == kRed)
          mirrored = kBlue;
        if (pixelAt(x, y) != mirrored)
          ++differences;
      }
    }
    EXPECT_EQ(differences, 0) << "health " << health;
  }
}

// --- clock and win counts ----------------------------------------------------

TEST_F(HudTest, ClockShowsWholeSecondsRoundedUpAndTurnsRedAtTen) {
  struct Case {
    int32_t frames;
    const char* text;
    uint32_t colour;
  };
  const Case cases[] = {
      {1800, "30", kWhite},  {1741, "30", kWhite},   {1740, "29", kWhite},
      {601, "11", kWhite},   {600, "10", kClockRed}, {541, "10", kClockRed},
      {60, "1", kClockRed},  {1, "1", kClockRed},    {0, "0", kClockRed},
      {-59, "0", kClockRed}, {-60, "0", kClockRed},  {-119, "-1", kClockRed},
  };
  for (const Case& c : cases) {
    setRound(Fight, 0, 0, 0, 1, c.frames);
    drawFrame();
    const Record clock = textAt(280, 10);
    EXPECT_EQ(clock.text, c.text) << "clockFrames " << c.frames;
    EXPECT_EQ(hexColour(clock.colour), hexColour(c.colour)) << "clockFrames " << c.frames;
    EXPECT_EQ(clock.handle, kFontLargeHandle) << "clockFrames " << c.frames;
  }
}

TEST_F(HudTest, WinCountsBesideTheClockInThePlayersColours) {
  for (const auto& [red, blue] : {std::pair{0, 0}, std::pair{3, 4}, std::pair{5, 2}}) {
    setRound(KnockOut, 3, red, blue);
    drawFrame();
    const Record redCount = textAt(230, 30);
    EXPECT_EQ(redCount.text, std::to_string(red));
    EXPECT_EQ(hexColour(redCount.colour), hexColour(kRed));
    EXPECT_EQ(redCount.handle, kFontMediumHandle);
    const Record blueCount = textAt(390, 30);
    EXPECT_EQ(blueCount.text, std::to_string(blue));
    EXPECT_EQ(hexColour(blueCount.colour), hexColour(kBlue));
    EXPECT_EQ(blueCount.handle, kFontMediumHandle);
  }
}

// --- phase messages ----------------------------------------------------------

struct MessageCase {
  const char* name;
  int32_t phase, frames, red, blue, round;
  const char* text;  // nullptr: no message
  int x;
  uint32_t colour;
};

void PrintTo(const MessageCase& c, std::ostream* os) {
  *os << c.name;
}

class HudMessage : public HudTest, public ::testing::WithParamInterface<MessageCase> {};

const MessageCase kMessageCases[] = {
    {"IntroResetFrame", Intro, -1, 0, 0, 2, nullptr, 0, 0},
    {"IntroFirstFrame", Intro, 0, 0, 0, 1, "ROUND 1", 170, kWhite},
    {"IntroRoundEight", Intro, 59, 4, 3, 8, "ROUND 8", 170, kWhite},
    {"IntroAfterRoundTitle", Intro, 60, 0, 0, 1, nullptr, 0, 0},
    {"IntroBeforeReady", Intro, 89, 0, 0, 1, nullptr, 0, 0},
    {"ReadyFirst", Intro, 90, 0, 0, 1, "READY", 210, kWhite},
    {"ReadyLast", Intro, 129, 4, 4, 9, "READY", 210, kWhite},
    {"IntroAfterReady", Intro, 130, 0, 0, 1, nullptr, 0, 0},
    {"IntroBeforeFight", Intro, 139, 0, 0, 1, nullptr, 0, 0},
    {"FightFirst", Intro, 140, 0, 0, 1, "FIGHT!", 190, kYellow},
    {"FightLast", Intro, 179, 4, 4, 9, "FIGHT!", 190, kYellow},
    {"IntroPastTheEnd", Intro, 180, 0, 0, 1, nullptr, 0, 0},
    {"FinalRoundNine", Intro, 0, 4, 4, 9, "FINAL ROUND", 100, kGreen},
    {"FinalRoundFiveLast", Intro, 59, 4, 4, 5, "FINAL ROUND", 100, kGreen},
    {"FightPhaseStart", Fight, 0, 0, 0, 1, nullptr, 0, 0},
    {"FightPhaseLate", Fight, 1799, 4, 4, 9, nullptr, 0, 0},
    {"KnockOutFirst", KnockOut, 0, 1, 0, 1, "K.O.", 260, kWhite},
    {"KnockOutLast", KnockOut, 119, 1, 0, 1, "K.O.", 260, kWhite},
    {"DoubleKnockOutFirst", DoubleKnockOut, 0, 1, 1, 1, "DOUBLE K.O.", 100, kGreen},
    {"DoubleKnockOutLast", DoubleKnockOut, 239, 1, 1, 1, "DOUBLE K.O.", 100, kGreen},
    {"TimeUpFirst", TimeUp, 0, 1, 1, 1, "TIME UP", 180, kGreen},
    {"TimeUpLast", TimeUp, 239, 1, 0, 1, "TIME UP", 180, kGreen},
    {"MatchDraw", MatchOver, 0, 5, 5, 9, "DRAW", 240, kGreen},
    {"MatchDrawLast", MatchOver, 240, 5, 5, 9, "DRAW", 240, kGreen},
    {"RedWins", MatchOver, 0, 5, 3, 8, "RED WIN", 180, kRed},
    {"RedWinsLast", MatchOver, 240, 5, 4, 9, "RED WIN", 180, kRed},
    {"BlueWins", MatchOver, 0, 2, 5, 7, "BLUE WIN", 170, kBlue},
    {"BlueWinsLast", MatchOver, 240, 0, 5, 5, "BLUE WIN", 170, kBlue},
    {"UnknownPhase", 6, 0, 0, 0, 1, nullptr, 0, 0},
};

TEST_P(HudMessage, ShowsThePhasesMessage) {
  const MessageCase& c = GetParam();
  setRound(c.phase, c.frames, c.red, c.blue, c.round);
  drawFrame();
  const std::vector<Record> shown = messages();
  if (c.text == nullptr) {
    EXPECT_TRUE(shown.empty()) << "showed \"" << (shown.empty() ? "" : shown[0].text) << "\"";
    return;
  }
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, c.text);
  EXPECT_EQ(shown[0].x, c.x);
  EXPECT_EQ(hexColour(shown[0].colour), hexColour(c.colour));
  EXPECT_EQ(shown[0].handle, kFontLargeHandle);
}

INSTANTIATE_TEST_SUITE_P(Phases, HudMessage, ::testing::ValuesIn(kMessageCases),
                         [](const ::testing::TestParamInfo<MessageCase>& param) {
                           return std::string(param.param.name);
                         });

// --- announcer calls -----------------------------------------------------------

struct CallCase {
  const char* name;
  int32_t phase, red, blue, round;
  int32_t lastFrame;                                   // the phase is drawn with counts up to this
  std::vector<std::pair<int32_t, std::string>> calls;  // count and the sound it starts
};

void PrintTo(const CallCase& c, std::ostream* os) {
  *os << c.name;
}

class HudAnnouncer : public HudTest, public ::testing::WithParamInterface<CallCase> {};

TEST_P(HudAnnouncer, EachCallStartsInItsOneFrame) {
  const CallCase& c = GetParam();
  for (int32_t frames = -1; frames <= c.lastFrame + 1; ++frames) {
    setRound(c.phase, frames, c.red, c.blue, c.round);
    drawFrame();
    std::vector<std::string> want;
    for (const auto& [at, sound] : c.calls) {
      if (at == frames)
        want.push_back(sound);
    }
    EXPECT_EQ(frameSounds(), want) << "count " << frames;
  }
}

const CallCase kCallCases[] = {
    {"RoundOne", Intro, 0, 0, 1, 180, {{0, roundCall(1)}, {140, kFightCall}}},
    {"RoundFour", Intro, 2, 1, 4, 180, {{0, roundCall(4)}, {140, kFightCall}}},
    {"RoundEight", Intro, 3, 4, 8, 180, {{0, roundCall(8)}, {140, kFightCall}}},
    {"FinalRoundNine", Intro, 4, 4, 9, 180, {{0, kFinalRoundCall}, {140, kFightCall}}},
    {"FinalRoundFive", Intro, 4, 4, 5, 180, {{0, kFinalRoundCall}, {140, kFightCall}}},
    {"Fight", Fight, 0, 0, 1, 1800, {}},
    {"KnockOut", KnockOut, 1, 0, 1, 120, {{0, kKoCall}}},
    {"DoubleKnockOut", DoubleKnockOut, 1, 1, 1, 240, {{0, kDoubleKoCall}}},
    {"TimeUp", TimeUp, 0, 1, 1, 240, {{0, kTimeUpCall}}},
    {"RedWins", MatchOver, 5, 2, 7, 240, {{0, kRedWinCall}}},
    {"BlueWins", MatchOver, 4, 5, 9, 240, {{0, kBlueWinCall}}},
    {"Draw", MatchOver, 5, 5, 9, 240, {}},
};

INSTANTIATE_TEST_SUITE_P(Phases, HudAnnouncer, ::testing::ValuesIn(kCallCases),
                         [](const ::testing::TestParamInfo<CallCase>& param) {
                           return std::string(param.param.name);
                         });

TEST_F(HudTest, EveryNumberedRoundPlaysItsOwnCall) {
  for (int32_t round = 1; round <= 8; ++round) {
    setRound(Intro, 0, (round - 1) / 2, round / 2, round);
    drawFrame();
    EXPECT_EQ(frameSounds(), std::vector<std::string>{roundCall(round)});
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text, "ROUND " + std::to_string(round));
  }
}

// --- the whole frame, in order -----------------------------------------------

std::string describe(const Record& r) {
  std::ostringstream out;
  switch (r.call) {
    case Call::Graphic:
      out << "graphic " << r.handle << " at " << r.x << "," << r.y;
      break;
    case Call::Box:
      out << (r.c != 0 ? "fill " : "outline ") << r.x << "," << r.y << "-" << r.a << "," << r.b
          << " " << hexColour(r.colour);
      break;
    case Call::Text:
      out << "text '" << r.text << "' font " << r.handle << " at " << r.x << "," << r.y << " "
          << hexColour(r.colour);
      break;
    case Call::PlaySound:
      out << "play " << sounds::nameOf(r.handle) << " type " << r.a << " restart " << r.b;
      break;
    default:
      out << "other call " << static_cast<int>(r.call);
  }
  return out.str();
}

std::vector<std::string> describeFrame() {
  std::vector<std::string> out;
  for (const Record& r : testkit::frameRecords()) out.push_back(describe(r));
  return out;
}

// The fixed part of every frame after the fighters: floor, health, clock, wins.
std::vector<std::string> arenaLines(int32_t health1, int32_t health2, const char* clock,
                                    uint32_t clockColour, int32_t red, int32_t blue) {
  std::vector<std::string> out;
  auto box = [](bool fill, int x1, int y1, int x2, int y2, uint32_t colour) {
    Record r;
    r.call = Call::Box;
    r.x = x1;
    r.y = y1;
    r.a = x2;
    r.b = y2;
    r.c = fill ? 1 : 0;
    r.colour = colour;
    return describe(r);
  };
  auto text = [](const std::string& s, int font, int x, int y, uint32_t colour) {
    Record r;
    r.call = Call::Text;
    r.text = s;
    r.handle = font;
    r.x = x;
    r.y = y;
    r.colour = colour;
    return describe(r);
  };
  for (int c = 0; c < 10; ++c) out.push_back(box(true, 22 + 60 * c, 422, 78 + 60 * c, 478, kGrey));
  for (int i = 0; i < health1; ++i)
    out.push_back(box(true, 21 + 50 * i, 11, 69 + 50 * i, 39, kRed));
  for (int x1 : {21, 71, 121, 171}) out.push_back(box(false, x1, 11, x1 + 48, 39, kBlack));
  for (int i = 0; i < health2; ++i)
    out.push_back(box(true, 571 - 50 * i, 11, 619 - 50 * i, 39, kBlue));
  for (int x1 : {571, 521, 471, 421}) out.push_back(box(false, x1, 11, x1 + 48, 39, kBlack));
  out.push_back(text(clock, kFontLargeHandle, 280, 10, clockColour));
  out.push_back(text(std::to_string(red), kFontMediumHandle, 230, 30, kRed));
  out.push_back(text(std::to_string(blue), kFontMediumHandle, 390, 30, kBlue));
  return out;
}

std::string graphicLine(int entry, int x, int y) {
  Record r;
  r.call = Call::Graphic;
  r.handle = kSpriteHandleBase + entry;
  r.x = x;
  r.y = y;
  return describe(r);
}

std::string messageLine(const char* s, int x, uint32_t colour) {
  Record r;
  r.call = Call::Text;
  r.text = s;
  r.handle = kFontLargeHandle;
  r.x = x;
  r.y = 200;
  r.colour = colour;
  return describe(r);
}

std::string playLine(int slot) {
  Record r;
  r.call = Call::PlaySound;
  r.handle = kSoundHandleBase + slot;
  r.a = kit::PlayOnce;
  r.b = 1;
  return describe(r);
}

TEST_F(HudTest, IntroFrameDrawsFightersArenaMessageThenCallsTheRound) {
  setRound(Intro, 0, 1, 2, 4);
  player1.specialFlag = SpecialReady;  // not in an intro, but shows where the flame goes
  drawFrame();
  std::vector<std::string> want = {
      graphicLine(SpriteFire1, 165, 232),
      graphicLine(SpriteTachi, 175, 300),
      graphicLine(kSpritesPerPlayer + SpriteTachi, 345, 300),
  };
  for (const std::string& line : arenaLines(4, 4, "30", kWhite, 1, 2)) want.push_back(line);
  want.push_back(messageLine("ROUND 4", 170, kWhite));
  want.push_back(playLine(4));
  EXPECT_EQ(describeFrame(), want);
}

TEST_F(HudTest, KnockOutFrameDrawsItsMessageBeforeItsCall) {
  setRound(KnockOut, 0, 2, 0, 2, 1200);
  player1.health = 3;
  player2.cell = 5;
  player2.state = KnockedOut;
  player2.stateFrames = 0;
  player2.health = 0;
  player1.cell = 4;
  player1.state = Punch;
  player1.stateFrames = 10;
  drawFrame();
  std::vector<std::string> want = {
      graphicLine(SpritePunch0, 245, 300),
      graphicLine(kSpritesPerPlayer + SpriteTaore0, 295, 300),
  };
  for (const std::string& line : arenaLines(3, 0, "20", kWhite, 2, 0)) want.push_back(line);
  want.push_back(messageLine("K.O.", 260, kWhite));
  want.push_back(playLine(SoundKO));
  EXPECT_EQ(describeFrame(), want);
}

TEST_F(HudTest, FightFrameHasNoMessageAndNoCall) {
  setRound(Fight, 700, 3, 3, 7, 1100);
  player1.health = 2;
  player2.health = 1;
  drawFrame();
  std::vector<std::string> want = {
      graphicLine(SpriteTachi, 175, 300),
      graphicLine(kSpritesPerPlayer + SpriteTachi, 345, 300),
  };
  for (const std::string& line : arenaLines(2, 1, "19", kWhite, 3, 3)) want.push_back(line);
  EXPECT_EQ(describeFrame(), want);
}

// --- through the round flow ------------------------------------------------------

struct SeenFrame {
  std::vector<std::string> sounds;
  std::string message;  // "" for none
  std::string clock;
};

class HudFlow : public HudTest {
 protected:
  SeenFrame frame() {
    matchFrame();
    SeenFrame seen;
    seen.sounds = frameSounds();
    const std::vector<Record> shown = messages();
    if (!shown.empty())
      seen.message = shown[0].text;
    for (const Record& r : frameTexts()) {
      if (r.x == 280 && r.y == 10)
        seen.clock = r.text;
    }
    return seen;
  }
};

using Sounds = std::vector<std::string>;

// A round as the players see and hear it: the round call on the first match
// frame, the fight call 140 frames later, no message once the fight starts,
// the knock-out call in the frame of the knock-out, then the next round's
// reset frame with nothing and its call on the frame after.
TEST_F(HudFlow, ARoundAsPlayersSeeAndHearIt) {
  for (int32_t count = 0; count < 180; ++count) {
    const SeenFrame seen = frame();
    ASSERT_EQ(roundState.phase, Intro);
    ASSERT_EQ(roundState.phaseFrames, count);
    const char* message = count < 60                    ? "ROUND 1"
                          : count >= 90 && count < 130  ? "READY"
                          : count >= 140 && count < 180 ? "FIGHT!"
                                                        : "";
    EXPECT_EQ(seen.message, message) << "intro count " << count;
    const Sounds sounds = count == 0     ? Sounds{roundCall(1)}
                          : count == 140 ? Sounds{kFightCall}
                                         : Sounds{};
    EXPECT_EQ(seen.sounds, sounds) << "intro count " << count;
    EXPECT_EQ(seen.clock, "30");
  }
  for (int32_t count = 0; count < 300; ++count) {
    const SeenFrame seen = frame();
    ASSERT_EQ(roundState.phase, Fight);
    EXPECT_EQ(seen.message, "") << "fight count " << count;
    EXPECT_EQ(seen.sounds, Sounds{}) << "fight count " << count;
  }
  EXPECT_EQ(roundState.clockFrames, 1501);

  player2.health = 0;  // as a hit would leave it
  SeenFrame seen = frame();
  ASSERT_EQ(roundState.phase, KnockOut);
  EXPECT_EQ(seen.message, "K.O.");
  EXPECT_EQ(seen.sounds, Sounds{kKoCall});
  EXPECT_EQ(seen.clock, "25");
  for (int32_t count = 1; count < 120; ++count) {
    seen = frame();
    EXPECT_EQ(seen.message, "K.O.") << "knock-out count " << count;
    EXPECT_EQ(seen.sounds, Sounds{}) << "knock-out count " << count;
  }

  seen = frame();  // the round reset
  ASSERT_EQ(roundState.phase, Intro);
  ASSERT_EQ(roundState.phaseFrames, -1);
  EXPECT_EQ(seen.message, "");
  EXPECT_EQ(seen.sounds, Sounds{});
  EXPECT_EQ(seen.clock, "30");
  int filled = 0;
  for (const Record& r : testkit::frameRecords()) {
    if (r.call == Call::Box && r.c == 1 && (r.colour == kRed || r.colour == kBlue))
      ++filled;
  }
  EXPECT_EQ(filled, 8);

  seen = frame();
  EXPECT_EQ(seen.message, "ROUND 2");
  EXPECT_EQ(seen.sounds, Sounds{roundCall(2)});
}

TEST_F(HudFlow, TimeUpShowsTheClockAtZeroInRed) {
  setRound(Fight, 1799, 0, 0, 1, 1);
  const SeenFrame seen = frame();
  ASSERT_EQ(roundState.phase, TimeUp);
  EXPECT_EQ(seen.message, "TIME UP");
  EXPECT_EQ(seen.sounds, Sounds{kTimeUpCall});
  EXPECT_EQ(seen.clock, "0");
  EXPECT_EQ(hexColour(textAt(280, 10).colour), hexColour(kClockRed));
}

TEST_F(HudFlow, DoubleKnockOutIsCalledInItsFirstFrame) {
  setRound(Fight, 10, 0, 0, 1, 1790);
  player1.health = 0;
  player2.health = 0;
  const SeenFrame seen = frame();
  ASSERT_EQ(roundState.phase, DoubleKnockOut);
  EXPECT_EQ(seen.message, "DOUBLE K.O.");
  EXPECT_EQ(seen.sounds, Sounds{kDoubleKoCall});
}

// The result shows for 241 frames with its call on the first; the last one is
// the frame of the match end, which stops the music and calls nothing.
TEST_F(HudFlow, MatchResultShowsUntilTheMatchEnds) {
  setRound(KnockOut, 119, 5, 3, 8, 900);
  SeenFrame seen = frame();
  ASSERT_EQ(roundState.phase, MatchOver);
  EXPECT_EQ(seen.message, "RED WIN");
  EXPECT_EQ(seen.sounds, Sounds{kRedWinCall});
  EXPECT_EQ(seen.clock, "15");
  for (int32_t count = 1; count < 240; ++count) {
    seen = frame();
    EXPECT_EQ(seen.message, "RED WIN") << "result count " << count;
    EXPECT_EQ(seen.sounds, Sounds{}) << "result count " << count;
  }
  seen = frame();
  EXPECT_EQ(scene, SceneTitle);
  EXPECT_EQ(seen.message, "RED WIN");
  EXPECT_EQ(seen.sounds, kAllMusicStopped);
}

TEST_F(HudFlow, DrawnMatchShowsDrawAndCallsNothing) {
  setRound(DoubleKnockOut, 239, 5, 5, 9, 300);
  for (int32_t count = 0; count <= 240; ++count) {
    const SeenFrame seen = frame();
    ASSERT_EQ(roundState.phase, MatchOver);
    EXPECT_EQ(seen.message, "DRAW") << "result count " << count;
    if (count < 240) {
      EXPECT_EQ(seen.sounds, Sounds{}) << "result count " << count;
    }
  }
}

// --- pixels with real fonts and images -------------------------------------------

class HudPixels : public DrawKitTest {
 protected:
  void drawFrame() {
    clearWhite();
    setKeys({});
    drawMatch();
  }
};

// The floor is drawn over the fighters: where a fighter's image and a cell
// overlap the cell shows its own grey, and between the cells the fighter.
TEST_F(HudPixels, FloorCoversTheFighters) {
  const int image = loadPatternImage([](int, int) { return 0x404040u; });
  ASSERT_NE(image, kit::kNoHandle);
  spriteTable[SpriteTachi] = image;
  spriteTable[kSpritesPerPlayer + SpriteTachi] = image;
  drawFrame();
  EXPECT_EQ(hexColour(pixelAt(230, 450)), hexColour(kGrey));     // cell 3
  EXPECT_EQ(hexColour(pixelAt(410, 450)), hexColour(kGrey));     // cell 6
  EXPECT_EQ(hexColour(pixelAt(259, 450)), hexColour(0xBFBFBF));  // between cells 3 and 4
  EXPECT_EQ(hexColour(pixelAt(230, 478)), hexColour(0xBFBFBF));
  EXPECT_EQ(hexColour(pixelAt(380, 450)), hexColour(0x7F7F7F));  // both fighters, no cell
  EXPECT_EQ(hexColour(pixelAt(200, 380)), hexColour(0xBFBFBF));
}

struct TextCase {
  const char* name;
  int32_t phase, frames, red, blue, clock;
  int x1, y1, x2, y2;  // where the text is looked for
  uint32_t colour;     // its body colour
};

void PrintTo(const TextCase& c, std::ostream* os) {
  *os << c.name;
}

class HudText : public HudPixels, public ::testing::WithParamInterface<TextCase> {};

// Text is drawn in its colour inside a black edge, so white text on the white
// screen still shows as its edge. No sprite is loaded here, so the black in
// the text's area is the text's own.
TEST_P(HudText, ShowsItsBlackEdgeAndItsColour) {
  const TextCase& c = GetParam();
  loadGameFonts();
  ASSERT_NE(fontLarge, kit::kNoHandle);
  ASSERT_NE(fontMedium, kit::kNoHandle);
  roundState = RoundState{c.phase, c.frames, 1, c.red, c.blue, c.clock};
  drawFrame();
  EXPECT_GT(countPixels(c.x1, c.y1, c.x2, c.y2, kBlack), 20) << "black edge";
  if (c.colour != kWhite) {
    EXPECT_GT(countPixels(c.x1, c.y1, c.x2, c.y2, c.colour), 20) << "body " << hexColour(c.colour);
  }
}

constexpr int kLineTop = 195, kLineBottom = 270;  // the message line
const TextCase kTextCases[] = {
    {"WhiteClock", Fight, 0, 0, 0, 1800, 270, 0, 385, 70, kWhite},
    {"RedClock", Fight, 1200, 0, 0, 600, 270, 0, 385, 70, kClockRed},
    {"RedWinCount", Fight, 0, 3, 0, 1800, 225, 25, 270, 60, kRed},
    {"BlueWinCount", Fight, 0, 0, 3, 1800, 385, 25, 420, 60, kBlue},
    {"RoundNumber", Intro, 0, 0, 0, 1800, 0, kLineTop, 640, kLineBottom, kWhite},
    {"Ready", Intro, 100, 0, 0, 1800, 0, kLineTop, 640, kLineBottom, kWhite},
    {"Fight", Intro, 150, 0, 0, 1800, 0, kLineTop, 640, kLineBottom, kYellow},
    {"FinalRound", Intro, 0, 4, 4, 1800, 0, kLineTop, 640, kLineBottom, kGreen},
    {"KnockOut", KnockOut, 5, 1, 0, 1000, 0, kLineTop, 640, kLineBottom, kWhite},
    {"TimeUp", TimeUp, 5, 1, 0, 0, 0, kLineTop, 640, kLineBottom, kGreen},
    {"RedWin", MatchOver, 5, 5, 0, 0, 0, kLineTop, 640, kLineBottom, kRed},
    {"BlueWin", MatchOver, 5, 0, 5, 0, 0, kLineTop, 640, kLineBottom, kBlue},
};

INSTANTIATE_TEST_SUITE_P(Texts, HudText, ::testing::ValuesIn(kTextCases),
                         [](const ::testing::TestParamInfo<TextCase>& param) {
                           return std::string(param.param.name);
                         });

// The message is drawn after the fighters: over a flame, its white body shows
// white and its edge black, whatever the flame took away from the screen.
TEST_F(HudPixels, MessageCoversTheFlame) {
  loadGameFonts();
  const int image = loadPatternImage([](int, int) { return 0x404040u; });
  ASSERT_NE(image, kit::kNoHandle);
  spriteTable[SpriteFire1] = image;
  player1.specialFlag = SpecialReady;
  roundState = RoundState{KnockOut, 5, 1, 1, 0, 1000};
  drawFrame();
  // Below y 232 everything right of x 165 is under the flame.
  EXPECT_GT(countPixels(165, 232, 640, 270, kWhite), 20);
  EXPECT_GT(countPixels(165, 232, 640, 270, kBlack), 20);
}

// --- the reviewed reference picture ---------------------------------------------

// One busy frame drawn with the game's own sprites and font, compared pixel
// for pixel with a picture a person has looked at. After an intended change
// to the look, regenerate it with TALVO_UPDATE_REFERENCE=1 and review the PNG.
class HudReference : public HudPixels {};

std::string referencePath() {
  return std::string(TALVO_ASSET_DIR) + "/../tests/game/reference/knockout_frame.png";
}

TEST_F(HudReference, KnockOutFrameMatchesTheReviewedPicture) {
  loadSprites();
  ASSERT_TRUE(loadGameFonts()) << "the game's font file is missing";
  // Player 1's punch has just knocked player 2 out; player 1, low on health,
  // has its special ready, and the clock is down to ten seconds.
  roundState = RoundState{KnockOut, 0, 4, 3, 2, 600};
  player1 = Fighter{1, 1, 4, Punch, 10, CommandNone, SpecialReady, 0};
  player2 = Fighter{-1, 0, 5, KnockedOut, 0, CommandNone, SpecialReady, 0};
  frameCounter = 75;
  drawFrame();
  const std::vector<uint32_t> frame(kit::backBuffer(),
                                    kit::backBuffer() + kit::kScreenWidth * kit::kScreenHeight);

  const char* update = std::getenv("TALVO_UPDATE_REFERENCE");
  if (update != nullptr && std::string(update) == "1") {
    ASSERT_TRUE(testkit::writePng(frame.data(), referencePath().c_str())) << referencePath();
    GTEST_SKIP() << "reference rewritten: " << referencePath();
  }

  const int reference = kit::loadImage(referencePath().c_str(), 0);
  int width = 0, height = 0;
  const uint32_t* pixels = nullptr;
  ASSERT_TRUE(testkit::graphicInfo(reference, &width, &height, &pixels)) << referencePath();
  ASSERT_EQ(width, kit::kScreenWidth);
  ASSERT_EQ(height, kit::kScreenHeight);
  int differences = 0;
  std::string first;
  for (int i = 0; i < width * height; ++i) {
    const uint32_t want = pixels[i] & 0xFFFFFFu;
    if (frame[static_cast<size_t>(i)] != want && differences++ == 0) {
      first = "(" + std::to_string(i % width) + ", " + std::to_string(i / width) + ") is " +
              hexColour(frame[static_cast<size_t>(i)]) + ", want " + hexColour(want);
    }
  }
  if (differences != 0) {
    const std::string actual = ::testing::TempDir() + "knockout_frame.actual.png";
    testkit::writePng(frame.data(), actual.c_str());
    ADD_FAILURE() << differences << " pixels differ, first " << first << "; this frame: " << actual
                  << " (TALVO_UPDATE_REFERENCE=1 rewrites the reference)";
  }
}

}  // namespace

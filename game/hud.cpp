// Drawing a match frame: fighters, floor, health boxes, clock, win counts and
// the phase message, and starting the announcer's call for the phase frame.
#include "game/game.h"
#include "kit/kit.h"

namespace {

constexpr uint32_t kFloorGrey = 0xB0B0B0;
constexpr uint32_t kClockRed = 0xFF0000;
constexpr uint32_t kGreen = 0x80FF80;
constexpr uint32_t kYellow = 0xFFFF00;
// Tile c spans x = 22 + 60c to 78 + 60c; cell 9's tile ends at 618.
constexpr int32_t kFloorInset = 22;  // a floor tile's left edge within its cell
constexpr int32_t kFloorTile = 56;
constexpr int32_t kFloorY = 422;
constexpr int32_t kHealthBoxes = kStartHealth;
constexpr int32_t kMessageY = 200;
// phaseFrames bounds, both inclusive.
constexpr int32_t kReadyFrom = 90, kReadyTo = 129;
constexpr int32_t kRoundTitleTo = 59;

void drawFloor() {
  for (int32_t c = 0; c < kCells; ++c) {
    const int32_t x = kFloorInset + kCellPitch * c;
    kit::drawBox(x, kFloorY, x + kFloorTile, kFloorY + kFloorTile, kFloorGrey, 1);
  }
}

// Player 1's boxes fill from the left edge, player 2's from the right, so the
// box nearest the centre empties first.
int32_t healthBoxX(bool player1Row, int32_t i) {
  // Player 1's boxes run 21, 71, 121, 171 and player 2's 571, 521, 471, 421, so box 3 of each is
  // nearest the centre.
  return player1Row ? 21 + 50 * i : 571 - 50 * i;
}

void drawHealthRow(bool player1Row, int32_t health, uint32_t colour) {
  // Boxes 0 to health - 1 are drawn in the player's colour with the flag 1; then all four places
  // are drawn again in black with the flag 0.
  for (int32_t i = 0; i < health; ++i) {
    const int32_t x = healthBoxX(player1Row, i);
    kit::drawBox(x, 11, x + 48, 39, colour, 1);
  }
  for (int32_t i = 0; i < kHealthBoxes; ++i) {
    const int32_t x = healthBoxX(player1Row, i);
    kit::drawBox(x, 11, x + 48, 39, kBlack, 0);
  }
}

void drawClock() {
  // Frames round up to seconds: 601 frames show 11 in white, 600 show 10 in red, 1 shows 1.
  const int32_t seconds = (roundState.clockFrames + 59) / 60;
  kit::drawFormattedText(280, 10, seconds > 10 ? kWhite : kClockRed, fontLarge, "%d", seconds);
}

void drawWins() {
  kit::drawFormattedText(230, 30, kRed, fontMedium, "%d", roundState.redWins);
  kit::drawFormattedText(390, 30, kBlue, fontMedium, "%d", roundState.blueWins);
}

void playCall(int slot) {
  kit::playSound(soundTable[slot], kit::PlayOnce, 1);
}

void showMessage(int32_t x, uint32_t colour, const char* text) {
  kit::drawText(x, kMessageY, text, colour, fontLarge, kBlack, 0);
}

// Both one win short of the match.
bool finalRound() {
  // Only when both have four wins, so the next round win ends the match.
  return roundState.redWins == kWinsForMatch - 1 && roundState.blueWins == kWinsForMatch - 1;
}

void runIntroMessages() {
  const int32_t f = roundState.phaseFrames;
  if (f >= 0 && f <= kRoundTitleTo) {
    if (finalRound()) {
      kit::drawFormattedText(100, kMessageY, kGreen, fontLarge, "FINAL ROUND");
    } else {
      kit::drawFormattedText(170, kMessageY, kWhite, fontLarge, "ROUND %d", roundState.roundNumber);
    }
  }
  if (f >= kReadyFrom && f <= kReadyTo) {
    kit::drawFormattedText(210, kMessageY, kWhite, fontLarge, "READY");
  }
  // "FIGHT!" shows for phaseFrames 140 to 179 and its call is played on frame 140.
  if (f >= kIntroFightFrom && f < kIntroFrames) {
    kit::drawFormattedText(190, kMessageY, kYellow, fontLarge, "FIGHT!");
  }
  if (f == 0) {
    // The round's call is played from slot roundNumber, which holds the call of round n for n from
    // 1 to 8.
    playCall(finalRound() ? SoundFinalRound : roundState.roundNumber);
  }
  if (f == kIntroFightFrom) {
    playCall(SoundFight);
  }
}

void runMatchOverMessage() {
  const bool redDone = roundState.redWins >= kWinsForMatch;
  const bool blueDone = roundState.blueWins >= kWinsForMatch;
  const bool firstFrame = roundState.phaseFrames == 0;
  // With both at five wins it shows DRAW and plays no call; each win call plays only on the
  // phase's first frame.
  if (redDone && blueDone) {
    showMessage(240, kGreen, "DRAW");
  } else if (redDone) {
    showMessage(180, kRed, "RED WIN");
    if (firstFrame)
      playCall(SoundRedWin);
  } else if (blueDone) {
    showMessage(170, kBlue, "BLUE WIN");
    if (firstFrame)
      playCall(SoundBlueWin);
  }
}

// The closes show their message throughout and call in their first frame.
struct Close {
  int32_t phase;
  int32_t x;
  uint32_t colour;
  const char* text;
  int call;
};
constexpr Close kCloses[] = {
    {KnockOut, 260, kWhite, "K.O.", SoundKO},
    {DoubleKnockOut, 100, kGreen, "DOUBLE K.O.", SoundDoubleKO},
    {TimeUp, 180, kGreen, "TIME UP", SoundTimeUp},
};

// Fight matches none of the closes, so during the fight no message is drawn.
void runPhaseMessage() {
  if (roundState.phase == Intro) {
    runIntroMessages();
    return;
  }
  if (roundState.phase == MatchOver) {
    runMatchOverMessage();
    return;
  }
  for (const Close& close : kCloses) {
    if (roundState.phase == close.phase) {
      showMessage(close.x, close.colour, close.text);
      if (roundState.phaseFrames == 0)
        playCall(close.call);
    }
  }
}

}  // namespace

void drawMatch() {
  // The fighters come first, then floor, health, clock and wins, and the phase message last, over
  // the rest; each fighter sets and clears its own subtract blend.
  player1.draw();
  player2.draw();
  drawFloor();
  drawHealthRow(true, player1.health, kRed);
  drawHealthRow(false, player2.health, kBlue);
  drawClock();
  drawWins();
  runPhaseMessage();
}

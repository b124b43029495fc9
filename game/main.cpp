// Start-up and shut-down, the paced frame loop and the title screen.
#include <cstring>

#include "game/game.h"
#include "kit/kit.h"

// Runs the game from start-up to shut-down. WinMain sets up the kit, then runGame loops: each
// frame reads the keyboard, runs the title or match scene, flips, counts the frame and paces to 17
// ms. The globals here are shared with the rest of the game. Escape or a closed window ends the
// loop, and the private font is removed afterwards.
Scene scene;
uint32_t frameCounter;
int32_t frameMark;
uint8_t keyState[256];
uint8_t prevKeyState[256];

namespace {

constexpr int32_t kFrameMillis = 17;

struct TitleLine {
  int x, y;
  const char* word;
};
constexpr TitleLine kTitleLines[] = {
    {150, 150, "TALVO"},
    {150, 200, "BRAWL"},
    {150, 250, "ARENA"},
};

int32_t millisSince(int32_t mark) {
  // Unsigned subtraction keeps the difference right across the clock's wrap.
  return static_cast<int32_t>(static_cast<uint32_t>(kit::millis()) - static_cast<uint32_t>(mark));
}

void clearScreen() {
  kit::drawBox(0, 0, kit::kScreenWidth, kit::kScreenHeight, kWhite, 1);
}

void startMatch() {
  scene = SceneMatch;
  resetMatch();
  // The track depends on the frame the match starts on, so it varies with how long the title was
  // shown.
  kit::playSound(musicTable[frameCounter % kMusicCount], kit::PlayLoop, 1);
}

bool titleLinesShown() {
  // A 90-frame cycle: frames 0-29 hidden, 30-89 shown; at frame 95, 95 / 30 = 3 and 3 % 3 = 0, so
  // hidden.
  return (frameCounter / 30) % 3 != 0;
}

void drawTitle() {
  clearScreen();
  if (!titleLinesShown()) {
    return;
  }
  for (const TitleLine& line : kTitleLines) {
    kit::drawFormattedText(line.x, line.y, kWhite, fontLarge, "%s", line.word);
  }
}

void countFrame() {
  frameCounter = frameCounter == 0xFFFFFFFFu ? 0 : frameCounter + 1;
}

// A late frame is not made up: the next one again gets its full 17 ms.
void paceFrame() {
  // The short sleep yields once; the loop then spins out the rest of the 17 ms.
  kit::waitMillis(1);
  while (millisSince(frameMark) < kFrameMillis) {
  }
  frameMark = kit::millis();
}

void runMatchScene() {
  updateRound();
  clearScreen();
  drawMatch();
}

void runScene() {
  if (scene == SceneTitle) {
    runTitleScene();
  } else {
    runMatchScene();
  }
}

void unregisterFont() {
  if (kit::removePrivateFont(fontPath) == 0) {
    kit::messageBox("remove failure", "");
  }
}

}  // namespace

// 0 up, 1 just pressed, 2 just released, 3 held; it is right only after readKeyboard has copied
// the old state before the new read.
int keyEdge(int code) {
  return keyState[code] + 2 * prevKeyState[code];
}

void readKeyboard() {
  std::memcpy(prevKeyState, keyState, sizeof keyState);
  kit::readKeyboard(keyState);
}

bool runFrame() {
  readKeyboard();
  // Any nonzero edge, so pressed, held or just released, ends the loop.
  if (keyEdge(KeyEscape) != 0) {
    return false;
  }
  runScene();
  kit::flip();
  countFrame();
  return true;
}

void runTitleScene() {
  if (keyEdge(KeyW) == 1 || keyEdge(KeyS) == 1) {
    startMatch();
  }
  drawTitle();
}

void runGame() {
  loadAssets();
  frameMark = kit::millis();
  if (kit::processMessages() != -1) {
    while (runFrame()) {
      paceFrame();
      if (kit::processMessages() == -1) {
        break;
      }
    }
  }
  unregisterFont();
}

int WinMain(void*, void*, char*, int) {
  kit::setLogFile(0);
  kit::setScreenMode(kit::kScreenWidth, kit::kScreenHeight, 32, 60);
  kit::setWindowTitle("TALVO BRAWL ARENA");
  if (kit::init() == -1) {
    return -1;
  }
  kit::setRunWhileInactive(1);
  kit::setDrawTargetBackBuffer();
  runGame();
  kit::end();
  return 0;
}

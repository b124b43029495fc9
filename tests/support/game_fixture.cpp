// The game test fixtures: reset, fake handles, frame driving and record reading.
#include "tests/support/game_fixture.h"

#include <cstring>

#include "tests/support/run_helpers.h"
#include "tests/support/sound_names.h"

void GameLogicTest::SetUp() {
  // The kit is reset first and both key arrays are zeroed, so the first setKeys sees no key as
  // held before.
  testkit::reset();
  std::memset(keyState, 0, sizeof keyState);
  std::memset(prevKeyState, 0, sizeof prevKeyState);
  for (int i = 0; i < kSoundCount; ++i) soundTable[i] = kSoundHandleBase + i;
  for (int i = 0; i < kMusicCount; ++i) musicTable[i] = kMusicHandleBase + i;
  for (int i = 0; i < 2 * kSpritesPerPlayer; ++i) spriteTable[i] = kSpriteHandleBase + i;
  fontMedium = kFontMediumHandle;
  fontLarge = kFontLargeHandle;
  frameCounter = 0;
  // The scene is set to the match before resetMatch so that the round starts in match play.
  scene = SceneMatch;
  resetMatch();
}

void GameLogicTest::setKeys(const std::vector<int>& codesDown) {
  // The kit's keys must be set before readKeyboard reads them; calling it twice makes the keys
  // both down now and down before.
  testkit::setKeysDown(codesDown);
  readKeyboard();
}

void GameLogicTest::matchFrame(const std::vector<int>& codesDown) {
  testkit::setKeysDown(codesDown);
  ASSERT_TRUE(runFrame()) << "Escape ended the game";
}

void GameLogicTest::matchFrames(int n) {
  for (int i = 0; i < n; ++i) matchFrame();
}

// Unlike the trace, empty names are kept here, and the order follows the frame's records.
std::vector<std::string> GameLogicTest::frameSounds() const {
  std::vector<std::string> out;
  for (const testkit::Record& r : testkit::frameRecords()) {
    if (r.call == testkit::Call::PlaySound)
      out.push_back(sounds::nameOf(r.handle));
    if (r.call == testkit::Call::StopSound)
      out.push_back(sounds::stopped(sounds::nameOf(r.handle)));
  }
  return out;
}

std::vector<testkit::Record> GameLogicTest::frameTexts() const {
  return runs::only(testkit::frameRecords(), testkit::Call::Text);
}

std::vector<testkit::Record> GameLogicTest::frameGraphics() const {
  return runs::only(testkit::frameRecords(), testkit::Call::Graphic);
}

uint32_t pixelAt(int x, int y) {
  // Row-major: on a 640-pixel-wide screen, (1, 2) is element 2 * 640 + 1 = 1281.
  return kit::backBuffer()[y * kit::kScreenWidth + x];
}

// Fixtures that drive the real game code on the test kit: a scripted keyboard
// per frame, the simulated clock, recorded sounds and texts, the back buffer.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game.h"
#include "kit/kit.h"
#include "kit/testkit.h"
#include "tests/support/sound_names.h"

// Fake asset handles, so logic tests need no files: sound slot i is
// kSoundHandleBase + i, music entry i is kMusicHandleBase + i, and so on.
constexpr int kSoundHandleBase = 100;
constexpr int kMusicHandleBase = 200;
constexpr int kSpriteHandleBase = 300;
constexpr int kFontMediumHandle = 400;
constexpr int kFontLargeHandle = 401;

// The game's globals reset, the test kit reset, fake handles in the tables.
// For tests of rules: fighters, hits, rounds, what is drawn and played.
class GameLogicTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // One keyboard frame: the previous state becomes the keys of the last call.
  void setKeys(const std::vector<int>& codesDown);

  // Runs one frame of the frame loop (keyboard, updateRound, clear, drawMatch,
  // flip, count while the scene is the match) with the given keys held.
  void matchFrame(const std::vector<int>& codesDown = {});
  // Runs n match frames with no key held.
  void matchFrames(int n);

  // Names of the sounds started or stopped in the current frame's records,
  // as "se<slot>", "bgm<entry>" and "stop:bgm<entry>".
  std::vector<std::string> frameSounds() const;
  // Texts drawn in the current frame's records.
  std::vector<testkit::Record> frameTexts() const;
  // Graphics drawn in the current frame's records.
  std::vector<testkit::Record> frameGraphics() const;
};

// The pixel 0x00RRGGBB at (x, y) of the back buffer.
uint32_t pixelAt(int x, int y);

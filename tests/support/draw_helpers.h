// Helpers for the drawing tests: a fixture that brings the test kit up so that
// real images and fonts can be loaded, synthetic sprite images written on the
// fly, and small readers of the back buffer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "tests/support/game_fixture.h"

// A 640x480 opaque image whose pixel (x, y) is pattern(x, y), written to a
// temporary PNG and loaded through the kit; the kit handle, or -1.
int loadPatternImage(const std::function<uint32_t(int, int)>& pattern);

// GameLogicTest with the kit initialised (no window), for tests that load
// images or fonts and look at the pixels. The kit is ended after the test.
class DrawKitTest : public GameLogicTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Clears the back buffer to white, as the frame loop does before drawing.
  static void clearWhite();
  // Registers the game's font file and creates the two fonts as the game
  // does; false when the font file is missing (the kit then uses its
  // fallback face, which still draws).
  static bool loadGameFonts();
};

// Pixels of the back buffer inside [x1, x2) x [y1, y2) equal to `colour`.
int countPixels(int x1, int y1, int x2, int y2, uint32_t colour);

// "0xRRGGBB", for failure messages.
std::string hexColour(uint32_t colour);

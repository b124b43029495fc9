// Drawing test helpers: the kit brought up for real images and fonts, pattern
// images, back-buffer counting.
#include "tests/support/draw_helpers.h"

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "kit/kit.h"
#include "kit/testkit.h"

int loadPatternImage(const std::function<uint32_t(int, int)>& pattern) {
  std::vector<uint32_t> pixels(static_cast<size_t>(kit::kScreenWidth) * kit::kScreenHeight);
  for (int y = 0; y < kit::kScreenHeight; ++y) {
    for (int x = 0; x < kit::kScreenWidth; ++x) {
      // Masking to 0xFFFFFF drops the top byte, so each pixel is written as 0x00RRGGBB.
      pixels[static_cast<size_t>(y) * kit::kScreenWidth + x] = pattern(x, y) & 0xFFFFFFu;
    }
  }
  // The process id and a serial number that rises on every call give each temporary file its own
  // name, so repeated calls and concurrent test processes do not write over one another.
  static int serial = 0;
  const std::string path = ::testing::TempDir() + "talvo-pattern-" + std::to_string(getpid()) +
                           "-" + std::to_string(serial++) + ".png";
  if (!testkit::writePng(pixels.data(), path.c_str()))
    return kit::kNoHandle;
  const int handle = kit::loadImage(path.c_str(), 0);
  // The file is deleted whether or not the load succeeded, and the load result is returned as it
  // is.
  std::remove(path.c_str());
  return handle;
}

void DrawKitTest::SetUp() {
  GameLogicTest::SetUp();
  // A failed init stops the test here, before clearWhite draws.
  ASSERT_EQ(kit::init(), 0);
  clearWhite();
}

void DrawKitTest::TearDown() {
  kit::end();
}

void DrawKitTest::clearWhite() {
  kit::setBlendMode(kit::BlendNone, 255);
  kit::drawBox(0, 0, kit::kScreenWidth, kit::kScreenHeight, kWhite, 1);
}

bool DrawKitTest::loadGameFonts() {
  const char* path = "font/FAMania/FAMania2.6.TTF";
  // Only the registration result is returned; both fonts are created in either case, at sizes 20
  // and 40.
  const bool registered = kit::addPrivateFont(path) > 0;
  fontMedium = kit::CreateFontToHandle("FAMania", 20, 1, 1, -1, 1, 0, -1);
  fontLarge = kit::CreateFontToHandle("FAMania", 40, 1, 1, -1, 2, 0, -1);
  return registered;
}

int countPixels(int x1, int y1, int x2, int y2, uint32_t colour) {
  int n = 0;
  // The ranges are half-open: countPixels(0, 0, 2, 2, c) looks at four pixels.
  for (int y = y1; y < y2; ++y) {
    for (int x = x1; x < x2; ++x) {
      if (pixelAt(x, y) == colour)
        ++n;
    }
  }
  return n;
}

std::string hexColour(uint32_t colour) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%06X", static_cast<unsigned>(colour));
  return text;
}

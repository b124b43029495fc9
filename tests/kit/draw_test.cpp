// Boxes, blend modes and images in the back buffer, checked pixel by pixel.
#include <climits>

#include "tests/kit/kit_support.h"

namespace {

using kittest::fillScreen;
using kittest::kBlack;
using kittest::KitTest;
using kittest::kWhite;
using kittest::pixel;
using kittest::rgb;

// --- boxes -------------------------------------------------------------------

struct BoxCase {
  const char* name;
  int x1, y1, x2, y2;
  // Nonzero draws the whole area; zero draws only the border.
  int fill;
};

// Makes gtest print just the case name instead of the raw fields.
void PrintTo(const BoxCase& b, std::ostream* os) {
  *os << b.name;
}

// Whether (x, y) belongs to the box: the area x1 <= x < x2, y1 <= y < y2, or
// only its border pixels for an outline.
bool inBox(const BoxCase& b, int x, int y) {
  // Widening to 64 bits lets x2 - 1 and y2 - 1 be formed for the INT_MIN and INT_MAX cases without
  // int overflow.
  const int64_t X = x, Y = y;
  // An empty or reversed box (x2 <= x1 or y2 <= y1) contains no pixel, so those cases expect an
  // all-white screen.
  if (X < b.x1 || X >= b.x2 || Y < b.y1 || Y >= b.y2)
    return false;
  if (b.fill != 0)
    return true;
  // An outline keeps only the first and last column and row. A border off the screen draws
  // nothing, so for x1 = -5 and x2 = 5 only column 4 appears on the left.
  return X == b.x1 || X == int64_t{b.x2} - 1 || Y == b.y1 || Y == int64_t{b.y2} - 1;
}

class KitBox : public KitTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(KitBox, CoversExactlyItsPixelsOnScreen) {
  const BoxCase& b = GetParam();
  fillScreen(kWhite);
  kit::drawBox(b.x1, b.y1, b.x2, b.y2, 0x123456, b.fill);
  // Every mismatch is counted, but only the first five are reported so a wrong box doesn't flood
  // the output.
  int wrong = 0;
  for (int y = 0; y < kit::kScreenHeight; ++y) {
    for (int x = 0; x < kit::kScreenWidth; ++x) {
      const uint32_t want = inBox(b, x, y) ? 0x123456u : kWhite;
      if (pixel(x, y) != want && ++wrong <= 5) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << pixel(x, y);
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

// In HugeOutline and BeyondAllEdgesOutline every border lies off the screen, so the screen stays
// white. HugeFilled still covers every pixel.
INSTANTIATE_TEST_SUITE_P(
    Boxes, KitBox,
    ::testing::Values(
        BoxCase{"Filled", 10, 20, 14, 23, 1}, BoxCase{"Outline", 10, 20, 15, 25, 0},
        BoxCase{"HealthOutline", 21, 11, 69, 39, 0}, BoxCase{"OnePixelFilled", 5, 5, 6, 6, 1},
        BoxCase{"OnePixelOutline", 5, 5, 6, 6, 0}, BoxCase{"OneWideOutline", 5, 5, 6, 40, 0},
        BoxCase{"OneHighOutline", 5, 5, 40, 6, 0}, BoxCase{"WholeScreen", 0, 0, 640, 480, 1},
        BoxCase{"WholeScreenOutline", 0, 0, 640, 480, 0},
        BoxCase{"OffLeftOutline", -5, 10, 5, 20, 0}, BoxCase{"OffTopOutline", 10, -5, 20, 5, 0},
        BoxCase{"OffRightBottomOutline", 630, 470, 650, 490, 0},
        BoxCase{"OffRightBottomFilled", 630, 470, 650, 490, 1},
        BoxCase{"BeyondAllEdgesOutline", -10, -10, 700, 500, 0},
        BoxCase{"HugeFilled", INT_MIN, INT_MIN, INT_MAX, INT_MAX, 1},
        BoxCase{"HugeOutline", INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0},
        BoxCase{"EntirelyOffScreen", 700, 10, 720, 20, 1}, BoxCase{"EmptyWidth", 10, 10, 10, 20, 1},
        BoxCase{"ReversedX", 20, 10, 10, 20, 1}, BoxCase{"ReversedXOutline", 20, 10, 10, 20, 0},
        BoxCase{"ReversedY", 10, 20, 20, 10, 0}),
    [](const ::testing::TestParamInfo<BoxCase>& param) { return std::string(param.param.name); });

class KitBoxes : public KitTest {};

// An outline drawn over a filled box of the same corners turns only the border black and leaves
// the inner pixels filled. Column 69 and row 39 lie outside both boxes.
TEST_F(KitBoxes, OutlineSitsOnTheBorderOfTheFilledBox) {
  fillScreen(kWhite);
  kit::drawBox(21, 11, 69, 39, 0xFF8080, 1);
  kit::drawBox(21, 11, 69, 39, kBlack, 0);
  EXPECT_EQ(pixel(21, 11), kBlack);
  EXPECT_EQ(pixel(68, 38), kBlack);
  EXPECT_EQ(pixel(22, 12), 0xFF8080u);
  EXPECT_EQ(pixel(67, 37), 0xFF8080u);
  EXPECT_EQ(pixel(69, 20), kWhite);
  EXPECT_EQ(pixel(30, 39), kWhite);
}

// --- images --------------------------------------------------------------------

constexpr uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  // Packs the channels as 0xAARRGGBB.
  return (a << 24) | (r << 16) | (g << 8) | b;
}

struct BlendCase {
  const char* name;
  int mode;
  uint32_t dst;     // screen colour before
  uint32_t source;  // 0xAARRGGBB
  uint32_t want;
};

void PrintTo(const BlendCase& c, std::ostream* os) {
  *os << c.name;
}

class KitBlend : public KitTest, public ::testing::WithParamInterface<BlendCase> {};

// A one-pixel image at 7,9 may change only that pixel, and its right and lower neighbours keep the
// screen colour.
TEST_P(KitBlend, OnePixel) {
  const BlendCase& c = GetParam();
  const int image = loadArgb(1, 1, {c.source});
  ASSERT_NE(image, kit::kNoHandle);
  fillScreen(c.dst);
  kit::setBlendMode(c.mode, 255);
  kit::drawGraphic(7, 9, image, 1);
  EXPECT_EQ(pixel(7, 9), c.want) << std::hex << pixel(7, 9);
  EXPECT_EQ(pixel(8, 9), c.dst);
  EXPECT_EQ(pixel(7, 10), c.dst);
}

// Worked values: subtract at alpha 128 removes 255*128/255 = 128, giving 127. Alpha 51 removes 51
// from red and 20 from blue 100, giving 204 and 235. Source-over at alpha 102 gives red 102 and
// blue 255*153/255 = 153.
INSTANTIATE_TEST_SUITE_P(
    Blending, KitBlend,
    ::testing::Values(
        // Subtractive: each channel minus source * alpha, never below 0.
        BlendCase{"SubtractOpaque", kit::BlendSubtract, kWhite, argb(255, 0, 127, 127),
                  rgb(255, 128, 128)},
        BlendCase{"SubtractAlphaZero", kit::BlendSubtract, kWhite, argb(0, 255, 255, 255), kWhite},
        BlendCase{"SubtractHalfAlpha", kit::BlendSubtract, kWhite, argb(128, 255, 255, 0),
                  rgb(127, 127, 255)},
        BlendCase{"SubtractFifthAlpha", kit::BlendSubtract, kWhite, argb(51, 255, 0, 100),
                  rgb(204, 255, 235)},
        BlendCase{"SubtractClampsAtZero", kit::BlendSubtract, rgb(200, 100, 50),
                  argb(255, 255, 255, 255), kBlack},
        BlendCase{"SubtractOnColour", kit::BlendSubtract, rgb(100, 200, 30), argb(255, 40, 250, 10),
                  rgb(60, 0, 20)},
        // None: ordinary source-over blending.
        BlendCase{"NoneOpaque", kit::BlendNone, kWhite, argb(255, 10, 20, 30), rgb(10, 20, 30)},
        BlendCase{"NoneAlphaZero", kit::BlendNone, kWhite, argb(0, 0, 0, 0), kWhite},
        BlendCase{"NonePartial", kit::BlendNone, rgb(0, 0, 255), argb(102, 255, 0, 0),
                  rgb(102, 0, 153)},
        BlendCase{"NoneFifthBlackOnWhite", kit::BlendNone, kWhite, argb(51, 0, 0, 0),
                  rgb(204, 204, 204)}),
    [](const ::testing::TestParamInfo<BlendCase>& param) { return std::string(param.param.name); });

// A 4x3 image whose every pixel differs, so a misplaced row or column shows.
std::vector<uint32_t> patternImage() {
  std::vector<uint32_t> p;
  for (int y = 0; y < 3; ++y) {
    // Red is 10 + 40x and green is 10 + 60y, so all twelve opaque pixels differ.
    for (int x = 0; x < 4; ++x) p.push_back(argb(255, 10 + 40 * x, 10 + 60 * y, 77));
  }
  return p;
}

class KitImageDraw : public KitTest {
 protected:
  // Each test starts with the pattern loaded as a 4x3 image and a white screen.
  void SetUp() override {
    KitTest::SetUp();
    pattern_ = patternImage();
    handle_ = loadArgb(4, 3, pattern_);
    ASSERT_NE(handle_, kit::kNoHandle);
    fillScreen(kWhite);
  }
  // Row-major with width 4. Alpha is masked off because screen pixels are compared as 0xRRGGBB.
  uint32_t patternAt(int x, int y) const { return pattern_[y * 4 + x] & 0xFFFFFFu; }

  std::vector<uint32_t> pattern_;
  int handle_ = kit::kNoHandle;
};

TEST_F(KitImageDraw, WholeImageWithItsTopLeftCornerAtTheGivenPoint) {
  // At 100,50 the image fills columns 100-103 and rows 50-52. The pixel just past each edge must
  // stay white.
  kit::drawGraphic(100, 50, handle_, 1);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(pixel(100 + x, 50 + y), patternAt(x, y)) << x << "," << y;
  }
  EXPECT_EQ(pixel(99, 50), kWhite);
  EXPECT_EQ(pixel(104, 50), kWhite);
  EXPECT_EQ(pixel(100, 49), kWhite);
  EXPECT_EQ(pixel(100, 53), kWhite);
}

TEST_F(KitImageDraw, ClippedAtNegativeX) {
  // At x = -2 the first two image columns are clipped, so screen column 0 shows image column 2 and
  // column 2 is untouched.
  kit::drawGraphic(-2, 10, handle_, 1);
  EXPECT_EQ(pixel(0, 10), patternAt(2, 0));
  EXPECT_EQ(pixel(1, 12), patternAt(3, 2));
  EXPECT_EQ(pixel(2, 10), kWhite);
  // Nothing spills into the end of the row above.
  EXPECT_EQ(pixel(639, 9), kWhite);
  EXPECT_EQ(pixel(638, 10), kWhite);
}

TEST_F(KitImageDraw, ClippedBeyondTheRightAndBottomEdges) {
  // At 638,478 only the top-left 2x2 corner of the image fits on the screen.
  kit::drawGraphic(638, 478, handle_, 1);
  EXPECT_EQ(pixel(638, 478), patternAt(0, 0));
  EXPECT_EQ(pixel(639, 479), patternAt(1, 1));
  // No wrap onto the next row or to the top of the screen.
  EXPECT_EQ(pixel(0, 479), kWhite);
  EXPECT_EQ(pixel(0, 0), kWhite);
  EXPECT_EQ(pixel(1, 0), kWhite);
}

TEST_F(KitImageDraw, FarOffScreenChangesNothing) {
  const auto before = kittest::screenCopy();
  // Each position puts the image wholly off the screen, including INT_MAX - 1, where adding the
  // width would pass INT_MAX.
  for (auto [x, y] : {std::pair{-4, 0},
                      {640, 0},
                      {0, -3},
                      {0, 480},
                      {INT_MIN, INT_MIN},
                      {INT_MAX, INT_MAX},
                      {INT_MAX - 1, 5}}) {
    kit::drawGraphic(x, y, handle_, 1);
  }
  EXPECT_EQ(kittest::screenCopy(), before);
}

// On white, an opaque subtractive pixel leaves 255 minus each channel, which is the complement of
// its colour.
TEST_F(KitImageDraw, SubtractiveSpriteShowsItsComplementOnWhite) {
  kit::setBlendMode(kit::BlendSubtract, 255);
  kit::drawGraphic(0, 0, handle_, 1);
  kit::setBlendMode(kit::BlendNone, 255);
  EXPECT_EQ(pixel(3, 2), 0xFFFFFFu - patternAt(3, 2));
  // Back to plain drawing afterwards: a box is its own colour.
  kit::drawBox(10, 10, 11, 11, 0x808080, 1);
  EXPECT_EQ(pixel(10, 10), 0x808080u);
}

// --- image loading ---------------------------------------------------------------

class KitImageLoad : public KitTest {};

// Partly transparent pixels must come back exactly as given, not premultiplied by alpha.
TEST_F(KitImageLoad, LoadedImageKeepsItsSizeAndStraightAlpha) {
  const std::vector<uint32_t> src = {argb(255, 1, 2, 3),      argb(0, 0, 0, 0),
                                     argb(128, 200, 100, 50), argb(255, 255, 255, 255),
                                     argb(1, 9, 8, 7),        argb(77, 0, 0, 0)};
  const int h = loadArgb(3, 2, src);
  ASSERT_NE(h, kit::kNoHandle);
  int width = 0, height = 0;
  const uint32_t* pixels = nullptr;
  ASSERT_TRUE(testkit::graphicInfo(h, &width, &height, &pixels));
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 2);
  // The fully transparent pixel comes back as whatever colour, alpha 0.
  for (size_t i = 0; i < src.size(); ++i) {
    if (src[i] >> 24 == 0) {
      EXPECT_EQ(pixels[i] >> 24, 0u);
    } else {
      EXPECT_EQ(pixels[i], src[i]) << i;
    }
  }
}

TEST_F(KitImageLoad, ImagesWithoutAlphaAreOpaque) {
  // The third argument is the PNG colour type: 0 is greyscale and 3 is palette. The keyed image
  // adds a transparency entry for palette index 0.
  const auto grey = kittest::png::encode(2, 1, 0, {0, 200});
  const auto palette = kittest::png::encode(2, 1, 3, {0, 1}, {10, 20, 30, 40, 50, 60});
  const auto keyed = kittest::png::encode(2, 1, 3, {0, 1}, {10, 20, 30, 40, 50, 60}, {0});
  const int g = kit::loadImage(writeFile("grey.png", grey).c_str(), 0);
  const int p = kit::loadImage(writeFile("palette.png", palette).c_str(), 0);
  const int k = kit::loadImage(writeFile("keyed.png", keyed).c_str(), 0);
  const uint32_t* pixels = nullptr;
  ASSERT_TRUE(testkit::graphicInfo(g, nullptr, nullptr, &pixels));
  EXPECT_EQ(pixels[0], 0xFF000000u);
  // Grey 200 is 0xC8 in every channel, with alpha filled in as opaque.
  EXPECT_EQ(pixels[1], 0xFFC8C8C8u);
  ASSERT_TRUE(testkit::graphicInfo(p, nullptr, nullptr, &pixels));
  EXPECT_EQ(pixels[0], 0xFF0A141Eu);
  EXPECT_EQ(pixels[1], 0xFF28323Cu);
  // A palette with a transparency entry keeps it.
  ASSERT_TRUE(testkit::graphicInfo(k, nullptr, nullptr, &pixels));
  EXPECT_EQ(pixels[0] >> 24, 0u);
  EXPECT_EQ(pixels[1], 0xFF28323Cu);
}

TEST_F(KitImageLoad, UnreadableImagesGiveNoHandle) {
  const auto good = kittest::png::fromArgb(8, 8, std::vector<uint32_t>(64, 0xFF336699));
  ASSERT_NE(kit::loadImage(writeFile("good.png", good).c_str(), 0), kit::kNoHandle);

  // A header claiming 20000 x 20000 pixels, well formed apart from its size.
  auto huge = kittest::png::encode(1, 1, 0, {0});
  // Bytes 16-23 of a PNG hold IHDR's big-endian width and height, each set here to 0x4E20.
  huge[16] = 0;
  huge[17] = 0;
  huge[18] = 0x4E;
  huge[19] = 0x20;
  huge[20] = 0;
  huge[21] = 0;
  huge[22] = 0x4E;
  huge[23] = 0x20;
  // The CRC covers the chunk type and the 13 IHDR data bytes from offset 12 and is rewritten
  // big-endian at 29-32, so only the size is wrong.
  const uint32_t crc = kittest::png::crc32(huge.data() + 12, 17);
  for (int i = 0; i < 4; ++i) huge[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));

  // A directory carrying an image name must also fail to load.
  std::filesystem::create_directory(path("folder.png"));
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"missing", path("missing.png")},
      {"empty", writeFile("empty.png", {})},
      {"truncated", writeFile("cut.png", {good.begin(), good.begin() + good.size() / 2})},
      {"header only", writeFile("head.png", {good.begin(), good.begin() + 8})},
      {"random bytes", writeFile("noise.png", kittest::noiseBytes(4096))},
      {"text", writeFile("text.png", {'h', 'e', 'l', 'l', 'o'})},
      {"directory", path("folder.png")},
      {"huge", writeFile("huge.png", huge)},
  };
  // Each unreadable input, and a null path, must give kNoHandle.
  for (const auto& [what, file] : cases) {
    EXPECT_EQ(kit::loadImage(file.c_str(), 0), kit::kNoHandle) << what;
  }
  EXPECT_EQ(kit::loadImage(nullptr, 0), kit::kNoHandle);
}

}  // namespace

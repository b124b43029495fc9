// Fonts and text: sizes, the edge ring, placement, formatting, the fallback
// face and private font registration.
#include <algorithm>
#include <cstdlib>

#include "tests/kit/kit_support.h"

namespace {

using kittest::fillScreen;
using kittest::kBlack;
using kittest::KitTest;
using kittest::kWhite;
using kittest::pixel;

constexpr uint32_t kRed = 0xFF0000;

struct Box {
  // Starts with left and top at INT32_MAX and right and bottom at -1, so the first matching pixel
  // sets all four; right stays -1 while no pixel has matched, which is what empty() tests.
  int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;  // inclusive
  bool empty() const { return right < 0; }
};

// Smallest box holding every pixel of exactly this colour, found by scanning the whole screen row
// by row.
Box boundsOf(uint32_t colour) {
  Box b;
  for (int y = 0; y < kit::kScreenHeight; ++y) {
    for (int x = 0; x < kit::kScreenWidth; ++x) {
      if (pixel(x, y) != colour)
        continue;
      b.left = std::min(b.left, x);
      b.top = std::min(b.top, y);
      b.right = std::max(b.right, x);
      b.bottom = std::max(b.bottom, y);
    }
  }
  return b;
}

// Keeps neighbour look-ups inside kScreenWidth by kScreenHeight.
bool onScreen(int x, int y) {
  return x >= 0 && y >= 0 && x < kit::kScreenWidth && y < kit::kScreenHeight;
}

int countOf(uint32_t colour) {
  const auto screen = kittest::screenCopy();
  return static_cast<int>(std::count(screen.begin(), screen.end(), colour));
}

// --- the two sizes the game uses -------------------------------------------------

struct FontCase {
  int size;
  int edge;
};

// Lets googletest print the size and edge of a failing case instead of raw bytes.
void PrintTo(const FontCase& c, std::ostream* os) {
  *os << "size " << c.size << ", edge " << c.edge;
}

class KitEdgeFont : public KitTest, public ::testing::WithParamInterface<FontCase> {
 protected:
  // Each test gets a font of the parameter's size, with the edge width passed as the sixth
  // argument, on a white screen, so the red body, the black ring and the white background can be
  // told apart.
  void SetUp() override {
    KitTest::SetUp();
    font_ = kit::CreateFontToHandle("FAMania", GetParam().size, 1, 1, -1, GetParam().edge, 0, -1);
    ASSERT_NE(font_, kit::kNoHandle);
    fillScreen(kWhite);
  }
  int font_ = kit::kNoHandle;
};

TEST_P(KitEdgeFont, CharacterHeightIsTheSize) {
  int height = 0;
  ASSERT_TRUE(testkit::fontInfo(font_, nullptr, nullptr, &height));
  EXPECT_EQ(height, GetParam().size);
}

TEST_P(KitEdgeFont, BodyInItsColourInsideARingOfTheEdgeWidth) {
  const int edge = GetParam().edge;
  kit::drawText(100, 100, "TALVO BRAWL", kRed, font_, kBlack, 0);
  ASSERT_GT(countOf(kRed), 0);
  ASSERT_GT(countOf(kBlack), 0);
  // Red, black and white together cover every pixel, so no other colour was drawn.
  EXPECT_EQ(countOf(kRed) + countOf(kBlack) + countOf(kWhite),
            kit::kScreenWidth * kit::kScreenHeight)
      << "no antialiased shades";

  for (int y = 0; y < kit::kScreenHeight; ++y) {
    for (int x = 0; x < kit::kScreenWidth; ++x) {
      // Each red pixel must have no white within edge pixels along the four axes, and each black
      // pixel must have some red in the square of radius edge around it; together these bound the
      // ring on both sides.
      if (pixel(x, y) == kRed) {
        // The ring reaches `edge` pixels out on every side of the body.
        for (int d = 1; d <= edge; ++d) {
          for (auto [dx, dy] : {std::pair{d, 0}, {-d, 0}, {0, d}, {0, -d}}) {
            ASSERT_NE(pixel(x + dx, y + dy), kWhite) << "gap at (" << x + dx << ", " << y + dy
                                                     << ") beside body (" << x << ", " << y << ")";
          }
        }
      } else if (pixel(x, y) == kBlack) {
        // ...and no further.
        bool nearBody = false;
        for (int dy = -edge; dy <= edge && !nearBody; ++dy) {
          for (int dx = -edge; dx <= edge && !nearBody; ++dx) {
            nearBody = onScreen(x + dx, y + dy) && pixel(x + dx, y + dy) == kRed;
          }
        }
        ASSERT_TRUE(nearBody) << "edge pixel (" << x << ", " << y << ") far from the body";
      }
    }
  }
  // The ring's box is the body's box grown by exactly edge on each side: one pixel for size 20 and
  // two for size 40.
  const Box body = boundsOf(kRed);
  const Box ring = boundsOf(kBlack);
  EXPECT_EQ(ring.left, body.left - edge);
  EXPECT_EQ(ring.right, body.right + edge);
  EXPECT_EQ(ring.top, body.top - edge);
  EXPECT_EQ(ring.bottom, body.bottom + edge);
}

TEST_P(KitEdgeFont, BodyStartsOneEdgeWidthInsideThePosition) {
  const int edge = GetParam().edge;
  // The same face without an edge, drawn `edge` pixels further in, gives the
  // same body.
  const int plain = kit::CreateFontToHandle("FAMania", GetParam().size, 1, 0, -1, 0, 0, -1);
  ASSERT_NE(plain, kit::kNoHandle);
  kit::drawText(50 + edge, 60 + edge, "ARENA", kRed, plain, kBlack, 0);
  const auto plainScreen = kittest::screenCopy();
  EXPECT_EQ(countOf(kBlack), 0);

  fillScreen(kWhite);
  kit::drawText(50, 60, "ARENA", kRed, font_, kBlack, 0);
  int differences = 0;
  for (int i = 0; i < kit::kScreenWidth * kit::kScreenHeight; ++i) {
    // Compares only where red lies, since the plain font draws no black and the edged one does.
    const bool bodyHere = kit::backBuffer()[i] == kRed;
    const bool bodyThere = plainScreen[i] == kRed;
    differences += bodyHere != bodyThere ? 1 : 0;
  }
  EXPECT_EQ(differences, 0);
  const Box ring = boundsOf(kBlack);
  // The ring never reaches left of x = 50 or above y = 60.
  EXPECT_GE(ring.left, 50);
  EXPECT_GE(ring.top, 60);
}

TEST_P(KitEdgeFont, MovesWithItsPosition) {
  kit::drawText(100, 100, "K.O.", kRed, font_, kBlack, 0);
  const auto first = kittest::screenCopy();
  fillScreen(kWhite);
  kit::drawText(117, 93, "K.O.", kRed, font_, kBlack, 0);
  // The second drawing is 17 right and 7 up, so screen (x, y) of the first must equal (x + 17, y -
  // 7); y starts at 7 to keep y - 7 on screen.
  for (int y = 7; y < 200; ++y) {
    for (int x = 0; x < 300; ++x) {
      ASSERT_EQ(first[y * kit::kScreenWidth + x], pixel(x + 17, y - 7)) << x << "," << y;
    }
  }
}

TEST_P(KitEdgeFont, DrawnOpaqueWhateverTheBlendMode) {
  // With subtract blending in force, text still lands in its own red and black: the top, near 100,
  // is above 150, and the number drawn at 200 takes the bottom past 200.
  kit::setBlendMode(kit::BlendSubtract, 255);
  kit::drawText(100, 100, "READY", kRed, font_, kBlack, 0);
  kit::drawFormattedText(100, 200, kRed, font_, "%d", 30);
  kit::setBlendMode(kit::BlendNone, 255);
  const Box body = boundsOf(kRed);
  ASSERT_FALSE(body.empty());
  EXPECT_LT(body.top, 150);
  EXPECT_GT(body.bottom, 200);
  EXPECT_EQ(countOf(kRed) + countOf(kBlack) + countOf(kWhite),
            kit::kScreenWidth * kit::kScreenHeight);
}

TEST_P(KitEdgeFont, ClippedAtTheScreenEdges) {
  const int size = GetParam().size;
  // Four positions wholly off screen: 2000 to the left, far below, past the right side and 500
  // above; none may touch a pixel.
  for (auto [x, y] : {std::pair{-2000, 100}, {100, 100000}, {700, 100}, {100, -500}}) {
    kit::drawText(x, y, "WWWW", kRed, font_, kBlack, 0);
  }
  EXPECT_EQ(countOf(kWhite), kit::kScreenWidth * kit::kScreenHeight);

  // Drawn whole in the middle, then across each corner: what lands on the
  // screen is the whole drawing moved, nothing more (no wrap onto other rows).
  const int refX = 200, refY = 200;
  kit::drawText(refX, refY, "WWWW", kRed, font_, kBlack, 0);
  const auto whole = kittest::screenCopy();
  for (auto [x, y] :
       {std::pair{-size, -size / 2}, {kit::kScreenWidth - size, kit::kScreenHeight - size / 2}}) {
    // For size 20 the corner positions are (-20, -10) and (620, 470); screen pixel (sx, sy) maps
    // back to (sx - x + 200, sy - y + 200) in the whole drawing, and must be white where that
    // falls off screen.
    fillScreen(kWhite);
    kit::drawText(x, y, "WWWW", kRed, font_, kBlack, 0);
    EXPECT_GT(countOf(kRed), 0);
    for (int sy = 0; sy < kit::kScreenHeight; ++sy) {
      for (int sx = 0; sx < kit::kScreenWidth; ++sx) {
        const int fx = sx - x + refX, fy = sy - y + refY;
        const uint32_t want = onScreen(fx, fy) ? whole[fy * kit::kScreenWidth + fx] : kWhite;
        ASSERT_EQ(pixel(sx, sy), want)
            << "at (" << sx << ", " << sy << ") drawn at " << x << ", " << y;
      }
    }
  }
}

// The two game sizes, 20 with edge 1 and 40 with edge 2, named Size20 and Size40 in test output.
INSTANTIATE_TEST_SUITE_P(GameFonts, KitEdgeFont,
                         ::testing::Values(FontCase{20, 1}, FontCase{40, 2}),
                         [](const ::testing::TestParamInfo<FontCase>& param) {
                           return "Size" + std::to_string(param.param.size);
                         });

// --- formatted text and bad handles ---------------------------------------------

class KitText : public KitTest {};

TEST_F(KitText, FormattedTextFormatsLikePrintf) {
  const int font = kit::CreateFontToHandle("FAMania", 20, 1, 1, -1, 1, 0, -1);
  fillScreen(kWhite);
  kit::drawText(10, 10, "ROUND 3 -7 0042 x", 0x80FF80, font, kBlack, 0);
  const auto expected = kittest::screenCopy();
  fillScreen(kWhite);
  // Same pixels as the plain string, and the Text record keeps the formatted result.
  kit::drawFormattedText(10, 10, 0x80FF80, font, "ROUND %d %d %04d %s", 3, -7, 42, "x");
  EXPECT_EQ(kittest::screenCopy(), expected);
  EXPECT_EQ(testkit::records().back().call, testkit::Call::Text);
  EXPECT_EQ(testkit::records().back().text, "ROUND 3 -7 0042 x");
}

TEST_F(KitText, TextWithoutAFontDrawsNothing) {
  const int font = kit::CreateFontToHandle("FAMania", 20, 1, 1, -1, 1, 0, -1);
  const int image = loadArgb(1, 1, {0xFF000000});
  fillScreen(kWhite);
  // The bad fonts include an image handle and font + 1; a null string with a real font draws
  // nothing either.
  for (int bad : {kit::kNoHandle, 0, font + 1, image, 12345}) {
    kit::drawText(10, 10, "TIME UP", kRed, bad, kBlack, 0);
    kit::drawFormattedText(10, 10, kRed, bad, "%d", 42);
  }
  kit::drawText(10, 10, nullptr, kRed, font, kBlack, 0);
  EXPECT_EQ(countOf(kWhite), kit::kScreenWidth * kit::kScreenHeight);
}

TEST_F(KitText, UnregisteredFaceFallsBackToAReadableFace) {
  // No FAMania file is registered, so the face falls back to kittest::kDejaVuSansBold.
  const int font = kit::CreateFontToHandle("FAMania", 40, 1, 1, -1, 2, 0, -1);
  ASSERT_NE(font, kit::kNoHandle);
  std::string file;
  ASSERT_TRUE(testkit::fontInfo(font, &file, nullptr, nullptr));
  EXPECT_EQ(file, kittest::kDejaVuSansBold);
  fillScreen(kWhite);
  kit::drawFormattedText(150, 150, kWhite, font, "TALVO");
  // White on white: only the black edge shows, and it spells something.
  EXPECT_GT(countOf(kBlack), 200);
}

// --- private fonts ------------------------------------------------------------------

class KitPrivateFont : public KitTest {};

TEST_F(KitPrivateFont, RegisteredFileServesItsFamily) {
  // fontFamily reads the family name from the file; addPrivateFont returns 1 on success, and the
  // face then resolves by that family name in any letter case.
  EXPECT_EQ(testkit::fontFamily(kittest::kDejaVuSerif), "DejaVu Serif");
  EXPECT_EQ(kit::addPrivateFont(kittest::kDejaVuSerif), 1);
  for (const char* face : {"DejaVu Serif", "dejavu serif"}) {
    const int font = kit::CreateFontToHandle(face, 40, 1, 1, -1, 2, 0, -1);
    std::string file;
    int height = 0;
    ASSERT_TRUE(testkit::fontInfo(font, &file, nullptr, &height)) << face;
    EXPECT_EQ(file, kittest::kDejaVuSerif) << face;
    EXPECT_EQ(height, 40);
  }
  EXPECT_NE(kit::removePrivateFont(kittest::kDejaVuSerif), 0);
  // Once removed, the face is unknown again.
  std::string file;
  // After removal, the same family falls back to kDejaVuSansBold.
  ASSERT_TRUE(testkit::fontInfo(kit::CreateFontToHandle("DejaVu Serif", 20, 1, 1, -1, 1, 0, -1),
                                &file, nullptr, nullptr));
  EXPECT_EQ(file, kittest::kDejaVuSansBold);
}

TEST_F(KitPrivateFont, RegistrationResults) {
  // A missing file, an empty file, random bytes and a directory are all refused with 0, and so is
  // removing each of them.
  std::filesystem::create_directory(path("dir.ttf"));
  for (const std::string& bad :
       {path("missing.ttf"), writeFile("empty.ttf", {}),
        writeFile("noise.ttf", kittest::noiseBytes(5000)), path("dir.ttf")}) {
    EXPECT_EQ(kit::addPrivateFont(bad.c_str()), 0) << bad;
    EXPECT_EQ(kit::removePrivateFont(bad.c_str()), 0) << bad;
  }
  EXPECT_EQ(kit::addPrivateFont(nullptr), 0);
  EXPECT_EQ(kit::removePrivateFont(nullptr), 0);

  // Removing what was never added fails; removing twice fails the second time.
  EXPECT_EQ(kit::removePrivateFont(kittest::kDejaVuSans), 0);
  EXPECT_EQ(kit::addPrivateFont(kittest::kDejaVuSans), 1);
  EXPECT_NE(kit::removePrivateFont(kittest::kDejaVuSans), 0);
  EXPECT_EQ(kit::removePrivateFont(kittest::kDejaVuSans), 0);

  // The last two records are the two RemoveFont calls: handle holds the result, nonzero for the
  // first and 0 for the second, and text holds the path.
  const auto& r = testkit::records();
  ASSERT_GE(r.size(), 2u);
  EXPECT_EQ(r[r.size() - 2].call, testkit::Call::RemoveFont);
  EXPECT_NE(r[r.size() - 2].handle, 0);
  EXPECT_EQ(r.back().handle, 0);
  EXPECT_EQ(r.back().text, kittest::kDejaVuSans);
}

TEST_F(KitPrivateFont, RefusedRemovalKeepsTheRegistration) {
  ASSERT_EQ(kit::addPrivateFont(kittest::kDejaVuSerif), 1);
  // failFontRemoval makes removal report 0 while the registration stays, so removing again after
  // clearing it succeeds.
  testkit::failFontRemoval(true);
  EXPECT_EQ(kit::removePrivateFont(kittest::kDejaVuSerif), 0);
  testkit::failFontRemoval(false);
  EXPECT_NE(kit::removePrivateFont(kittest::kDejaVuSerif), 0);
}

TEST_F(KitPrivateFont, ResetForgetsRegistrations) {
  ASSERT_EQ(kit::addPrivateFont(kittest::kDejaVuSerif), 1);
  kit::end();
  // kit::end() and testkit::reset() forget the registration, so removing the file afterwards
  // returns 0.
  testkit::reset();
  ASSERT_EQ(kit::init(), 0);
  EXPECT_EQ(kit::removePrivateFont(kittest::kDejaVuSerif), 0);
}

TEST_F(KitPrivateFont, FontFamilyOfUnreadableFilesIsEmpty) {
  // Missing files, random bytes and null all give an empty family name.
  EXPECT_EQ(testkit::fontFamily(path("missing.ttf").c_str()), "");
  EXPECT_EQ(testkit::fontFamily(writeFile("noise.ttf", kittest::noiseBytes(300)).c_str()), "");
  EXPECT_EQ(testkit::fontFamily(nullptr), "");
}

}  // namespace

// The box for a failed registration can go unseen, and its text does not say
// where the game looked: the terminal gets one line with the file, the
// reason and the folder, so a player who started elsewhere knows to move.
TEST_F(KitPrivateFont, FailedRegistrationIsExplainedOnStderrWithItsFolder) {
  // Four of the bad fonts are made in the test's folder: a directory, an empty file, random bytes,
  // and a copy of a real font resized to 3 << 30 bytes (3 GiB), which must be refused as too
  // large.
  std::filesystem::create_directory(path("dir.ttf"));
  writeFile("empty.ttf", {});
  writeFile("noise.ttf", kittest::noiseBytes(5000));
  std::filesystem::resize_file(writeFile("huge.ttf", kittest::readBytes(kittest::kDejaVuSans)),
                               uint64_t{3} << 30);
  const std::filesystem::path previous = std::filesystem::current_path();
  // Working from dir_ makes the relative names resolve there and gives the absolute folder that
  // the stderr line must name.
  std::filesystem::current_path(dir_);
  const std::string folder = std::filesystem::current_path().string();
  struct Case {
    const char* file;
    const char* why;
  };
  for (const Case& c : {Case{"font/missing.ttf", "not found"},
                        Case{"dir.ttf", "not a regular file"}, Case{"empty.ttf", "empty"},
                        Case{"noise.ttf", "not a font"}, Case{"huge.ttf", "too large"}}) {
    ASSERT_EQ(kit::addPrivateFont(c.file), 0) << c.file;
    testing::internal::CaptureStderr();
    kit::messageBox("font failed", "");
    const std::string line = testing::internal::GetCapturedStderr();
    // The line starts with the box title and ": ", quotes the file, gives the reason and the
    // folder followed by a comma, and ends with its only newline.
    EXPECT_EQ(line.rfind("font failed: ", 0), 0u) << line;
    EXPECT_NE(line.find(std::string("\"") + c.file + "\""), std::string::npos) << line;
    EXPECT_NE(line.find(c.why), std::string::npos) << line;
    EXPECT_NE(line.find(" " + folder + ","), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line: " << line;
  }
  // Back to the previous working folder.
  std::filesystem::current_path(previous);

  // A box about anything else carries no reason of an earlier failure.
  ASSERT_EQ(kit::addPrivateFont("missing.ttf"), 0);
  // A failed add followed by a box about a removal prints only the title; so does a box after a
  // later successful add, which clears the earlier failure.
  EXPECT_EQ(kit::removePrivateFont("missing.ttf"), 0);
  testing::internal::CaptureStderr();
  kit::messageBox("remove failure", "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "remove failure\n");
  ASSERT_EQ(kit::addPrivateFont("missing.ttf"), 0);
  ASSERT_EQ(kit::addPrivateFont(kittest::kDejaVuSans), 1);
  testing::internal::CaptureStderr();
  kit::messageBox("note", "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "note\n");
  // messageBoxes() keeps titles only: five from the loop, then the two plain boxes.
  EXPECT_EQ(testkit::messageBoxes(),
            (std::vector<std::string>{"font failed", "font failed", "font failed", "font failed",
                                      "font failed", "remove failure", "note"}));
}

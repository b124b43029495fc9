// Files that must be refused before any decoder works on them: PNGs whose
// chunk structure is broken, the damaged sprite that once kept the decoder
// busy for minutes, and files of any kind far larger than an asset; and a
// broken font whose glyphs once took gigabytes.
// Tests named *Stalling* get a short ctest timeout: on a loader that
// stalls they fail by timing out instead of passing minutes later.
#include <sys/resource.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "kit/core.h"
#include "tests/kit/kit_support.h"

namespace {

using kittest::KitTest;
namespace png = kittest::png;

// --- PNG structure -----------------------------------------------------------

struct Chunk {
  std::string type;
  std::vector<uint8_t> data;
};

// A small valid image as its chunks: IHDR, a text chunk, IDAT, IEND.
std::vector<Chunk> tinyImage() {
  std::vector<uint32_t> argb;
  for (int i = 0; i < 4 * 3; ++i)
    argb.push_back(0xFF000000u | static_cast<uint32_t>(i) * 0x151515u);
  const std::vector<uint8_t> file = png::fromArgb(4, 3, argb);
  std::vector<Chunk> chunks;
  for (size_t at = 8; at + 12 <= file.size();) {
    const uint32_t length = uint32_t{file[at]} << 24 | uint32_t{file[at + 1]} << 16 |
                            uint32_t{file[at + 2]} << 8 | file[at + 3];
    chunks.push_back({std::string(file.begin() + at + 4, file.begin() + at + 8),
                      {file.begin() + at + 8, file.begin() + at + 8 + length}});
    at += 12 + length;
  }
  const std::string text("Comment\0tiny", 12);
  chunks.insert(chunks.begin() + 1, {"tEXt", {text.begin(), text.end()}});
  return chunks;
}

std::vector<uint8_t> fileOf(const std::vector<Chunk>& chunks) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  for (const Chunk& c : chunks) png::chunk(out, c.type.c_str(), c.data);
  return out;
}

// Offset of the n-th chunk's length field in fileOf(chunks).
size_t chunkAt(const std::vector<Chunk>& chunks, size_t n) {
  size_t at = 8;
  for (size_t i = 0; i < n; ++i) at += 12 + chunks[i].data.size();
  return at;
}

void put32(std::vector<uint8_t>& file, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// Chunk indexes of tinyImage().
constexpr size_t kIhdr = 0, kText = 1, kIdat = 2, kIend = 3;

struct PngCase {
  const char* name;
  std::function<std::vector<uint8_t>(std::vector<Chunk>)> make;
  bool loads;
};

void PrintTo(const PngCase& c, std::ostream* os) {
  *os << c.name;
}

std::function<std::vector<uint8_t>(std::vector<Chunk>)> chunksEdited(
    std::function<void(std::vector<Chunk>&)> edit) {
  return [edit](std::vector<Chunk> chunks) {
    edit(chunks);
    return fileOf(chunks);
  };
}

std::function<std::vector<uint8_t>(std::vector<Chunk>)> bytesEdited(
    std::function<void(const std::vector<Chunk>&, std::vector<uint8_t>&)> edit) {
  return [edit](std::vector<Chunk> chunks) {
    std::vector<uint8_t> file = fileOf(chunks);
    edit(chunks, file);
    return file;
  };
}

std::function<void(std::vector<Chunk>&)> ihdrSize(uint32_t width, uint32_t height) {
  return [=](std::vector<Chunk>& c) {
    for (int i = 0; i < 4; ++i) {
      c[kIhdr].data[i] = static_cast<uint8_t>(width >> (24 - 8 * i));
      c[kIhdr].data[4 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
    }
  };
}

class PngStructure : public KitTest, public ::testing::WithParamInterface<PngCase> {};

TEST_P(PngStructure, OnlyAWellFormedFileLoads) {
  const PngCase& c = GetParam();
  const std::string file = writeFile("case.png", c.make(tinyImage()));
  const int handle = kit::loadImage(file.c_str(), 0);
  if (c.loads) {
    int width = 0, height = 0;
    ASSERT_TRUE(testkit::graphicInfo(handle, &width, &height, nullptr));
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 3);
  } else {
    EXPECT_EQ(handle, kit::kNoHandle);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PngStructure,
    ::testing::Values(
        PngCase{"Intact", fileOf, true},
        PngCase{"BytesAfterTheEnd", bytesEdited([](auto&, auto& f) { f.resize(f.size() + 50); }),
                true},
        PngCase{"SignatureChanged", bytesEdited([](auto&, auto& f) { f[1] = 'p'; }), false},
        PngCase{"IdatLengthPastTheEnd", bytesEdited([](const auto& c, auto& f) {
                  put32(f, chunkAt(c, kIdat), 0x60000000);
                }),
                false},
        PngCase{"TextLengthOneTooMany", bytesEdited([](const auto& c, auto& f) {
                  put32(f, chunkAt(c, kText), static_cast<uint32_t>(c[kText].data.size() + 1));
                }),
                false},
        PngCase{"CutInsideTheLastChunk",
                bytesEdited([](auto&, auto& f) { f.resize(f.size() - 2); }), false},
        PngCase{"IhdrCrcWrong",
                bytesEdited([](const auto& c, auto& f) { f[chunkAt(c, kText) - 1] ^= 1; }), false},
        PngCase{"TextCrcWrong",
                bytesEdited([](const auto& c, auto& f) { f[chunkAt(c, kIdat) - 1] ^= 1; }), false},
        PngCase{"IdatCrcWrong",
                bytesEdited([](const auto& c, auto& f) { f[chunkAt(c, kIend) - 1] ^= 1; }), false},
        PngCase{"IhdrNotFirst", chunksEdited([](auto& c) { std::swap(c[kIhdr], c[kText]); }),
                false},
        PngCase{"TwoIhdrs", chunksEdited([](auto& c) { c.insert(c.begin() + kIdat, c[kIhdr]); }),
                false},
        PngCase{"NoIhdr", chunksEdited([](auto& c) { c.erase(c.begin() + kIhdr); }), false},
        PngCase{"IhdrShort", chunksEdited([](auto& c) { c[kIhdr].data.pop_back(); }), false},
        PngCase{"ZeroWidth", chunksEdited(ihdrSize(0, 3)), false},
        PngCase{"SideOverSixteenThousand", chunksEdited(ihdrSize(20000, 3)), false},
        PngCase{"SixtyFourMillionPixels", chunksEdited(ihdrSize(8192, 8192)), false},
        PngCase{"DepthNotAllowed", chunksEdited([](auto& c) { c[kIhdr].data[8] = 3; }), false},
        PngCase{"NoIdat", chunksEdited([](auto& c) { c.erase(c.begin() + kIdat); }), false},
        PngCase{"IdatFarLargerThanTheImage",
                chunksEdited([](auto& c) { c[kIdat].data.resize(c[kIdat].data.size() + 4096, 0); }),
                false},
        PngCase{"NoIend", chunksEdited([](auto& c) { c.pop_back(); }), false},
        PngCase{"NothingButTheSignature", bytesEdited([](auto&, auto& f) { f.resize(8); }), false}),
    [](const ::testing::TestParamInfo<PngCase>& p) { return std::string(p.param.name); });

// --- files that once stalled or flooded the loaders -----------------------------

std::string seed(const std::string& name) {
  return std::string(TALVO_ASSET_DIR) + "/../tests/fuzz/seeds/" + name;
}

class StallingFiles : public KitTest {};

// Its IDAT chunk claims 1.6 GB and its deflate stream never ends: a decoder
// allowed to read past the file's end inflates for minutes.
TEST_F(StallingFiles, DamagedSpriteIsRefused) {
  const std::string damaged = seed("image/idat-past-end.png");
  ASSERT_TRUE(std::filesystem::exists(damaged)) << damaged;
  EXPECT_EQ(kit::loadImage(damaged.c_str(), 0), kit::kNoHandle);
}

long peakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A font whose ascent and descent are both negative: at the size asked for,
// every glyph renders into a box thousands of pixels wide and high, which
// once took gigabytes and seconds per font. Such glyphs are not drawn.
TEST_F(StallingFiles, FontWithHugeGlyphBoxesMakesItsFontWithoutThem) {
  const std::string font = seed("font/huge-glyph-boxes.ttf");
  ASSERT_EQ(kit::addPrivateFont(font.c_str()), 1);
  const long before = peakKilobytes();
  const int handle =
      kit::CreateFontToHandle(testkit::fontFamily(font.c_str()).c_str(), 40, 1, 1, -1, 2, 0, -1);
  EXPECT_LT(peakKilobytes() - before, 64 * 1024) << "glyph boxes were made";
  ASSERT_NE(handle, kit::kNoHandle);
  std::string file;
  ASSERT_TRUE(testkit::fontInfo(handle, &file, nullptr, nullptr));
  EXPECT_EQ(file, font) << "the face asked for, not the fallback";
  kittest::fillScreen(kittest::kWhite);
  const std::vector<uint32_t> blank = kittest::screenCopy();
  kit::drawText(10, 10, "TALVO", 0xFF0000, handle, 0, 0);
  EXPECT_EQ(kittest::screenCopy(), blank);
}

enum class Kind { Image, Sound, Font };

struct Oversized {
  const char* name;
  Kind kind;
  uint64_t size;
  bool zeros = false;  // nothing but zeros, no real file at the start
};

void PrintTo(const Oversized& c, std::ostream* os) {
  *os << c.name;
}

// A small file of the kind that loads.
std::vector<uint8_t> smallFile(Kind kind) {
  switch (kind) {
    case Kind::Image:
      return png::fromArgb(2, 2, std::vector<uint32_t>(4, 0xFF102030u));
    case Kind::Sound:
      return kittest::toneWav(100);
    case Kind::Font:
      break;
  }
  return kittest::readBytes(kittest::kDejaVuSans);
}

class StallingOversized : public KitTest, public ::testing::WithParamInterface<Oversized> {};

// A real file of its kind, then zeros up to the size, mostly sparse: the
// start decodes, so only the size can refuse it. A file of zeros alone was
// once read whole before it was refused.
TEST_P(StallingOversized, IsRefusedWithoutBeingRead) {
  const Oversized& c = GetParam();
  const std::string file = writeFile("big", c.zeros ? std::vector<uint8_t>{} : smallFile(c.kind));
  std::filesystem::resize_file(file, c.size);
  const long before = peakKilobytes();
  switch (c.kind) {
    case Kind::Image:
      EXPECT_EQ(kit::loadImage(file.c_str(), 0), kit::kNoHandle);
      break;
    case Kind::Sound:
      EXPECT_EQ(kit::loadSound(file.c_str(), 3, -1), kit::kNoHandle);
      break;
    case Kind::Font:
      EXPECT_EQ(kit::addPrivateFont(file.c_str()), 0);
      break;
  }
  EXPECT_LT(peakKilobytes() - before, 64 * 1024) << "the file was read into memory";
}

constexpr uint64_t kThreeGigabytes = uint64_t{3} << 30;
constexpr uint64_t kJustOver = kit::core::kMaxAssetBytes + 1;

INSTANTIATE_TEST_SUITE_P(
    Files, StallingOversized,
    ::testing::Values(Oversized{"ImageOfThreeGigabytes", Kind::Image, kThreeGigabytes},
                      Oversized{"SoundOfThreeGigabytes", Kind::Sound, kThreeGigabytes},
                      Oversized{"FontOfThreeGigabytes", Kind::Font, kThreeGigabytes},
                      Oversized{"SoundOfThreeGigabytesOfZeros", Kind::Sound, kThreeGigabytes, true},
                      Oversized{"ImageJustOverTheBound", Kind::Image, kJustOver},
                      Oversized{"SoundJustOverTheBound", Kind::Sound, kJustOver},
                      Oversized{"FontJustOverTheBound", Kind::Font, kJustOver}),
    [](const ::testing::TestParamInfo<Oversized>& p) { return std::string(p.param.name); });

// The same files within the bound still load: the bound alone refuses them.
TEST_F(StallingFiles, TheSameFilesWithinTheBoundLoad) {
  const std::string image = writeFile("ok.png", smallFile(Kind::Image));
  const std::string sound = writeFile("ok.wav", smallFile(Kind::Sound));
  const std::string font = writeFile("ok.ttf", smallFile(Kind::Font));
  std::filesystem::resize_file(image, std::filesystem::file_size(image) + 4096);
  EXPECT_NE(kit::loadImage(image.c_str(), 0), kit::kNoHandle);
  EXPECT_NE(kit::loadSound(sound.c_str(), 3, -1), kit::kNoHandle);
  EXPECT_EQ(kit::addPrivateFont(font.c_str()), 1);
}

}  // namespace

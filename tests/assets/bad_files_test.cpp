// The whole game in a copy of the asset tree with one file damaged or in an
// unusual encoding: the run still ends with 0 after the title and the start
// of a match, the file's entry holds -1 or a correctly decoded image or sound,
// the rest of the run is unchanged, and only a font failure shows a message.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/kit/kit_support.h"
#include "tests/support/json_fields.h"
#include "tests/support/run_helpers.h"

namespace {

namespace fs = std::filesystem;
using testkit::Call;
using testkit::Record;

const char* const kFontFailure =
    "\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xB3\xE3\x83\x88\xE8\xAA\xAD\xE8\xBE\xBC"
    "\xE5\xA4\xB1\xE6\x95\x97";  // "フォント読込失敗"

// The run: the title's words show from frame 30, W at 35 starts a match with
// track 35 % 5 = 0, and the match's first frame (36) calls round 1 and draws
// both fighters standing.
constexpr int kFrames = 100;
constexpr int kStartFrame = 35;
constexpr int kFirstMatchFrame = 36;
constexpr int kCheckFrame = 60;  // a match frame with nothing drawn over the fighters' bodies

// The files put at risk: each is used by that run.
enum class Asset { Sprite, Effect, Track, Font };

const char* pathOf(Asset asset) {
  switch (asset) {
    case Asset::Sprite:
      return "image/1PTachi.png";  // sprite entry 0
    case Asset::Effect:
      return "sound/se/round1.wav";  // effect slot 1
    case Asset::Track:
      return "sound/bgm/colored.mp3";  // music entry 0
    case Asset::Font:
      break;
  }
  return "font/FAMania/FAMania2.6.TTF";
}

enum class Damage {
  Missing,
  Empty,
  Truncated,     // the first half of the real file
  Noise,         // random bytes, as long as the real file
  Directory,     // an empty folder under the file's name
  StallingIdat,  // an IDAT claiming 1.6 GB over a deflate stream that never ends
  GreyPng,
  PalettePng,  // no transparency entry: every pixel opaque
  HugePng,     // far larger than the screen
  Mono8Wav,    // 8-bit unsigned mono at 22.05 kHz
  MonoMp3,     // MPEG-2 layer III mono at 22.05 kHz
};

enum class Outcome {
  NoHandle,   // the entry holds -1, nothing else changes, no message
  Decoded,    // the entry holds the file, decoded correctly
  FontBox,    // the font message, then the normal end; every text still asked for
  FontTaken,  // the file opens, so it registers: no message; every text still asked for
};

struct BadFile {
  const char* name;
  Asset file;
  Damage damage;
  Outcome outcome;
};

void PrintTo(const BadFile& c, std::ostream* os) {
  *os << c.name;
}

// --- making the files -----------------------------------------------------------

// What an image or sound written by the test must decode to.
struct Made {
  std::vector<uint8_t> bytes;
  int width = 0, height = 0;
  std::vector<std::pair<int, uint32_t>> pixels;  // index, 0xAARRGGBB
  double seconds = 0;
};

Made greyPng() {
  Made m;
  m.width = 48;
  m.height = 90;
  std::vector<uint8_t> rows;
  for (int y = 0; y < m.height; ++y) {
    for (int x = 0; x < m.width; ++x) rows.push_back(static_cast<uint8_t>(20 + 4 * x));
  }
  m.bytes = kittest::png::encode(m.width, m.height, 0, rows);
  for (int x : {0, 5, 47}) m.pixels.push_back({x, 0xFF000000u | (20u + 4u * x) * 0x010101u});
  return m;
}

Made palettePng() {
  Made m;
  m.width = 60;
  m.height = 100;
  const std::vector<uint8_t> palette = {200, 40, 10, 30, 160, 90, 10, 20, 240};
  std::vector<uint8_t> rows;
  for (int y = 0; y < m.height; ++y) {
    for (int x = 0; x < m.width; ++x) rows.push_back(static_cast<uint8_t>((x / 10) % 3));
  }
  m.bytes = kittest::png::encode(m.width, m.height, 3, rows, palette);
  m.pixels = {{0, 0xFFC8280Au}, {10, 0xFF1EA05Au}, {m.width * 50 + 25, 0xFF0A14F0u}};
  return m;
}

Made hugePng() {
  Made m;
  m.width = 2600;
  m.height = 1900;
  std::vector<uint8_t> rows(static_cast<size_t>(m.width) * m.height, 96);
  rows.back() = 7;
  m.bytes = kittest::png::encode(m.width, m.height, 0, rows);
  m.pixels = {{0, 0xFF606060u}, {m.width * m.height - 1, 0xFF070707u}};
  return m;
}

Made mono8Wav() {
  Made m;
  const int rate = 22050;
  m.seconds = 0.4;
  const int count = static_cast<int>(rate * m.seconds);
  std::vector<uint8_t> samples;
  for (int i = 0; i < count; ++i) samples.push_back((i / 25) % 2 == 0 ? 28 : 228);  // 441 Hz square
  auto put = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) m.bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto tag = [&](const char* t) { m.bytes.insert(m.bytes.end(), t, t + 4); };
  tag("RIFF");
  put(36 + static_cast<uint32_t>(count), 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(1, 2);  // PCM
  put(1, 2);  // mono
  put(rate, 4);
  put(rate, 4);  // bytes per second
  put(1, 2);     // block size
  put(8, 2);     // bits
  tag("data");
  put(static_cast<uint32_t>(count), 4);
  m.bytes.insert(m.bytes.end(), samples.begin(), samples.end());
  return m;
}

Made monoMp3() {
  Made m;
  m.bytes = kittest::readBytes(std::string(TALVO_ASSET_DIR) + "/../tests/data/mono_tone.mp3");
  m.seconds = 0.5;  // tests/data/make_data.sh
  return m;
}

Made made(Damage damage) {
  switch (damage) {
    case Damage::GreyPng:
      return greyPng();
    case Damage::PalettePng:
      return palettePng();
    case Damage::HugePng:
      return hugePng();
    case Damage::Mono8Wav:
      return mono8Wav();
    case Damage::MonoMp3:
      return monoMp3();
    default:
      return {};
  }
}

// Puts the damage in place of `file` in the tree at `root`.
void damageFile(const fs::path& root, Asset file, Damage damage) {
  const fs::path path = root / pathOf(file);
  const std::vector<uint8_t> real = kittest::readBytes(path.string());
  ASSERT_FALSE(real.empty()) << path;
  fs::remove(path);
  switch (damage) {
    case Damage::Missing:
      break;
    case Damage::Empty:
      kittest::writeBytes(path.string(), {});
      break;
    case Damage::Truncated:
      kittest::writeBytes(path.string(), {real.begin(), real.begin() + real.size() / 2});
      break;
    case Damage::Noise:
      kittest::writeBytes(path.string(), kittest::noiseBytes(real.size()));
      break;
    case Damage::Directory:
      fs::create_directory(path);
      break;
    case Damage::StallingIdat:
      fs::copy_file(std::string(TALVO_ASSET_DIR) + "/../tests/fuzz/seeds/image/idat-past-end.png",
                    path);
      break;
    default: {
      const Made m = made(damage);
      ASSERT_FALSE(m.bytes.empty());
      kittest::writeBytes(path.string(), m.bytes);
    }
  }
}

// --- the runs ------------------------------------------------------------------

runs::Script theScript() {
  return runs::script(kFrames, {{kStartFrame, {KeyW}}});
}

// The table entry a file lands in.
int32_t entryOf(Asset file) {
  switch (file) {
    case Asset::Sprite:
      return spriteTable[SpriteTachi];
    case Asset::Effect:
      return soundTable[1];
    case Asset::Track:
      return musicTable[0];
    case Asset::Font:
      break;
  }
  return fontLarge;
}

// Every sprite, effect and track handle.
std::vector<int32_t> allEntries() {
  std::vector<int32_t> out(std::begin(spriteTable), std::end(spriteTable));
  out.insert(out.end(), std::begin(soundTable), std::end(soundTable));
  out.insert(out.end(), std::begin(musicTable), std::end(musicTable));
  return out;
}

// The trace line rebuilt without the items of array `key` that `drop` names.
std::string withoutItems(const std::string& line, const std::string& key,
                         const std::function<bool(const std::string&)>& drop) {
  const std::string prefix = "\"" + key + "\":";
  std::string out = "{";
  for (const std::string& e : json::entries(line)) {
    if (out.size() > 1)
      out += ',';
    if (e.compare(0, prefix.size(), prefix) != 0) {
      out += e;
      continue;
    }
    std::string kept;
    for (const std::string& item : json::items(e.substr(prefix.size()))) {
      if (!drop(item))
        kept += (kept.empty() ? "" : ",") + item;
    }
    out += prefix + "[" + kept + "]";
  }
  return out + "}";
}

// What the trace of a run shows of a file's entry, taken out.
std::string withoutFile(const std::string& line, Asset file) {
  switch (file) {
    case Asset::Sprite:
      return withoutItems(line, "sprites",
                          [](const std::string& s) { return s.rfind("[0,", 0) == 0; });
    case Asset::Effect:
      return withoutItems(line, "sounds", [](const std::string& s) {
        return s == "\"" + sounds::roundCall(1) + "\"";
      });
    case Asset::Track:
      return withoutItems(line, "sounds", [](const std::string& s) {
        return s == "\"bgm0\"" || s == "\"stop:bgm0\"";
      });
    case Asset::Font:
      break;
  }
  return line;
}

class BadFileTest : public FreshRunTest, public ::testing::WithParamInterface<BadFile> {
 protected:
  // The globals as a new process has them: the title frames trace the round
  // and the fighters that an earlier run in this process left behind.
  void SetUp() override {
    FreshRunTest::SetUp();
    roundState = RoundState{};
    player1 = Fighter{};
    player2 = Fighter{};
  }

  // The run in the real tree, once per process.
  const std::vector<std::string>& referenceTrace() {
    static std::vector<std::string> lines;
    if (lines.empty()) {
      EXPECT_EQ(run(theScript()), 0);
      lines = traceLines;
      SetUp();
    }
    return lines;
  }

  // What the kit holds for the file's entry, seen while the game runs.
  struct Seen {
    bool image = false, sound = false;
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    int frames = 0, channels = 0, rate = 0, peak = 0;
    bool playedAtStart = false;  // the entry's sound is sounding right after its play
    uint32_t screenAtSprite = 0;
  };

  int runDamaged(const BadFile& c, Seen* seen) {
    runs::TempDir tree;
    EXPECT_FALSE(tree.path().empty());
    std::error_code error;
    fs::copy(fs::current_path(), tree.path(), fs::copy_options::recursive, error);
    EXPECT_FALSE(error) << error.message();
    damageFile(tree.path(), c.file, c.damage);
    runs::ScopedWorkingDir inTree(tree.path());
    EXPECT_TRUE(inTree.ok());
    return runHooked(theScript(), [&](int frame) {
      const int32_t handle = entryOf(c.file);
      if (frame == 0) {
        const uint32_t* pixels = nullptr;
        seen->image = testkit::graphicInfo(handle, &seen->width, &seen->height, &pixels);
        if (seen->image)
          seen->pixels.assign(pixels, pixels + static_cast<size_t>(seen->width) * seen->height);
        const int16_t* samples = nullptr;
        seen->sound =
            testkit::soundSamples(handle, &samples, &seen->frames, &seen->channels, &seen->rate);
        for (int i = 0; seen->sound && i < seen->frames * seen->channels; ++i)
          seen->peak = std::max(seen->peak, std::abs(int{samples[i]}));
      }
      if ((c.file == Asset::Track && frame == kStartFrame) ||
          (c.file == Asset::Effect && frame == kFirstMatchFrame)) {
        seen->playedAtStart = testkit::buffersPlaying(handle) == 1;
      }
      if (frame == kCheckFrame)
        seen->screenAtSprite = testkit::lastFlipped()[302 * kit::kScreenWidth + 177];
    });
  }
};

TEST_P(BadFileTest, GameRunsOnWithTheEntryEmptyOrRight) {
  const BadFile& c = GetParam();
  const std::vector<std::string> reference = referenceTrace();
  ASSERT_EQ(reference.size(), static_cast<size_t>(kFrames));

  Seen seen;
  const int result = runDamaged(c, &seen);
  EXPECT_EQ(result, 0);

  // The title ran, the match started, and every frame is the reference's
  // but for what the file's own entry would have drawn or played.
  ASSERT_EQ(traceLines.size(), static_cast<size_t>(kFrames)) << "every scripted frame runs";
  EXPECT_NE(json::field(traceLines[kStartFrame - 1], "texts"), "[]") << "the title shows";
  EXPECT_EQ(json::number(traceLines[kFirstMatchFrame], "scene"), SceneMatch);
  int framesUsingTheFile = 0;
  for (int k = 0; k < kFrames; ++k) {
    framesUsingTheFile += withoutFile(reference[k], c.file) != reference[k];
    const std::string expected =
        c.outcome == Outcome::NoHandle ? withoutFile(reference[k], c.file) : reference[k];
    ASSERT_EQ(traceLines[k], expected) << "frame " << k;
  }
  if (c.file != Asset::Font) {
    EXPECT_GT(framesUsingTheFile, 0) << "the run never uses the file, so this proves nothing";
  }

  const int32_t entry = entryOf(c.file);
  const std::vector<int32_t> entries = allEntries();
  const int missing = static_cast<int>(std::count(entries.begin(), entries.end(), -1));
  switch (c.outcome) {
    case Outcome::NoHandle:
      EXPECT_EQ(entry, -1);
      EXPECT_EQ(missing, 1) << "only the damaged file's entry is empty";
      EXPECT_TRUE(testkit::messageBoxes().empty());
      break;
    case Outcome::Decoded:
      EXPECT_NE(entry, -1);
      EXPECT_EQ(missing, 0);
      EXPECT_TRUE(testkit::messageBoxes().empty());
      break;
    case Outcome::FontBox:
    case Outcome::FontTaken: {
      const bool refused = c.outcome == Outcome::FontBox;
      const std::vector<Record> added = runs::allOf(Call::AddFont);
      ASSERT_EQ(added.size(), 1u);
      EXPECT_EQ(added[0].handle, refused ? 0 : 1);
      // A file that was never registered cannot be removed either, which
      // the end of the run reports in its own box.
      const std::vector<std::string> boxes =
          refused ? std::vector<std::string>{kFontFailure, "remove failure"}
                  : std::vector<std::string>{};
      EXPECT_EQ(testkit::messageBoxes(), boxes);
      EXPECT_EQ(runs::only(runs::recordsByFrame()[0], Call::MessageBox).size(), refused ? 1u : 0u)
          << "the font's box comes before the first frame";
      EXPECT_EQ(missing, 0);
      const std::vector<Record> fonts = runs::allOf(Call::CreateFont);
      ASSERT_EQ(fonts.size(), 2u) << "both fonts are still asked for";
      EXPECT_EQ(fonts[0].a, 20);
      EXPECT_EQ(fonts[1].a, 40);
      break;
    }
  }
  if (c.outcome != Outcome::Decoded)
    return;

  const Made m = made(c.damage);
  if (m.width > 0) {
    ASSERT_TRUE(seen.image);
    EXPECT_EQ(seen.width, m.width);
    EXPECT_EQ(seen.height, m.height);
    for (const auto& [index, argb] : m.pixels) {
      ASSERT_LT(static_cast<size_t>(index), seen.pixels.size());
      EXPECT_EQ(seen.pixels[index], argb) << "pixel " << index;
    }
    // Drawn subtractively at (175, 300): an opaque pixel shows its complement.
    const uint32_t source = seen.pixels[2 * static_cast<size_t>(m.width) + 2];
    EXPECT_EQ(seen.screenAtSprite, 0xFFFFFFu - (source & 0xFFFFFFu));
  } else {
    ASSERT_TRUE(seen.sound);
    EXPECT_EQ(seen.channels, 2);
    EXPECT_EQ(seen.rate, 44100);
    // A decoder may add up to a tenth of a second of its own silence.
    EXPECT_GE(seen.frames, static_cast<int>(44100 * (m.seconds - 0.01)));
    EXPECT_LE(seen.frames, static_cast<int>(44100 * (m.seconds + 0.1)));
    EXPECT_GT(seen.peak, 8000) << "the tone is heard";
    EXPECT_TRUE(seen.playedAtStart) << "the game's play starts it";
  }
}

// A missing image is proved in tests/game/assets_load_test.cpp.
INSTANTIATE_TEST_SUITE_P(
    BadFiles, BadFileTest,
    ::testing::Values(
        BadFile{"PngEmpty", Asset::Sprite, Damage::Empty, Outcome::NoHandle},
        BadFile{"PngTruncated", Asset::Sprite, Damage::Truncated, Outcome::NoHandle},
        BadFile{"PngNoise", Asset::Sprite, Damage::Noise, Outcome::NoHandle},
        BadFile{"PngDirectory", Asset::Sprite, Damage::Directory, Outcome::NoHandle},
        // Named so that it runs under a short timeout (tests/CMakeLists.txt).
        BadFile{"PngStallingIdat", Asset::Sprite, Damage::StallingIdat, Outcome::NoHandle},
        BadFile{"PngGrey", Asset::Sprite, Damage::GreyPng, Outcome::Decoded},
        BadFile{"PngPaletteNoAlpha", Asset::Sprite, Damage::PalettePng, Outcome::Decoded},
        BadFile{"PngLargerThanTheScreen", Asset::Sprite, Damage::HugePng, Outcome::Decoded},
        BadFile{"WavMissing", Asset::Effect, Damage::Missing, Outcome::NoHandle},
        BadFile{"WavEmpty", Asset::Effect, Damage::Empty, Outcome::NoHandle},
        BadFile{"WavTruncated", Asset::Effect, Damage::Truncated, Outcome::NoHandle},
        BadFile{"WavNoise", Asset::Effect, Damage::Noise, Outcome::NoHandle},
        BadFile{"WavDirectory", Asset::Effect, Damage::Directory, Outcome::NoHandle},
        BadFile{"WavMono8Bit", Asset::Effect, Damage::Mono8Wav, Outcome::Decoded},
        BadFile{"Mp3Missing", Asset::Track, Damage::Missing, Outcome::NoHandle},
        BadFile{"Mp3Empty", Asset::Track, Damage::Empty, Outcome::NoHandle},
        BadFile{"Mp3Truncated", Asset::Track, Damage::Truncated, Outcome::NoHandle},
        BadFile{"Mp3Noise", Asset::Track, Damage::Noise, Outcome::NoHandle},
        BadFile{"Mp3Directory", Asset::Track, Damage::Directory, Outcome::NoHandle},
        BadFile{"Mp3Mono", Asset::Track, Damage::MonoMp3, Outcome::Decoded},
        BadFile{"TtfMissing", Asset::Font, Damage::Missing, Outcome::FontBox},
        BadFile{"TtfEmpty", Asset::Font, Damage::Empty, Outcome::FontBox},
        BadFile{"TtfTruncated", Asset::Font, Damage::Truncated, Outcome::FontTaken},
        BadFile{"TtfNoise", Asset::Font, Damage::Noise, Outcome::FontBox},
        BadFile{"TtfDirectory", Asset::Font, Damage::Directory, Outcome::FontBox}),
    [](const ::testing::TestParamInfo<BadFile>& p) { return std::string(p.param.name); });

}  // namespace

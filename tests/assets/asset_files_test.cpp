// Checks of the shipped asset tree: every file the game loads is there under
// its exact name, decodes with the kit, and has the shape the drawing and the
// sound timing rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/testkit.h"

namespace {

// Each name is loaded twice, as image/1P<name>.png and image/2P<name>.png.
const char* const kSpriteNames[] = {
    "Tachi",    "Kamae",  "Punch0", "Punch1", "Kick0", "Kick1", "Shouryu0", "Shouryu1",
    "Shouryu2", "Taore0", "Taore1", "Taore2", "Idou0", "Idou1", "Fire0",    "Fire1"};

// Each is loaded as sound/se/<name>.wav.
const char* const kEffects[] = {"finalround", "round1", "round2",   "round3",   "round4",
                                "round5",     "round6", "round7",   "round8",   "bluewin",
                                "doubleKO",   "fight",  "fire",     "jaku_hit", "KO",
                                "kyou_hit",   "redwin", "shou_hit", "step",     "timeup"};

// Each is loaded as sound/bgm/<name>.mp3.
const char* const kTracks[] = {"colored", "2038_gamesize", "mints_clubmix_gamesize",
                               "harvel_yellow_curves_shortver", "supersoulsimulator_gamesize"};

// The drawing places these images by their top-left corner so that player 2
// mirrors player 1 about the cell centre: that fixes their widths.
int expectedWidth(const std::string& name) {
  // rfind with position 0 is a starts-with test: "Shouryu2" and "Fire0" give 110, while "Tachi" or
  // "Taore1" give 120.
  return name.rfind("Shouryu", 0) == 0 || name.rfind("Fire", 0) == 0 ? 110 : 120;
}

class AssetFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fresh kit state (clock at 0, no failure switches) before init, which must report 0 or
    // every load below would fail.
    testkit::reset();
    ASSERT_EQ(kit::init(), 0);
  }
  // Releases everything the test loaded, so the next test's handles start from an empty kit.
  void TearDown() override { kit::end(); }
};

TEST_F(AssetFiles, EverySpriteDecodesWithItsWidthAndAlpha) {
  for (const char* player : {"1P", "2P"}) {
    for (const char* name : kSpriteNames) {
      const std::string path = std::string("image/") + player + name + ".png";
      SCOPED_TRACE(path);
      const int handle = kit::loadImage(path.c_str(), 0);
      ASSERT_NE(handle, -1);
      int w = 0, h = 0;
      const uint32_t* pixels = nullptr;
      ASSERT_TRUE(testkit::graphicInfo(handle, &w, &h, &pixels));
      EXPECT_EQ(w, expectedWidth(name));
      EXPECT_GE(h, 100);
      EXPECT_LE(h, 232) << "taller than the space above the floor";
      int clear = 0, opaque = 0;
      // Only alpha exactly 0 or exactly 255 is counted; partly transparent edge pixels count as
      // neither.
      for (int i = 0; i < w * h; ++i) {
        const uint32_t a = pixels[i] >> 24;
        clear += a == 0;
        opaque += a == 255;
      }
      // More than a quarter of the box must be fully clear, e.g. over 3000 of a 120x100 image.
      EXPECT_GT(clear, w * h / 4) << "no transparent surround";
      EXPECT_GT(opaque, 200) << "no solid figure";
    }
  }
}

// Player 2 is player 1's fighter turned round: the same shape, mirrored.
TEST_F(AssetFiles, PlayerTwoIsPlayerOneMirrored) {
  for (const char* name : kSpriteNames) {
    SCOPED_TRACE(name);
    const int h1 = kit::loadImage((std::string("image/1P") + name + ".png").c_str(), 0);
    const int h2 = kit::loadImage((std::string("image/2P") + name + ".png").c_str(), 0);
    int w1 = 0, ht1 = 0, w2 = 0, ht2 = 0;
    const uint32_t *p1 = nullptr, *p2 = nullptr;
    ASSERT_TRUE(testkit::graphicInfo(h1, &w1, &ht1, &p1));
    ASSERT_TRUE(testkit::graphicInfo(h2, &w2, &ht2, &p2));
    ASSERT_EQ(w1, w2);
    ASSERT_EQ(ht1, ht2);
    int mismatches = 0;
    for (int y = 0; y < ht1; ++y) {
      for (int x = 0; x < w1; ++x) {
        // Only the alpha bytes are compared, so colours may differ; column x of player 1 pairs
        // with column w1-1-x of player 2, so at width 120 column 0 pairs with 119.
        mismatches += (p1[y * w1 + x] >> 24) != (p2[y * w1 + (w1 - 1 - x)] >> 24);
      }
    }
    EXPECT_EQ(mismatches, 0);
  }
}

TEST_F(AssetFiles, FontIsTheFAManiaFace) {
  // fontFamily reads the file itself, so this holds before the font is registered.
  EXPECT_EQ(testkit::fontFamily("font/FAMania/FAMania2.6.TTF"), "FAMania");
  ASSERT_GT(kit::addPrivateFont("font/FAMania/FAMania2.6.TTF"), 0);
  for (int size : {20, 40}) {
    // fontType 1 asks for an edge of size/20 pixels, 1 at size 20 and 2 at size 40. The height
    // check holds because the kit picks the point size whose ascent plus descent is exactly the
    // requested size whenever one exists.
    const int font = kit::CreateFontToHandle("FAMania", size, 1, 1, -1, size / 20, 0, -1);
    std::string file;
    int point = 0, height = 0;
    ASSERT_TRUE(testkit::fontInfo(font, &file, &point, &height));
    EXPECT_NE(file.find("FAMania2.6.TTF"), std::string::npos) << "fell back to another face";
    EXPECT_EQ(height, size);
  }
  // The single registration above leaves a count of 1, so this removal succeeds and empties it.
  EXPECT_NE(kit::removePrivateFont("font/FAMania/FAMania2.6.TTF"), 0);
}

struct Level {
  double peak = 0;
  double rms = 0;
  double seconds = 0;
  // Stays -1 when no sample crosses the threshold, and every field keeps its default when the
  // handle has no samples or no frames.
  double firstAudible = -1;  // seconds to the first sample above -40 dBFS
};

Level measure(int handle) {
  const int16_t* samples = nullptr;
  int frames = 0, channels = 0, rate = 0;
  Level level;
  if (!testkit::soundSamples(handle, &samples, &frames, &channels, &rate) || frames == 0) {
    return level;
  }
  // One hundredth of full scale, about 328 in sample units.
  const double threshold = 32768.0 * 0.01;  // -40 dBFS
  double sum = 0;
  // Walks every interleaved sample of every channel, so peak and sum cover all channels.
  for (int i = 0; i < frames * channels; ++i) {
    const double v = std::abs(static_cast<double>(samples[i]));
    level.peak = std::max(level.peak, v / 32768.0);
    sum += v * v;
    if (level.firstAudible < 0 && v > threshold) {
      // Dividing by channels turns a sample index into a frame index: in stereo at 44100 Hz,
      // sample 882 is frame 441, which is 0.01 s.
      level.firstAudible = static_cast<double>(i / channels) / rate;
    }
  }
  // Root mean square over all samples, scaled so that full scale is 1.0.
  level.rms = std::sqrt(sum / (static_cast<double>(frames) * channels)) / 32768.0;
  level.seconds = static_cast<double>(frames) / rate;
  return level;
}

// A sound must be heard in the frame it starts, so nothing silent up front.
TEST_F(AssetFiles, EveryEffectIsAudibleWithinTenMilliseconds) {
  for (const char* name : kEffects) {
    const std::string path = std::string("sound/se/") + name + ".wav";
    SCOPED_TRACE(path);
    const int handle = kit::loadSound(path.c_str(), 3, -1);
    ASSERT_NE(handle, -1);
    const Level level = measure(handle);
    EXPECT_GT(level.peak, 0.5) << "mastered too quietly";
    // Fails when firstAudible is still -1, that is when no sample is ever audible.
    EXPECT_GE(level.firstAudible, 0.0);
    EXPECT_LE(level.firstAudible, 0.010);
    EXPECT_LT(level.seconds, 3.0);
  }
}

TEST_F(AssetFiles, EveryTrackIsALoudMinuteOrMore) {
  for (const char* name : kTracks) {
    const std::string path = std::string("sound/bgm/") + name + ".mp3";
    SCOPED_TRACE(path);
    const int handle = kit::loadSound(path.c_str(), 3, -1);
    ASSERT_NE(handle, -1);
    const Level level = measure(handle);
    EXPECT_GE(level.seconds, 55.0);
    EXPECT_LE(level.seconds, 130.0);
    // An RMS of 0.1 of full scale is -20 dBFS.
    EXPECT_GT(level.rms, 0.1) << "played at -15.6 dB, it must be mastered loud";
  }
}

}  // namespace

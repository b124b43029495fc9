// Headroom of the shipped sounds at the game's own volumes: an announcer call,
// a kick's hit with the fire it earns, and the music must fit in the 16-bit
// mix together, however their peaks line up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/game.h"
#include "kit/kit.h"
#include "kit/testkit.h"

namespace {

const int kCallSlots[] = {
    SoundFinalRound, 1,          2,       3,           4,          5, 6, 7, 8, SoundBlueWin,
    SoundDoubleKO,   SoundFight, SoundKO, SoundRedWin, SoundTimeUp};

// Largest positive and negative sample of a sound as the mixer adds it:
// each sample times the handle's volume / 128, the fraction dropped.
struct Peaks {
  int64_t high = 0;
  int64_t low = 0;
};

std::vector<int64_t> scaledSamples(int handle, int* channels) {
  const int16_t* samples = nullptr;
  int frames = 0, rate = 0;
  std::vector<int64_t> out;
  if (!testkit::soundSamples(handle, &samples, &frames, channels, &rate))
    return out;
  const int64_t volume = testkit::mixerVolume(handle);
  out.resize(static_cast<size_t>(frames) * *channels);
  for (size_t i = 0; i < out.size(); ++i) out[i] = samples[i] * volume / 128;
  return out;
}

Peaks peaksOf(const std::vector<int64_t>& samples) {
  Peaks p;
  for (int64_t v : samples) {
    p.high = std::max(p.high, v);
    p.low = std::min(p.low, v);
  }
  return p;
}

// The kick and the fire start in the same frame, so they add sample for sample.
Peaks kickWithFire() {
  int kc = 0, fc = 0;
  const std::vector<int64_t> kick = scaledSamples(soundTable[SoundStrongHit], &kc);
  const std::vector<int64_t> fire = scaledSamples(soundTable[SoundFire], &fc);
  EXPECT_EQ(kc, 2);
  EXPECT_EQ(fc, 2);
  std::vector<int64_t> both(std::max(kick.size(), fire.size()), 0);
  for (size_t i = 0; i < kick.size(); ++i) both[i] += kick[i];
  for (size_t i = 0; i < fire.size(); ++i) both[i] += fire[i];
  return peaksOf(both);
}

class MixHeadroom : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit::reset();
    ASSERT_EQ(kit::init(), 0);
    loadAssets();
  }
  void TearDown() override { kit::end(); }
};

// A kick can land at any moment of a call (the winner of a knock-out goes on
// kicking), and the music is at any point of its loop, so the worst case is
// every peak of one sign on the same sample.
TEST_F(MixHeadroom, ACallAKickWithTheFireAndTheMusicNeverClip) {
  const Peaks hit = kickWithFire();
  Peaks music;
  int channels = 0;
  for (int32_t track : musicTable) {
    const Peaks p = peaksOf(scaledSamples(track, &channels));
    ASSERT_NE(p.high, 0) << "a track did not load";
    music.high = std::max(music.high, p.high);
    music.low = std::min(music.low, p.low);
  }
  for (int slot : kCallSlots) {
    SCOPED_TRACE("sound slot " + std::to_string(slot));
    const Peaks call = peaksOf(scaledSamples(soundTable[slot], &channels));
    ASSERT_NE(call.high, 0) << "the call did not load";
    EXPECT_LE(call.high + hit.high + music.high, 32767);
    EXPECT_GE(call.low + hit.low + music.low, -32768);
  }
}

}  // namespace

// Sounds: decoding, the volume scale, the three playback buffers, looping and
// stopping, and files that are not sounds. The mixer runs for real on SDL's
// dummy driver.
#include <chrono>
#include <thread>

#include "tests/kit/kit_support.h"

namespace {

using kittest::KitTest;

// Fixture whose helpers write sound bytes to a file in the test's folder through writeFile and
// load it, returning the handle or kit::kNoHandle; every load in this file passes the same 3 and
// -1.
class KitSound : public KitTest {
 protected:
  int load(const std::string& name, const std::vector<uint8_t>& bytes) {
    return kit::loadSound(writeFile(name, bytes).c_str(), 3, -1);
  }
  // Long enough that nothing ends while a test looks at it.
  int longSound() {
    // serial_ goes up by one on each call, so two long sounds in one test get different file names
    // and the second file never replaces the first.
    return load("long" + std::to_string(serial_++) + ".wav", kittest::toneWav(20000));
  }
};

TEST_F(KitSound, DecodesTheWholeFile) {
  std::vector<int16_t> samples;
  // Interleaved stereo at the mixer's own rate, so the decoded buffer must equal the input value
  // for value: frame i holds i*7 on the left and -i on the right, the largest being 4409*7 =
  // 30863, inside int16_t.
  for (int i = 0; i < 4410; ++i) {
    samples.push_back(static_cast<int16_t>(i * 7));
    samples.push_back(static_cast<int16_t>(-i));
  }
  const int h = load("known.wav", kittest::wav(44100, 2, samples));
  ASSERT_NE(h, kit::kNoHandle);
  const int16_t* data = nullptr;
  int frames = 0, channels = 0, rate = 0;
  ASSERT_TRUE(testkit::soundSamples(h, &data, &frames, &channels, &rate));
  EXPECT_EQ(rate, 44100);
  ASSERT_EQ(channels, 2);
  ASSERT_EQ(frames, 4410);
  for (int i = 0; i < frames * channels; ++i) ASSERT_EQ(data[i], samples[i]) << i;
}

TEST_F(KitSound, ConvertsToTheMixerFormat) {
  // Mono at half the rate comes out as stereo at the mixer's rate.
  const int h = load("mono.wav", kittest::wav(22050, 1, std::vector<int16_t>(22050, 1000)));
  const int16_t* data = nullptr;
  int frames = 0, channels = 0, rate = 0;
  ASSERT_TRUE(testkit::soundSamples(h, &data, &frames, &channels, &rate));
  EXPECT_EQ(channels, 2);
  EXPECT_EQ(rate, 44100);
  // 22050 frames at 22050 Hz is one second, which at 44100 Hz is 44100 frames; the 64-frame margin
  // leaves the exact count to the resampler.
  EXPECT_NEAR(frames, 44100, 64);
}

TEST_F(KitSound, DecodesMp3) {
  const int h = load("silent.mp3", kittest::silentMp3(40));
  ASSERT_NE(h, kit::kNoHandle);
  const int16_t* data = nullptr;
  int frames = 0, channels = 0, rate = 0;
  ASSERT_TRUE(testkit::soundSamples(h, &data, &frames, &channels, &rate));
  // 40 frames of 1152 samples, less the decoder's start-up delay.
  EXPECT_GT(frames, 30 * 1152);
  EXPECT_LE(frames, 40 * 1152);
  // Silence in must decode to silence out, with every sample exactly zero.
  for (int i = 0; i < frames * channels; ++i) ASSERT_EQ(data[i], 0) << i;
}

struct VolumeCase {
  int volume;
  int mixer;
};

TEST_F(KitSound, VolumeScale) {
  // 10*log10(v/255) dB as a linear mixer level out of 128.
  const int h = longSound();
  ASSERT_NE(h, kit::kNoHandle);
  EXPECT_EQ(testkit::mixerVolume(h), 128) << "full level until set";
  // Worked example: 64 gives 10*log10(64/255) = -6.0 dB, an amplitude of 10^(-6.0/20) = 0.50, so
  // 64 of 128; 12 gives -13.3 dB, 0.217, so 28. Above 255 the level stays at 128, and below 0 it
  // is 0.
  for (VolumeCase c : {VolumeCase{255, 128},
                       {64, 64},
                       {12, 28},
                       {7, 21},
                       {0, 0},
                       {128, 91},
                       {1, 8},
                       {300, 128},
                       {-5, 0}}) {
    kit::setSoundVolume(c.volume, h);
    EXPECT_EQ(testkit::mixerVolume(h), c.mixer) << "volume " << c.volume;
  }
}

TEST_F(KitSound, VolumeHoldsForLaterPlaysAndOnlyForItsHandle) {
  const int a = longSound();
  const int b = longSound();
  // Four plays of a, the fourth reusing a buffer, then a stop and a loop: the level set once
  // before them still holds, and b keeps the full 128.
  kit::setSoundVolume(64, a);
  for (int i = 0; i < 4; ++i) kit::playSound(a, kit::PlayOnce, 1);
  kit::stopSound(a);
  kit::playSound(a, kit::PlayLoop, 1);
  EXPECT_EQ(testkit::mixerVolume(a), 64);
  EXPECT_EQ(testkit::mixerVolume(b), 128);
}

TEST_F(KitSound, FourthPlayRestartsTheOldestBuffer) {
  const int h = longSound();
  ASSERT_NE(h, kit::kNoHandle);
  EXPECT_EQ(testkit::lastPlayedBuffer(h), -1);
  EXPECT_EQ(testkit::buffersPlaying(h), 0);
  // Three buffers per handle: plays one to three take buffers 0, 1 and 2, the fourth restarts
  // buffer 0 and the fifth buffer 1, so the playing count stays at 3.
  const int expectedBuffer[] = {0, 1, 2, 0, 1};
  const int expectedPlaying[] = {1, 2, 3, 3, 3};
  for (int play = 0; play < 5; ++play) {
    kit::playSound(h, kit::PlayOnce, 1);
    EXPECT_EQ(testkit::lastPlayedBuffer(h), expectedBuffer[play]) << "play " << play + 1;
    EXPECT_EQ(testkit::buffersPlaying(h), expectedPlaying[play]) << "play " << play + 1;
  }
  for (int b = 0; b < 3; ++b) EXPECT_TRUE(testkit::bufferPlaying(h, b));
  // Buffer indices outside 0..2 report as not playing rather than failing.
  EXPECT_FALSE(testkit::bufferPlaying(h, 3));
  EXPECT_FALSE(testkit::bufferPlaying(h, -1));
}

TEST_F(KitSound, HandlesHaveBuffersOfTheirOwn) {
  const int a = longSound();
  const int b = longSound();
  // All three of a's buffers are busy, yet b's play still starts, so a full handle does not take
  // from another, and stopping b leaves a's three running.
  for (int i = 0; i < 3; ++i) kit::playSound(a, kit::PlayOnce, 1);
  kit::playSound(b, kit::PlayOnce, 1);
  EXPECT_EQ(testkit::buffersPlaying(a), 3);
  EXPECT_EQ(testkit::buffersPlaying(b), 1);
  kit::stopSound(b);
  EXPECT_EQ(testkit::buffersPlaying(a), 3);
  EXPECT_EQ(testkit::buffersPlaying(b), 0);
}

TEST_F(KitSound, StopHaltsEveryBuffer) {
  const int h = longSound();
  // A looping play and once plays count alike towards the three buffers, and stopSound halts them
  // all.
  kit::playSound(h, kit::PlayLoop, 1);
  kit::playSound(h, kit::PlayOnce, 1);
  kit::playSound(h, kit::PlayOnce, 1);
  ASSERT_EQ(testkit::buffersPlaying(h), 3);
  kit::stopSound(h);
  EXPECT_EQ(testkit::buffersPlaying(h), 0);
  kit::stopSound(h);  // stopping a silent sound is harmless
  kit::playSound(h, kit::PlayOnce, 1);
  EXPECT_EQ(testkit::buffersPlaying(h), 1);
}

TEST_F(KitSound, LoopKeepsPlayingAfterAOnceCopyEnds) {
  // The same short sound twice: one looping, one once. When the once copy
  // has ended, the looping one must still sound.
  const auto shortSound = kittest::toneWav(30);
  const int looping = load("loop.wav", shortSound);
  const int once = load("once.wav", shortSound);
  kit::playSound(looping, kit::PlayLoop, 1);
  kit::playSound(once, kit::PlayOnce, 1);
  // Polls for up to 1000 * 10 ms = 10 s of real time for the once copy to finish.
  for (int i = 0; i < 1000 && testkit::buffersPlaying(once) > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(testkit::buffersPlaying(once), 0) << "the once copy never ended";
  EXPECT_EQ(testkit::buffersPlaying(looping), 1);
  kit::stopSound(looping);
  EXPECT_EQ(testkit::buffersPlaying(looping), 0);
}

TEST_F(KitSound, FilesThatAreNotSoundsGiveNoHandle) {
  const auto good = kittest::toneWav(200);
  const auto mp3 = kittest::silentMp3(40);
  ASSERT_NE(load("good.wav", good), kit::kNoHandle);
  ASSERT_NE(load("good.mp3", mp3), kit::kNoHandle);
  // A directory with a .wav name, so the loader must refuse it by what it is rather than by its
  // extension.
  std::filesystem::create_directory(path("folder.wav"));
  // The header-only case keeps the first 44 bytes, the size of a plain PCM WAV header, with no
  // sample data after them.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"missing", path("missing.wav")},
      {"empty", writeFile("empty.wav", {})},
      {"truncated", writeFile("cut.wav", {good.begin(), good.begin() + good.size() / 2})},
      {"header only", writeFile("head.wav", {good.begin(), good.begin() + 44})},
      {"truncated mp3", writeFile("cut.mp3", {mp3.begin(), mp3.begin() + mp3.size() / 2})},
      {"mp3 first frame only", writeFile("first.mp3", {mp3.begin(), mp3.begin() + 417})},
      {"random bytes", writeFile("noise.wav", kittest::noiseBytes(20000))},
      {"random mp3", writeFile("noise.mp3", kittest::noiseBytes(20000))},
      {"text", writeFile("text.wav", {'R', 'I', 'F', 'F', '!'})},
      {"directory", path("folder.wav")},
  };
  for (const auto& [what, file] : cases) {
    EXPECT_EQ(kit::loadSound(file.c_str(), 3, -1), kit::kNoHandle) << what;
  }
  // A null path also gives kNoHandle instead of being opened.
  EXPECT_EQ(kit::loadSound(nullptr, 3, -1), kit::kNoHandle);
}

TEST_F(KitSound, LoadsAreRecordedWithTheirResult) {
  const int h = load("rec.wav", kittest::toneWav(50));
  kit::loadSound(path("none.wav").c_str(), 3, -1);
  const auto& r = testkit::records();
  // Exactly two records: the failed load is recorded too, with kNoHandle as its handle, and r[0].a
  // carries the 3 passed to loadSound.
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].call, testkit::Call::LoadSound);
  EXPECT_EQ(r[0].handle, h);
  EXPECT_EQ(r[0].text, path("rec.wav"));
  EXPECT_EQ(r[0].a, 3);
  EXPECT_EQ(r[1].handle, kit::kNoHandle);
}

}  // namespace

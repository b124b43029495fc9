// libFuzzer target: the kit's sound loader on any bytes; whatever it accepts
// is read whole, given a volume, played in every way and stopped.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_kit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzkit::startKit(256);
  const int handle = kit::loadSound(fuzzkit::inputFile(data, size, ".wav").c_str(), 3, -1);
  const int16_t* samples = nullptr;
  int frames = 0, channels = 0, rate = 0;
  if (!testkit::soundSamples(handle, &samples, &frames, &channels, &rate))
    return 0;
  int64_t sum = 0;
  for (int64_t i = 0; i < int64_t{frames} * channels; ++i) sum += samples[i];
  kit::setSoundVolume(static_cast<int>(sum & 0xFF), handle);
  kit::playSound(handle, kit::PlayOnce, 1);
  kit::playSound(handle, kit::PlayLoop, 1);
  kit::playSound(handle, kit::PlayOnce, 1);
  kit::playSound(handle, kit::PlayOnce, 1);
  kit::stopSound(handle);
  return 0;
}

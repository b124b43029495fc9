// libFuzzer target: the kit's image loader on any bytes; whatever it accepts
// is read whole and drawn, plain and subtractive, inside and across the edges.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_kit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzkit::startKit(256);
  const int handle = kit::loadImage(fuzzkit::inputFile(data, size, ".png").c_str(), 0);
  int width = 0, height = 0;
  const uint32_t* pixels = nullptr;
  if (!testkit::graphicInfo(handle, &width, &height, &pixels))
    return 0;
  uint32_t sum = 0;
  for (size_t i = 0; i < static_cast<size_t>(width) * static_cast<size_t>(height); ++i)
    sum += pixels[i];
  kit::setBlendMode(kit::BlendSubtract, 255);
  kit::drawGraphic(175, 300, handle, 1);
  kit::drawGraphic(-width / 2, -height / 2, handle, 1);
  kit::setBlendMode(kit::BlendNone, 255);
  kit::drawGraphic(kit::kScreenWidth - width / 2, kit::kScreenHeight - height / 2, handle, 0);
  kit::drawGraphic(static_cast<int>(sum % 700) - 30, 10, handle, 1);
  return 0;
}

// libFuzzer target: the kit's font registration and font making on any
// bytes, as the game uses them: register the file, make both game fonts of
// its family, draw the texts the game draws, remove the registration. The
// kit starts afresh for every input: a font made from a bad file can hold
// tens of megabytes of glyphs.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/fuzz_kit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzkit::startKit(1);
  const std::string& path = fuzzkit::inputFile(data, size, ".ttf");
  // A file the kit refuses leaves only its fallback face, which is not under test.
  if (kit::addPrivateFont(path.c_str()) == 0)
    return 0;
  const std::string family = testkit::fontFamily(path.c_str());
  const int medium = kit::CreateFontToHandle(family.c_str(), 20, 1, 1, -1, 1, 0, -1);
  const int large = kit::CreateFontToHandle(family.c_str(), 40, 1, 1, -1, 2, 0, -1);
  kit::drawFormattedText(150, 150, 0xFFFFFF, large, "%s", "TALVO");
  kit::drawFormattedText(280, 10, 0xFF0000, large, "%d", 30);
  kit::drawFormattedText(230, 30, 0xFF8080, medium, "%d", 4);
  kit::drawText(-10, 460, "FINAL ROUND ~!\"#", 0x80FF80, large, 0, 0);
  kit::drawText(600, -5, "K.O.", 0xFFFFFF, medium, 0, 0);
  kit::removePrivateFont(path.c_str());
  return 0;
}

// Key presses latched between keyboard reads, by scancode, read out through
// the scancode -> DirectInput table.
#include "kit/keylatch.h"

#include <cstring>

#include "kit/keymap.h"

namespace kit::keylatch {
namespace {

bool gDown[SDL_NUM_SCANCODES];
bool gPressed[SDL_NUM_SCANCODES];   // went down since the last read
bool gReleased[SDL_NUM_SCANCODES];  // went up since the last read
bool gShown[SDL_NUM_SCANCODES];     // down in the last read

uint8_t codeOf(int scancode) {
  static uint8_t table[SDL_NUM_SCANCODES];
  static bool ready = false;
  if (!ready) {
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc)
      table[sc] = static_cast<uint8_t>(keymap::codeForScancode(sc));
    ready = true;
  }
  return table[scancode];
}

}  // namespace

void clear() {
  std::memset(gDown, 0, sizeof gDown);
  std::memset(gPressed, 0, sizeof gPressed);
  std::memset(gReleased, 0, sizeof gReleased);
  std::memset(gShown, 0, sizeof gShown);
}

void take(const SDL_Event& event) {
  if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP)
    return;
  const int sc = event.key.keysym.scancode;
  if (sc <= SDL_SCANCODE_UNKNOWN || sc >= SDL_NUM_SCANCODES)
    return;
  if (event.type == SDL_KEYUP) {
    gDown[sc] = false;
    gReleased[sc] = true;
    return;
  }
  gDown[sc] = true;
  // A held key's repeats are no new press.
  if (event.key.repeat == 0)
    gPressed[sc] = true;
}

void read(uint8_t keys[256]) {
  std::memset(keys, 0, 256);
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
    const uint8_t code = codeOf(sc);
    // Let go and pressed again since a read that showed it down: show the
    // release now and keep the press for the next read, or it makes no edge.
    const bool pressAgain = gShown[sc] && gReleased[sc] && gPressed[sc];
    const bool down = !pressAgain && (gDown[sc] || gPressed[sc]);
    if (code != 0 && down)
      keys[code] = 1;
    gShown[sc] = down;
    gPressed[sc] = pressAgain;
    gReleased[sc] = false;
  }
}

}  // namespace kit::keylatch

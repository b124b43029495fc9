// The small interface between the kit's common core and its two front ends:
// the real one (window, SDL events, wall clock) and the test one (no window,
// scripted keys, simulated clock). The core calls these; each front end
// defines them once.
#pragma once

#include <cstdint>

#include "kit/testkit.h"

namespace kit::frontend {

struct Settings {
  const char* title = "";
  bool runWhileInactive = false;
};

// Brings up SDL with what this front end needs (the core adds audio, images
// and fonts afterwards). False when it cannot.
bool open(const Settings& settings);
void close();
void setTitle(const char* title);

// Shows the 640x480 back buffer (0x00RRGGBB).
void present(const uint32_t* pixels);
// Handles pending window events; false once the window is closed.
bool pumpMessages();
void readKeys(uint8_t keys[256]);
int32_t millis();
void wait(int ms);
void showMessage(const char* text, const char* caption);

// Whether a private font registration may be removed (the test kit can refuse).
bool allowFontRemoval();
// Audio driver to force, or nullptr for the system's choice.
const char* forcedAudioDriver();

// One kit call worth recording; `text` lives only during the call.
struct Note {
  testkit::Call call;
  int handle = -1;
  int x = 0, y = 0;
  int a = 0, b = 0, c = 0;
  uint32_t colour = 0;
  const char* text = "";
  const char* caption = "";  // message boxes only
};
void record(const Note& note);
// Any other kit call (not a clock read) came in between.
void noteCall();

}  // namespace kit::frontend

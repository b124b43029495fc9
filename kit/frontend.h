// The small interface between the kit's common core and its two front ends:
// the real one (window, SDL events, wall clock) and the test one (no window,
// scripted keys, simulated clock). The core calls these; each front end
// defines them once.
#pragma once

#include <cstdint>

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

// The kit calls a front end may record, with what each one carries.
enum class Call {
  PlaySound,   // handle, a = play type, b = restart flag
  StopSound,   // handle
  SetVolume,   // handle, a = volume
  LoadSound,   // handle (result), text = path, a = buffer count
  LoadImage,   // handle (result), text = path
  CreateFont,  // handle (result), text = face, a = size, b = edge size
  AddFont,     // handle = result, text = path
  RemoveFont,  // handle = result, text = path
  Text,        // handle = font, text = text after formatting, x, y, colour
  Graphic,     // handle, x, y, a = blend mode
  Box,         // x, y, a = x2, b = y2, colour, c = fill
  MessageBox,  // text, caption
  Flip,
};

// Records a kit call with what it carries; a null text or caption stands for
// "", and both live only during the call. The test front end keeps the
// record; the real one drops it.
void recordCall(Call call, int handle = -1, const char* text = nullptr, int a = 0, int b = 0,
                int c = 0, int x = 0, int y = 0, uint32_t colour = 0,
                const char* caption = nullptr);
// Any other kit call (not a clock read) came in between.
void noteCall();

}  // namespace kit::frontend

// The platform kit: everything the game needs from the machine (screen, text,
// images, sound, keyboard, clock, window) behind plain calls on integer handles.
// The game includes only this header; only files in kit/ include SDL.
#pragma once

#include <cstdint>

namespace kit {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// Every handle is a positive integer; -1 is the failure value, and every
// operation given -1 (or any handle that names nothing) does nothing.
constexpr int kNoHandle = -1;

enum BlendMode : int { BlendNone = 0, BlendSubtract = 3 };
enum PlayType : int { PlayOnce = 1, PlayLoop = 3 };

// --- start and end ---------------------------------------------------------
void setLogFile(int on);
void setScreenMode(int width, int height, int colourBits, int refreshRate);
void setWindowTitle(const char* title);
int init();  // 0 ready, -1 failed
void end();  // closes the window and releases every handle
void setRunWhileInactive(int on);
void setDrawTargetBackBuffer();
int processMessages();  // -1 once the window is closed or quit was asked

// --- clock -----------------------------------------------------------------
// Milliseconds; wraps like a signed 32-bit counter, so take differences as
// (int32_t)((uint32_t)a - (uint32_t)b).
int32_t millis();
void waitMillis(int ms);

// --- keyboard --------------------------------------------------------------
// Fills 256 bytes indexed by DirectInput key code: 1 while down, else 0.
void readKeyboard(uint8_t keys[256]);

// --- drawing into the 640x480 back buffer -----------------------------------
// Fill 1: pixels x1 <= x < x2, y1 <= y < y2. Fill 0: the border pixels of it.
void drawBox(int x1, int y1, int x2, int y2, uint32_t colour, int fill);
void setBlendMode(int mode, int param);
// Top-left corner at (x, y), clipped; alpha 0 pixels change nothing.
void drawGraphic(int x, int y, int handle, int transparent);
void flip();  // shows the back buffer

// --- text --------------------------------------------------------------------
int CreateFontToHandle(const char* face, int size, int thickness, int fontType, int charSet,
                       int edgeSize, int italic, int reuseHandle);
void drawText(int x, int y, const char* text, uint32_t colour, int font, uint32_t edgeColour,
              int vertical);
void drawFormattedText(int x, int y, uint32_t colour, int font, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

// --- images and sounds -------------------------------------------------------
int loadImage(const char* path, int flags);
int loadSound(const char* path, int bufferCount, int shareHandle);
void setSoundVolume(int volume, int handle);  // 0..255, 10*log10(v/255) dB
void playSound(int handle, int playType, int restart);
void stopSound(int handle);

// --- stand-ins for the two system calls -----------------------------------
int addPrivateFont(const char* path);     // fonts added; 0 on failure
int removePrivateFont(const char* path);  // non-zero on success
void messageBox(const char* text, const char* caption);

// The back buffer, 0x00RRGGBB per pixel, row by row (for tests and tools).
const uint32_t* backBuffer();

}  // namespace kit

// The game's entry point; the kit's main() calls it and exits with its result.
int WinMain(void* instance, void* previousInstance, char* commandLine, int showMode);

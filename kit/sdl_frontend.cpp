// The real front end: a desktop-fullscreen SDL window showing the 640x480
// back buffer letterboxed, the keyboard from key events, the wall clock,
// message boxes, and the program's main().
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kit/frontend.h"
#include "kit/keylatch.h"
#include "kit/kit.h"
#include "kit/message_box.h"
#include "kit/screenfit.h"

namespace kit::frontend {
namespace {

SDL_Window* gWindow = nullptr;
SDL_Renderer* gRenderer = nullptr;
SDL_Texture* gTexture = nullptr;
bool gClosed = false;

// The whole of the first display, or a 640x480 window where SDL cannot say.
SDL_Rect screenBounds() {
  SDL_Rect r{0, 0, 0, 0};
  if (SDL_GetDisplayBounds(0, &r) != 0 || r.w <= 0 || r.h <= 0)
    r = SDL_Rect{SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kScreenWidth, kScreenHeight};
  return r;
}

// Drivers that show nothing: a game on one of them runs unseen, so it takes
// one only when the player names it in SDL_VIDEODRIVER.
bool isHeadless(const char* driver) {
  return SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0 ||
         SDL_strcasecmp(driver, "evdev") == 0;
}

// Brings up the video subsystem on a driver that shows a picture. On failure
// prints one line with SDL's reasons and returns false.
bool openVideo() {
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (asked != nullptr && asked[0] != '\0') {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
      return true;
    std::fprintf(stderr, "cannot start: video driver \"%s\" failed: %s\n", asked, SDL_GetError());
    return false;
  }
  std::string reasons;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const char* driver = SDL_GetVideoDriver(i);
    if (driver == nullptr || isHeadless(driver))
      continue;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    const bool up = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (up)
      return true;
    reasons += reasons.empty() ? "" : "; ";
    reasons += SDL_GetError();
  }
  const char* display = SDL_getenv("DISPLAY");
  const std::string where = display == nullptr || display[0] == '\0'
                                ? std::string("DISPLAY is not set")
                                : "DISPLAY=" + std::string(display) + " cannot be reached";
  std::fprintf(stderr, "cannot start: no display could be opened (%s): %s\n", where.c_str(),
               reasons.empty() ? "no video driver" : reasons.c_str());
  return false;
}

}  // namespace

bool open(const Settings& settings) {
  // Nothing may wait for focus: the game runs on when the window is left.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    std::fprintf(stderr, "cannot start: SDL failed: %s\n", SDL_GetError());
    return false;
  }
  if (!openVideo()) {
    SDL_Quit();
    return false;
  }
  // Made as large as the screen: with no window manager the fullscreen flag
  // leaves the X window at the size it was made.
  const SDL_Rect screen = screenBounds();
  gWindow = SDL_CreateWindow(settings.title, screen.x, screen.y, screen.w, screen.h,
                             SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (gWindow != nullptr) {
    gRenderer = SDL_CreateRenderer(gWindow, -1, SDL_RENDERER_PRESENTVSYNC);
    if (gRenderer == nullptr)
      gRenderer = SDL_CreateRenderer(gWindow, -1, SDL_RENDERER_SOFTWARE);
  }
  if (gRenderer != nullptr) {
    gTexture = SDL_CreateTexture(gRenderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 kScreenWidth, kScreenHeight);
  }
  if (gTexture == nullptr) {
    std::fprintf(stderr, "cannot start: cannot open the game window: %s\n", SDL_GetError());
    close();
    return false;
  }
  SDL_ShowCursor(SDL_DISABLE);
  gClosed = false;
  // Show a black screen at once rather than whatever the window held.
  SDL_SetRenderDrawColor(gRenderer, 0, 0, 0, 255);
  SDL_RenderClear(gRenderer);
  SDL_RenderPresent(gRenderer);
  return true;
}

void close() {
  if (gTexture != nullptr)
    SDL_DestroyTexture(gTexture);
  if (gRenderer != nullptr)
    SDL_DestroyRenderer(gRenderer);
  if (gWindow != nullptr)
    SDL_DestroyWindow(gWindow);
  gTexture = nullptr;
  gRenderer = nullptr;
  gWindow = nullptr;
  keylatch::clear();
  SDL_Quit();
}

void setTitle(const char* title) {
  if (gWindow != nullptr)
    SDL_SetWindowTitle(gWindow, title);
}

void present(const uint32_t* pixels) {
  if (gTexture == nullptr)
    return;
  void* target = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(gTexture, nullptr, &target, &pitch) == 0) {
    auto* out = static_cast<uint8_t*>(target);
    for (int y = 0; y < kScreenHeight; ++y) {
      std::memcpy(out + static_cast<ptrdiff_t>(y) * pitch, pixels + y * kScreenWidth,
                  sizeof(uint32_t) * kScreenWidth);
    }
    SDL_UnlockTexture(gTexture);
  }
  // Fitted to the size the window has now, which may not be the size asked
  // for and may change while the game runs.
  int width = 0;
  int height = 0;
  if (SDL_GetRendererOutputSize(gRenderer, &width, &height) != 0)
    width = height = 0;
  const SDL_Rect box = screenfit::pictureRect(width, height);
  SDL_SetRenderDrawColor(gRenderer, 0, 0, 0, 255);
  SDL_RenderClear(gRenderer);
  SDL_RenderCopy(gRenderer, gTexture, nullptr, &box);
  SDL_RenderPresent(gRenderer);
}

bool pumpMessages() {
  if (gWindow == nullptr)
    return false;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    keylatch::take(event);
    if (event.type == SDL_QUIT)
      gClosed = true;
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)
      gClosed = true;
  }
  return !gClosed;
}

// Key events are taken here and in pumpMessages, wherever the queue is
// drained: a press and release that both came since the last read still
// show once.
void readKeys(uint8_t keys[256]) {
  std::memset(keys, 0, 256);
  if (gWindow == nullptr)
    return;
  SDL_PumpEvents();  // the freshest keys; other events wait for pumpMessages
  SDL_Event events[32];
  int count = 0;
  while ((count = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_KEYDOWN, SDL_KEYUP)) > 0) {
    for (int i = 0; i < count; ++i) keylatch::take(events[i]);
  }
  keylatch::read(keys);
}

// Whole milliseconds of the high-resolution counter, rounded down: SDL_GetTicks
// sometimes steps 17 when only 16 ms have passed, which shortens a frame.
int32_t millis() {
  static const Uint64 frequency = SDL_GetPerformanceFrequency();
  const Uint64 ticksPerMs = frequency >= 1000 ? frequency / 1000 : 1;
  const Uint64 ms = SDL_GetPerformanceCounter() / ticksPerMs;
  return static_cast<int32_t>(static_cast<uint32_t>(ms));
}

void wait(int ms) {
  SDL_Delay(ms > 0 ? static_cast<Uint32>(ms) : 0);
}

void showMessage(const char* text, const char* caption) {
  // Shown over the game's window when there is one, so it is not hidden
  // behind the fullscreen window. SDL's own box is the last resort: under X11
  // it cannot draw text outside the locale's core fonts.
  if (!msgbox::show(text, caption, gWindow))
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, gWindow);
  // The keyboard goes back to the game once the box is closed.
  if (gWindow != nullptr) {
    SDL_RaiseWindow(gWindow);
    SDL_SetWindowInputFocus(gWindow);
  }
}

bool allowFontRemoval() {
  return true;
}
const char* forcedAudioDriver() {
  return nullptr;
}
void record(const Note& /*note*/) {}
void noteCall() {}

}  // namespace kit::frontend

int main(int /*argc*/, char** /*argv*/) {
  return WinMain(nullptr, nullptr, const_cast<char*>(""), 1);
}

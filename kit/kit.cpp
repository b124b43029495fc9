// Start and end of the kit, and the calls that go straight to the front end:
// messages, clock, keyboard, flip and the message box.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "kit/core.h"
#include "kit/frontend.h"
#include "kit/kit.h"

namespace kit {
namespace {

bool gInitialised = false;
std::string gTitle;
bool gRunWhileInactive = false;
std::string gFailureDetail;

struct ScreenMode {
  int width = kScreenWidth;
  int height = kScreenHeight;
  int colourBits = 32;
  int refreshRate = 60;
} gScreenMode;

}  // namespace

namespace core {

bool initialised() {
  return gInitialised;
}

void setFailureDetail(std::string detail) {
  gFailureDetail = std::move(detail);
}

}  // namespace core

void setLogFile(int /*on*/) {
  frontend::noteCall();
}

void setScreenMode(int width, int height, int colourBits, int refreshRate) {
  frontend::noteCall();
  // Kept for reference only: the back buffer is always 640x480 and the
  // window scales it to the desktop.
  gScreenMode = {width, height, colourBits, refreshRate};
}

void setWindowTitle(const char* title) {
  frontend::noteCall();
  gTitle = title != nullptr ? title : "";
  frontend::setTitle(gTitle.c_str());
}

void setRunWhileInactive(int on) {
  frontend::noteCall();
  gRunWhileInactive = on != 0;
}

int init() {
  frontend::noteCall();
  if (gInitialised)
    return 0;
  frontend::Settings settings;
  settings.title = gTitle.c_str();
  settings.runWhileInactive = gRunWhileInactive;
  if (!frontend::open(settings))
    return -1;
  const bool images = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
  if (!images)
    std::fprintf(stderr, "cannot start: the PNG decoder failed: %s\n", IMG_GetError());
  const bool fonts = images && TTF_Init() == 0;
  if (images && !fonts)
    std::fprintf(stderr, "cannot start: the font library failed: %s\n", TTF_GetError());
  const bool audio = fonts && core::openAudio();
  if (fonts && !audio)
    std::fprintf(stderr, "cannot start: no audio output, not even a silent one: %s\n",
                 SDL_GetError());
  if (!audio) {
    if (fonts)
      TTF_Quit();
    if (images)
      IMG_Quit();
    frontend::close();
    return -1;
  }
  std::memset(core::pixels(), 0, sizeof(uint32_t) * kScreenWidth * kScreenHeight);
  gInitialised = true;
  return 0;
}

void end() {
  frontend::noteCall();
  if (!gInitialised)
    return;
  core::closeAudio();
  core::releaseGraphics();
  core::releaseFonts();
  TTF_Quit();
  IMG_Quit();
  frontend::close();
  gInitialised = false;
}

int processMessages() {
  frontend::noteCall();
  return frontend::pumpMessages() ? 0 : -1;
}

int32_t millis() {
  return frontend::millis();
}

void waitMillis(int ms) {
  frontend::noteCall();
  frontend::wait(ms);
}

void readKeyboard(uint8_t keys[256]) {
  frontend::noteCall();
  if (keys == nullptr)
    return;
  frontend::readKeys(keys);
}

void flip() {
  frontend::recordCall(frontend::Call::Flip);
  frontend::present(core::pixels());
}

void messageBox(const char* text, const char* caption) {
  text = text != nullptr ? text : "";
  caption = caption != nullptr ? caption : "";
  frontend::recordCall(frontend::Call::MessageBox, kNoHandle, text, 0, 0, 0, 0, 0, 0, caption);
  // A box can go unseen (behind a window, on a machine with no one at it):
  // the terminal gets its text too, with what the kit knows of the cause.
  if (gFailureDetail.empty()) {
    std::fprintf(stderr, "%s\n", text);
  } else {
    std::fprintf(stderr, "%s: %s\n", text, gFailureDetail.c_str());
    gFailureDetail.clear();
  }
  std::fflush(stderr);
  frontend::showMessage(text, caption);
}

}  // namespace kit

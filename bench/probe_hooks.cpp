// talvo-probe: the real program with a log line for every keyboard read and
// every flip, for latency.sh. The game and kit sources are the shipped ones;
// the link wraps two SDL calls of the SDL front end and the kit's keyboard
// latch read (-Wl,--wrap), so only this executable logs. The log goes to the file named by
// TALVO_PROBE_LOG:
//   K <read us> <pacing end us> <frameMark> <DirectInput codes held>
//     at each keyboard read; the pacing end is the game's last clock reading
//     before it, the one that became frameMark
//   F <us> <scene> <round phase> <red state> <red state frames> <red cell>
//     <blue state> <blue state frames> <blue cell>   after each flip
// Times are CLOCK_MONOTONIC in microseconds, a clock a driver script can read.
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "game/game.h"

extern "C" {
void __real_SDL_RenderPresent(SDL_Renderer* renderer);
// kit::keylatch::read(uint8_t*), by its linker name.
void __real__ZN3kit8keylatch4readEPh(uint8_t* keys);
Uint64 __real_SDL_GetPerformanceCounter(void);
Uint64 __wrap_SDL_GetPerformanceCounter(void);
void __wrap_SDL_RenderPresent(SDL_Renderer* renderer);
void __wrap__ZN3kit8keylatch4readEPh(uint8_t* keys);
}

namespace {

bool gKeyboardRead = false;
long long gLastTicksCall = 0;

FILE* logFile() {
  static FILE* file = [] {
    const char* path = std::getenv("TALVO_PROBE_LOG");
    FILE* f = path != nullptr ? std::fopen(path, "w") : nullptr;
    if (f == nullptr) {
      std::fprintf(stderr, "talvo-probe: set TALVO_PROBE_LOG to a writable file\n");
      return f;
    }
    // A line at a time, so the log survives the program being killed.
    std::setvbuf(f, nullptr, _IOLBF, 1 << 12);
    return f;
  }();
  return file;
}

long long nowMicros() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000LL + ts.tv_nsec / 1000;
}

}  // namespace

Uint64 __wrap_SDL_GetPerformanceCounter(void) {
  const Uint64 ticks = __real_SDL_GetPerformanceCounter();
  gLastTicksCall = nowMicros();
  return ticks;
}

void __wrap__ZN3kit8keylatch4readEPh(uint8_t* keys) {
  __real__ZN3kit8keylatch4readEPh(keys);
  gKeyboardRead = true;
  if (FILE* log = logFile()) {
    std::fprintf(log, "K %lld %lld %d", nowMicros(), gLastTicksCall, static_cast<int>(frameMark));
    for (int code = 1; code < 256; ++code) {
      if (keys[code] != 0)
        std::fprintf(log, " %d", code);
    }
    std::fputc('\n', log);
  }
}

void __wrap_SDL_RenderPresent(SDL_Renderer* renderer) {
  __real_SDL_RenderPresent(renderer);
  // The black screen the window opens with comes before any keyboard read.
  FILE* log = logFile();
  if (!gKeyboardRead || log == nullptr)
    return;
  std::fprintf(log, "F %lld %d %d %d %d %d %d %d %d\n", nowMicros(), static_cast<int>(scene),
               roundState.phase, player1.state, player1.stateFrames, player1.cell, player2.state,
               player2.stateFrames, player2.cell);
}

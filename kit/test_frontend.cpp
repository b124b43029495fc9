// The test front end: no window, a scripted keyboard, a simulated clock and a
// record of every call the game makes. Audio goes through SDL's "dummy"
// driver, so sounds are decoded and mixed for real but heard nowhere.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <functional>
#include <map>
#include <utility>

#include "kit/core.h"
#include "kit/frontend.h"
#include "kit/kit.h"
#include "kit/testkit.h"

namespace {

// Everything the test front end knows lives here, and reset replaces it whole. The keys come from
// one of three places, in this order: the source if one is set, else the script if one is set,
// else the fixed keys held down.
struct State {
  std::vector<std::vector<int>> script;
  bool scriptSet = false;
  size_t nextFrame = 0;
  std::vector<int> keysDown;
  bool keysSet = false;
  testkit::KeySource source;
  // Filled by fetchFromSource and cleared by readKeys, so pumpMessages can look ahead at a frame
  // without using it up.
  std::vector<int> sourceKeys;  // the frame fetched from the source, not yet read
  bool sourceKeysReady = false;
  bool sourceEnded = false;

  bool failInit = false;
  bool failFontRemoval = false;

  // Moves only when the test or the game moves it: through wait, through millis' own creep, and
  // through the work added at a flip.
  uint32_t clock = 0;  // unsigned so that it wraps without overflow
  // When millis is read twice in a row with nothing in between, the next read moves the clock on
  // by 1 ms. A loop that only polls the clock therefore still gets out. For example, with the
  // clock at 5, reads give 5, 5, 6, 6, 7.
  int readsInRow = 0;  // reads of the current value since the last other call
  // Maps a zero-based flip number to the milliseconds added to the clock when that flip happens.
  std::map<int, int> workAtFlip;
  int flips = 0;

  bool recording = true;
  bool history = true;
  std::vector<testkit::Record> records;
  std::vector<testkit::Record> frameRecords;
  std::vector<std::string> messageBoxes;
  // Sized for the whole screen at the start, so lastFlipped never returns an empty buffer.
  std::vector<uint32_t> lastFlipped = std::vector<uint32_t>(kit::kScreenWidth * kit::kScreenHeight);
};

State& state() {
  static State s;
  return s;
}

std::function<void(int)> gOnFlip;

// Asks the source for the next frame unless one is waiting; false once it has
// run dry (it is not asked again).
bool fetchFromSource(State& s) {
  if (s.sourceKeysReady)
    return true;
  if (s.sourceEnded)
    return false;
  s.sourceKeys.clear();
  // When the source returns false, sourceEnded is set and the source is never called again.
  s.sourceKeysReady = s.source(&s.sourceKeys);
  s.sourceEnded = !s.sourceKeysReady;
  return s.sourceKeysReady;
}

}  // namespace

namespace kit::frontend {

bool open(const Settings& /*settings*/) {
  if (state().failInit)
    return false;
  return SDL_Init(0) == 0;
}

void close() {
  SDL_Quit();
}

void setTitle(const char* /*title*/) {}

void present(const uint32_t* pixels) {
  State& s = state();
  std::copy(pixels, pixels + kScreenWidth * kScreenHeight, s.lastFlipped.begin());
  // The number passed to the work table and to the onFlip callback is the flip's zero-based index,
  // taken before the count goes up.
  const int frame = s.flips++;
  auto work = s.workAtFlip.find(frame);
  if (work != s.workAtFlip.end())
    s.clock += static_cast<uint32_t>(work->second);
  // A flip counts as another call, so the count of reads in a row starts again.
  s.readsInRow = 0;
  if (gOnFlip)
    gOnFlip(frame);
}

bool pumpMessages() {
  State& s = state();
  // The game keeps running while the source still gives frames. With only fixed keys it runs
  // forever. Otherwise it runs while scripted frames remain, which means it stops at once when
  // nothing was set.
  if (s.source)
    return fetchFromSource(s);
  if (!s.scriptSet && s.keysSet)
    return true;
  return s.nextFrame < s.script.size();
}

void readKeys(uint8_t keys[256]) {
  State& s = state();
  std::fill(keys, keys + 256, uint8_t{0});
  // After this, frameRecords holds only the calls made since the previous key read, which is one
  // frame's calls.
  s.frameRecords.clear();
  const std::vector<int>* down = nullptr;
  if (s.source) {
    if (fetchFromSource(s)) {
      down = &s.sourceKeys;
      // Marks the frame as used, so the next pumpMessages or readKeys asks the source for a new
      // one.
      s.sourceKeysReady = false;
    }
  } else if (s.scriptSet) {
    if (s.nextFrame < s.script.size())
      down = &s.script[s.nextFrame++];
  } else if (s.keysSet) {
    down = &s.keysDown;
  }
  if (down == nullptr)
    return;
  for (int code : *down) {
    // Codes outside 0 to 255 are ignored rather than written past the array.
    if (code >= 0 && code < 256)
      keys[code] = 1;
  }
}

int32_t millis() {
  State& s = state();
  if (s.readsInRow >= 2) {
    ++s.clock;
    s.readsInRow = 0;
  }
  ++s.readsInRow;
  return static_cast<int32_t>(s.clock);
}

void wait(int ms) {
  if (ms > 0)
    state().clock += static_cast<uint32_t>(ms);
}

void showMessage(const char* text, const char* /*caption*/) {
  state().messageBoxes.emplace_back(text);
}

bool allowFontRemoval() {
  return !state().failFontRemoval;
}

const char* forcedAudioDriver() {
  return "dummy";
}

// Any recorded call is something other than a clock read, so it too restarts the run of reads.
void recordCall(Call call, int handle, const char* text, int a, int b, int c, int x, int y,
                uint32_t colour, const char* caption) {
  State& s = state();
  s.readsInRow = 0;
  if (!s.recording)
    return;
  // A null text or caption is stored as an empty string.
  text = text != nullptr ? text : "";
  caption = caption != nullptr ? caption : "";
  testkit::Record r{call, handle, x, y, a, b, c, colour, text, caption};
  // With history off, the call still goes into frameRecords but not into the full list.
  if (s.history)
    s.records.push_back(r);
  s.frameRecords.push_back(std::move(r));
}

void noteCall() {
  state().readsInRow = 0;
}

}  // namespace kit::frontend

namespace testkit {

void reset() {
  State& s = state();
  s = State{};
  kit::core::forgetPrivateFonts();
}

void addFrame(const std::vector<int>& codesDown) {
  state().script.push_back(codesDown);
  state().scriptSet = true;
}

void setScript(const std::vector<std::vector<int>>& frames) {
  State& s = state();
  s.script = frames;
  s.nextFrame = 0;
  s.scriptSet = true;
}

void setScriptSource(KeySource next) {
  State& s = state();
  s.source = std::move(next);
  s.sourceKeysReady = false;
  s.sourceEnded = false;
}

void setKeysDown(const std::vector<int>& codesDown) {
  state().keysDown = codesDown;
  state().keysSet = true;
}

void failInit(bool fail) {
  state().failInit = fail;
}
void failFontRemoval(bool fail) {
  state().failFontRemoval = fail;
}

int32_t now() {
  return static_cast<int32_t>(state().clock);
}

void addWorkAtFlip(int frame, int ms) {
  // Uses +=, so calling this twice for the same frame adds both amounts.
  state().workAtFlip[frame] += ms;
}

int flips() {
  return state().flips;
}

void onFlip(std::function<void(int frame)> callback) {
  gOnFlip = std::move(callback);
}

const std::vector<Record>& records() {
  return state().records;
}
void setRecording(bool on) {
  state().recording = on;
}
void setRecordHistory(bool keep) {
  state().history = keep;
}

const std::vector<Record>& frameRecords() {
  return state().frameRecords;
}
const std::vector<std::string>& messageBoxes() {
  return state().messageBoxes;
}

bool bufferPlaying(int handle, int buffer) {
  const kit::core::Sound* s = kit::core::sound(handle);
  if (s == nullptr || buffer < 0 || buffer >= s->buffers)
    return false;
  // Each buffer is its own mixer channel, counted from the sound's first channel.
  return Mix_Playing(s->firstChannel + buffer) != 0;
}

int buffersPlaying(int handle) {
  const kit::core::Sound* s = kit::core::sound(handle);
  if (s == nullptr)
    return 0;
  int playing = 0;
  for (int b = 0; b < s->buffers; ++b) playing += bufferPlaying(handle, b) ? 1 : 0;
  return playing;
}

int mixerVolume(int handle) {
  const kit::core::Sound* s = kit::core::sound(handle);
  // A volume of -1 asks SDL_mixer for the chunk's volume without changing it.
  return s != nullptr ? Mix_VolumeChunk(s->chunk, -1) : 0;
}

int lastPlayedBuffer(int handle) {
  const kit::core::Sound* s = kit::core::sound(handle);
  return s != nullptr ? s->lastBuffer : -1;
}

const uint32_t* lastFlipped() {
  return state().lastFlipped.data();
}

bool writePng(const uint32_t* pixels, const char* path) {
  if (pixels == nullptr || path == nullptr)
    return false;
  // Wraps the caller's pixels without copying them. RGB888 matches the 0x00RRGGBB layout of the
  // back buffer.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint32_t*>(pixels), kit::kScreenWidth, kit::kScreenHeight, 32,
      kit::kScreenWidth * static_cast<int>(sizeof(uint32_t)), SDL_PIXELFORMAT_RGB888);
  if (surface == nullptr)
    return false;
  const bool ok = IMG_SavePNG(surface, path) == 0;
  SDL_FreeSurface(surface);
  return ok;
}

bool graphicInfo(int handle, int* width, int* height, const uint32_t** pixels) {
  const kit::core::Graphic* g = kit::core::graphic(handle);
  if (g == nullptr)
    return false;
  if (width != nullptr)
    *width = g->width;
  if (height != nullptr)
    *height = g->height;
  if (pixels != nullptr)
    *pixels = g->pixels.data();
  return true;
}

bool soundSamples(int handle, const int16_t** samples, int* frames, int* channels, int* rate) {
  const kit::core::Sound* s = kit::core::sound(handle);
  int frequency = 0;
  Uint16 format = 0;
  int count = 0;
  // Mix_QuerySpec returns 0 when the audio device is not open, so the answer is false then too.
  if (s == nullptr || Mix_QuerySpec(&frequency, &format, &count) == 0)
    return false;
  if (format != AUDIO_S16SYS || count <= 0)
    return false;
  if (samples != nullptr)
    *samples = reinterpret_cast<const int16_t*>(s->chunk->abuf);
  if (frames != nullptr)
    *frames = static_cast<int>(s->chunk->alen / (sizeof(int16_t) * count));
  if (channels != nullptr)
    *channels = count;
  if (rate != nullptr)
    *rate = frequency;
  return true;
}

std::string fontFamily(const char* path) {
  std::string family;
  // Gives an empty string when the file cannot be loaded, when TTF cannot start, or when the font
  // has no family name.
  if (!kit::core::isLoadableFile(path) || TTF_Init() != 0)
    return family;
  if (TTF_Font* font = TTF_OpenFont(path, 16)) {
    if (const char* name = TTF_FontFaceFamilyName(font))
      family = name;
    TTF_CloseFont(font);
  }
  TTF_Quit();
  return family;
}

bool fontInfo(int font, std::string* file, int* pointSize, int* height) {
  const kit::core::FontInfo* info = kit::core::font(font);
  if (info == nullptr)
    return false;
  if (file != nullptr)
    *file = info->file;
  if (pointSize != nullptr)
    *pointSize = info->pointSize;
  if (height != nullptr)
    *height = info->lineHeight;
  return true;
}

}  // namespace testkit

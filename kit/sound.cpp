// Sounds on SDL_mixer: every sound is decoded whole at load and owns a few
// mixer channels (its playback buffers), used in turn, so one effect can
// overlap itself up to that many times.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kit/core.h"
#include "kit/frontend.h"
#include "kit/kit.h"

namespace kit {
namespace {

constexpr int kMaxBuffers = 8;
constexpr int kMaxChannels = 4096;

bool gAudioOpen = false;
int gChannelsUsed = 0;
std::vector<core::Sound> gSounds;

core::Sound* findSound(int handle) {
  const int index = core::handleIndex(core::Kind::Sound, handle);
  if (index < 0 || index >= static_cast<int>(gSounds.size()))
    return nullptr;
  return &gSounds[index];
}

bool tryOpenDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    return false;
  // A small buffer (about 12 ms) so a hit sounds right after its key press.
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 512) == 0)
    return true;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return false;
}

uint32_t be32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// An MP3 cut short still decodes, to the part that is left. Encoders write
// the stream's length into an "Xing"/"Info" tag in the first frame; a file
// shorter than that is refused like any other broken file.
bool mp3Complete(const std::vector<uint8_t>& bytes) {
  const size_t size = bytes.size();
  const unsigned char* data = bytes.data();
  size_t start = 0;
  if (size >= 10 && std::memcmp(data, "ID3", 3) == 0) {
    start = 10 + ((data[6] & 0x7F) << 21 | (data[7] & 0x7F) << 14 | (data[8] & 0x7F) << 7 |
                  (data[9] & 0x7F));
  }
  if (start + 4 > size)
    return true;
  const unsigned char* head = data + start;
  const size_t got = std::min<size_t>(256, size - start);
  if (head[0] != 0xFF || (head[1] & 0xE0) != 0xE0 || ((head[1] >> 1) & 3) != 1)
    return true;
  const bool mpeg1 = ((head[1] >> 3) & 3) == 3;
  const bool mono = ((head[3] >> 6) & 3) == 3;
  const size_t sideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  const size_t tag = 4 + ((head[1] & 1) == 0 ? 2 : 0) + sideInfo;
  if (tag + 16 > got ||
      (std::memcmp(head + tag, "Xing", 4) != 0 && std::memcmp(head + tag, "Info", 4) != 0)) {
    return true;
  }
  const uint32_t flags = be32(head + tag + 4);
  const size_t bytesAt = tag + 8 + ((flags & 1) != 0 ? 4 : 0);
  if ((flags & 2) == 0 || bytesAt + 4 > got)
    return true;
  return size >= be32(head + bytesAt);
}

int decodeSound(const char* path, int bufferCount) {
  if (!gAudioOpen || gSounds.size() >= static_cast<size_t>(core::kMaxPerKind)) {
    return kNoHandle;
  }
  const int buffers = std::clamp(bufferCount, 1, kMaxBuffers);
  if (gChannelsUsed + buffers > kMaxChannels)
    return kNoHandle;
  std::vector<uint8_t> bytes;
  if (!core::readAssetFile(path, &bytes) || !mp3Complete(bytes))
    return kNoHandle;
  // The reader is closed here: SDL_mixer leaks it on some undecodable data.
  SDL_RWops* file = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (file == nullptr)
    return kNoHandle;
  Mix_Chunk* chunk = Mix_LoadWAV_RW(file, 0);
  SDL_RWclose(file);
  if (chunk == nullptr)
    return kNoHandle;
  if (chunk->alen == 0) {
    Mix_FreeChunk(chunk);
    return kNoHandle;
  }
  const int first = gChannelsUsed;
  if (Mix_AllocateChannels(-1) < first + buffers &&
      Mix_AllocateChannels(first + buffers) < first + buffers) {
    Mix_FreeChunk(chunk);
    return kNoHandle;
  }
  gChannelsUsed += buffers;
  for (int ch = first; ch < first + buffers; ++ch) Mix_Volume(ch, MIX_MAX_VOLUME);
  Mix_VolumeChunk(chunk, MIX_MAX_VOLUME);
  core::Sound sound;
  sound.chunk = chunk;
  sound.firstChannel = first;
  sound.buffers = buffers;
  gSounds.push_back(sound);
  return core::makeHandle(core::Kind::Sound, static_cast<int>(gSounds.size()) - 1);
}

}  // namespace

namespace core {

bool openAudio() {
  if (const char* driver = frontend::forcedAudioDriver()) {
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
  }
  // A WAV whose data is cut short is refused rather than played in part.
  SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "verystrict");
  Mix_Init(MIX_INIT_MP3);
  bool open = tryOpenDevice();
  if (!open) {
    // No sound card (or none we may use): run silent rather than not at all.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    open = tryOpenDevice();
  }
  if (!open) {
    Mix_Quit();
    return false;
  }
  gAudioOpen = true;
  gChannelsUsed = 0;
  return true;
}

void closeAudio() {
  if (!gAudioOpen)
    return;
  Mix_HaltChannel(-1);
  for (Sound& s : gSounds) Mix_FreeChunk(s.chunk);
  gSounds.clear();
  gSounds.shrink_to_fit();
  gChannelsUsed = 0;
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  gAudioOpen = false;
}

const Sound* sound(int handle) {
  return findSound(handle);
}

}  // namespace core

int loadSound(const char* path, int bufferCount, int /*shareHandle*/) {
  const int handle = decodeSound(path, bufferCount);
  frontend::recordCall(frontend::Call::LoadSound, handle, path, bufferCount);
  return handle;
}

void setSoundVolume(int volume, int handle) {
  frontend::recordCall(frontend::Call::SetVolume, handle, nullptr, volume);

  core::Sound* s = findSound(handle);
  if (s == nullptr)
    return;
  // 10*log10(v/255) dB is an amplitude of sqrt(v/255) of full scale.
  const double v = std::clamp(volume, 0, 255) / 255.0;
  Mix_VolumeChunk(s->chunk, static_cast<int>(std::lround(MIX_MAX_VOLUME * std::sqrt(v))));
}

void playSound(int handle, int playType, int restart) {
  frontend::recordCall(frontend::Call::PlaySound, handle, nullptr, playType, restart);

  core::Sound* s = findSound(handle);
  if (s == nullptr)
    return;
  // Buffers in turn: the one taken next is the one started longest ago, and
  // it starts over from the beginning.
  const int buffer = s->next;
  const int channel = s->firstChannel + buffer;
  Mix_HaltChannel(channel);
  Mix_PlayChannel(channel, s->chunk, playType == PlayLoop ? -1 : 0);
  s->lastBuffer = buffer;
  s->next = (buffer + 1) % s->buffers;
}

void stopSound(int handle) {
  frontend::recordCall(frontend::Call::StopSound, handle);

  const core::Sound* s = findSound(handle);
  if (s == nullptr)
    return;
  for (int b = 0; b < s->buffers; ++b) Mix_HaltChannel(s->firstChannel + b);
}

}  // namespace kit

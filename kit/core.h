// Internals of the kit's common core shared between its files and with the
// test front end, which reports on handles for the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace kit::core {

// Handles carry their kind in the bits above the table index, so a graphic
// handle passed where a sound is expected names nothing.
enum class Kind : int { Graphic = 1, Sound = 2, Font = 3 };
constexpr int kKindShift = 16;
constexpr int kMaxPerKind = (1 << kKindShift) - 1;

inline int makeHandle(Kind kind, int index) {
  return (static_cast<int>(kind) << kKindShift) | (index + 1);
}
// The table index a handle names for `kind`, or -1.
inline int handleIndex(Kind kind, int handle) {
  if (handle <= 0 || (handle >> kKindShift) != static_cast<int>(kind))
    return -1;
  return (handle & kMaxPerKind) - 1;
}

struct Graphic {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, straight alpha
};

struct Sound {
  Mix_Chunk* chunk = nullptr;
  int firstChannel = 0;
  int buffers = 0;
  int next = 0;         // buffer the next play takes
  int lastBuffer = -1;  // buffer of the latest play
};

struct FontInfo {
  std::string file;
  int pointSize = 0;
  int lineHeight = 0;  // ascent + descent in pixels
  int edge = 0;
};

bool initialised();

// What the kit knows of the failure a message box is about to report (set by
// a failed font registration); the next message box writes it to stderr.
void setFailureDetail(std::string detail);

// The largest asset file any loader reads. The game's largest files are
// music tracks of about 1 MB; a file far beyond this is no asset of ours, and
// reading or decoding it whole would cost seconds and gigabytes.
constexpr uint64_t kMaxAssetBytes = uint64_t{64} << 20;

// A regular, non-empty file no larger than kMaxAssetBytes: directories, empty
// files and oversized files load as nothing, the last without being read.
bool isLoadableFile(const char* path);

// The whole of a loadable file, or false (and nothing) for any other.
bool readAssetFile(const char* path, std::vector<uint8_t>* bytes);

// A PNG whose every chunk lies inside the data with a matching CRC, with one
// IHDR first giving a size we accept, IDAT data no larger than that size
// needs, and an IEND.
bool pngWellFormed(const uint8_t* data, size_t size);

// The back buffer, writable.
uint32_t* pixels();

const Graphic* graphic(int handle);
const Sound* sound(int handle);
const FontInfo* font(int handle);

// Pieces of init() and end(), each in its own file.
bool openAudio();
void closeAudio();
void releaseGraphics();
void releaseFonts();
void forgetPrivateFonts();

}  // namespace kit::core

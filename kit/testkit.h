// Control and records of the test kit: the kit built with no window and no
// sound card, a scripted keyboard and a simulated clock. Tests, the replay
// tool and the benchmarks link it in place of the SDL front end.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kit/frontend.h"

namespace testkit {

// What kind of kit call a record is, and which of its fields it fills.
using Call = kit::frontend::Call;

// One recorded kit call.
struct Record {
  Call call;
  int handle = -1;
  int x = 0, y = 0;
  int a = 0, b = 0, c = 0;
  uint32_t colour = 0;
  std::string text;
  std::string caption;  // message boxes only
};

// Forget everything: script, records, clock (back to 0), failure switches.
// Call before each run of WinMain or before driving the game directly.
void reset();

// The keyboard script: one entry per frame, the DirectInput codes held down.
// Each keyboard read takes the next entry; once the script is used up, the
// next message processing reports the window closed (-1). An empty script
// closes the window at the first message processing.
void addFrame(const std::vector<int>& codesDown);
void setScript(const std::vector<std::vector<int>>& frames);
// The keyboard script as a stream (a replay read from a pipe): before each
// frame, at the message processing that precedes its keyboard read, `next`
// fills in that frame's codes and returns true, or returns false when there
// are no more frames, which closes the window as the end of a script does.
// Nothing of it is kept, so a run of any length costs the same memory.
using KeySource = std::function<bool(std::vector<int>* codesDown)>;
void setScriptSource(KeySource next);
// Keys for the next keyboard read when driving the game without a script.
void setKeysDown(const std::vector<int>& codesDown);

// Make init() report -1.
void failInit(bool fail);
// Make removePrivateFont() report failure.
void failFontRemoval(bool fail);

// The simulated clock. waitMillis() advances it; a value is returned by at
// most two reads in a row, and a third read in a row advances it by 1 ms, so a
// busy loop on the clock ends and a paced frame takes exactly 17 ms.
int32_t now();
// Extra work time charged at the flip of frame `frame` (0-based flips).
void addWorkAtFlip(int frame, int ms);
// Number of flips so far.
int flips();

// Called after every flip, before the flip returns (the frame number is the
// 0-based count of flips). Used by the replay tool to write its trace.
// An empty callback stops the calls.
void onFlip(std::function<void(int frame)> callback);

// Every recorded call since reset(), in call order.
const std::vector<Record>& records();
// Recording is on after reset(). Off, no call is recorded at all, so a long
// run (the benchmark) neither grows the record nor pays for it.
void setRecording(bool on);
// On after reset(). Off, records() stays empty but frameRecords() is still
// kept, so a long run that looks at one frame at a time (the replay tool)
// does not grow.
void setRecordHistory(bool keep);
// The records since the last keyboard read (the current frame's calls).
const std::vector<Record>& frameRecords();
// Texts shown by messageBox, in order.
const std::vector<std::string>& messageBoxes();

// Whether the given playback buffer (0..2) of a sound handle is sounding,
// and how many of them are. For tests of the three-buffer rotation.
bool bufferPlaying(int handle, int buffer);
int buffersPlaying(int handle);
// The linear mixer volume (0..128) a sound handle plays at.
int mixerVolume(int handle);

// Whether the back buffer pixel at (x, y) was written by the last flip's frame
// is not tracked; read pixels with kit::backBuffer() or the copy taken at the
// last flip:
const uint32_t* lastFlipped();
// Write a 640x480 image (0x00RRGGBB pixels) to a PNG file; true on success.
bool writePng(const uint32_t* pixels, const char* path);

// What the kit decoded, for the asset checks. False for a handle that names
// nothing. Pixels are 0xAARRGGBB, straight alpha, row by row.
bool graphicInfo(int handle, int* width, int* height, const uint32_t** pixels);
// Samples as the mixer holds them: signed 16-bit, interleaved, at `rate` Hz.
bool soundSamples(int handle, const int16_t** samples, int* frames, int* channels, int* rate);
// The family name of a font file the kit can open ("" when it cannot).
std::string fontFamily(const char* path);
// The file a font handle was made from, its point size and its character
// height (ascent + descent) in pixels. False for a handle that names nothing.
bool fontInfo(int font, std::string* file, int* pointSize, int* height);
// The buffer (0..2) the latest play of a sound handle started on; -1 before
// its first play or for a handle that names nothing.
int lastPlayedBuffer(int handle);

}  // namespace testkit

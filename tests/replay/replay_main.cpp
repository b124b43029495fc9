// talvo-replay: runs the real game on the test kit from a recorded keyboard
// (one line of held DirectInput key codes per frame on stdin) and prints a
// JSON trace line per frame, like a demo played back.
//
//   talvo-replay [--png FRAME=PATH]... [--work FRAME=MS]... < keys.txt
//
// A line is read when the game asks for its frame's keys, and that frame's
// trace line is written out before the next line is read, so the tool works
// in a pipe and its memory stays the same however long the run. A line holds
// key codes, whole numbers 0..255, separated by blanks; anything else on it
// (a sign, a fraction, a code over 255) is an error. The closing line is
// written only after a complete replay.
//
// Exit status: 0 after a complete replay, 1 when an input line is malformed,
// a write fails or a --png frame is never reached, 2 for a bad command line.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <SDL.h>

#include "kit/kit.h"
#include "kit/testkit.h"
#include "tests/replay/trace.h"

namespace {

struct PngRequest {
  int frame = 0;
  std::string path;
  bool written = false;
};

std::vector<PngRequest> pngRequests;
long inputLine = 0;          // lines read so far
char* lineBuffer = nullptr;  // getline's, reused for every line
size_t lineCapacity = 0;
bool failed = false;  // set on the first error; the replay then stops

void fail(const std::string& message) {
  std::fprintf(stderr, "talvo-replay: %s\n", message.c_str());
  failed = true;
}

// A whole number of decimal digits only, at most `max`.
bool parseCount(const char* text, size_t length, long max, long* value) {
  if (length == 0)
    return false;
  long v = 0;
  for (size_t i = 0; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9')
      return false;
    v = v * 10 + (text[i] - '0');
    if (v > max)
      return false;
  }
  *value = v;
  return true;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The key source of the test kit: parses the next input line.
bool readFrame(std::vector<int>* codesDown) {
  if (failed)
    return false;
  const ssize_t length = getline(&lineBuffer, &lineCapacity, stdin);
  const char* line = lineBuffer;
  if (length < 0) {
    if (std::ferror(stdin))
      fail("cannot read the input after line " + std::to_string(inputLine) + ": " +
           std::strerror(errno));
    return false;
  }
  ++inputLine;
  for (ssize_t i = 0; i < length;) {
    if (isBlank(line[i])) {
      ++i;
      continue;
    }
    ssize_t end = i;
    while (end < length && !isBlank(line[end])) ++end;
    long code = 0;
    if (!parseCount(line + i, static_cast<size_t>(end - i), 255, &code)) {
      const std::string token(line + i, static_cast<size_t>(std::min<ssize_t>(end - i, 40)));
      fail("line " + std::to_string(inputLine) + ": '" + token +
           "' is not a key code (a whole number 0..255)");
      return false;
    }
    codesDown->push_back(static_cast<int>(code));
    i = end;
  }
  return true;
}

// Writes a line to stdout and pushes it out at once (a reader in a pipe is
// waiting for it); false when the write fails.
bool writeLine(const std::string& text) {
  errno = 0;
  const bool ok = std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
                  std::fputc('\n', stdout) != EOF && std::fflush(stdout) == 0;
  if (!ok)
    fail(std::string("cannot write the trace: ") +
         (errno != 0 ? std::strerror(errno) : "write error"));
  return ok;
}

void onFlip(int frame) {
  if (failed || !writeLine(trace::frameLine(frame)))
    return;
  for (PngRequest& png : pngRequests) {
    if (png.frame != frame)
      continue;
    if (!testkit::writePng(testkit::lastFlipped(), png.path.c_str())) {
      fail("--png " + std::to_string(frame) + "=" + png.path +
           ": cannot write the picture: " + SDL_GetError());
      return;
    }
    png.written = true;
  }
}

int usage() {
  std::fprintf(stderr, "usage: talvo-replay [--png FRAME=PATH]... [--work FRAME=MS]... < keys\n");
  return 2;
}

int badOption(const char* option, const char* value, const char* want) {
  std::fprintf(stderr, "talvo-replay: %s '%s': want %s\n", option, value, want);
  return usage();
}

// FRAME=VALUE with FRAME a frame number (0 is the first) and VALUE not empty.
bool splitOption(const char* arg, int* frame, std::string* value) {
  const char* eq = std::strchr(arg, '=');
  long number = 0;
  if (eq == nullptr || !parseCount(arg, static_cast<size_t>(eq - arg), 2147483647L, &number))
    return false;
  *frame = static_cast<int>(number);
  *value = eq + 1;
  return !value->empty();
}

}  // namespace

int main(int argc, char** argv) {
  testkit::reset();
  for (int i = 1; i < argc; i += 2) {
    const char* option = argv[i];
    const bool png = std::strcmp(option, "--png") == 0;
    if (!png && std::strcmp(option, "--work") != 0) {
      std::fprintf(stderr, "talvo-replay: unknown option '%s'\n", option);
      return usage();
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "talvo-replay: %s needs a value\n", option);
      return usage();
    }
    const char* arg = argv[i + 1];
    int frame = 0;
    std::string value;
    if (png) {
      if (!splitOption(arg, &frame, &value))
        return badOption(option, arg, "FRAME=PATH, FRAME a frame number from 0");
      pngRequests.push_back({frame, value, false});
    } else {
      long ms = 0;
      if (!splitOption(arg, &frame, &value) ||
          !parseCount(value.data(), value.size(), 2147483647L, &ms))
        return badOption(option, arg, "FRAME=MS, both whole numbers from 0");
      testkit::addWorkAtFlip(frame, static_cast<int>(ms));
    }
  }

  // Only the current frame's calls are traced: keeping them all would grow
  // by kilobytes a frame.
  testkit::setRecordHistory(false);
  testkit::setScriptSource(readFrame);
  testkit::onFlip(onFlip);
  const int result = WinMain(nullptr, nullptr, const_cast<char*>(""), 1);
  testkit::onFlip(nullptr);
  std::free(lineBuffer);

  for (const PngRequest& png : pngRequests) {
    if (!failed && !png.written)
      fail("--png " + std::to_string(png.frame) + "=" + png.path +
           ": the replay ended before that frame (frames run: " + std::to_string(testkit::flips()) +
           ")");
  }
  if (failed || !writeLine(trace::exitLine(result)))
    return 1;
  if (std::fclose(stdout) != 0) {
    std::fprintf(stderr, "talvo-replay: cannot write the trace: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

// talvo-replay: runs the real game on the test kit from a recorded keyboard
// (one line of held DirectInput key codes per frame on stdin) and prints a
// JSON trace line per frame, like a demo played back.
//
//   talvo-replay [--png FRAME=PATH]... [--work FRAME=MS]... < keys.txt
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/testkit.h"
#include "tests/replay/trace.h"

namespace {

std::map<int, std::string> pngFrames;

void onFlip(int frame) {
  const std::string line = trace::frameLine(frame);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  const auto png = pngFrames.find(frame);
  if (png != pngFrames.end() && !testkit::writePng(testkit::lastFlipped(), png->second.c_str())) {
    std::fprintf(stderr, "talvo-replay: cannot write %s\n", png->second.c_str());
  }
}

bool splitOption(const char* arg, int* frame, std::string* value) {
  const char* eq = std::strchr(arg, '=');
  if (eq == nullptr)
    return false;
  *frame = std::atoi(arg);
  *value = eq + 1;
  return !value->empty();
}

int usage() {
  std::fprintf(stderr, "usage: talvo-replay [--png FRAME=PATH]... [--work FRAME=MS]... < keys\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  testkit::reset();
  for (int i = 1; i < argc; ++i) {
    int frame = 0;
    std::string value;
    if (i + 1 >= argc || !splitOption(argv[i + 1], &frame, &value))
      return usage();
    if (std::strcmp(argv[i], "--png") == 0) {
      pngFrames[frame] = value;
    } else if (std::strcmp(argv[i], "--work") == 0) {
      testkit::addWorkAtFlip(frame, std::atoi(value.c_str()));
    } else {
      return usage();
    }
    ++i;
  }

  std::vector<std::vector<int>> frames;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream codes(line);
    std::vector<int> down;
    int code = 0;
    while (codes >> code) {
      if (code >= 0 && code < 256)
        down.push_back(code);
    }
    frames.push_back(down);
  }
  testkit::setScript(frames);
  testkit::onFlip(onFlip);

  const int result = WinMain(nullptr, nullptr, const_cast<char*>(""), 1);
  const std::string last = trace::exitLine(result);
  std::printf("%s\n", last.c_str());
  return 0;
}

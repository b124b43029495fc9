// Shared pieces of the loader fuzz targets: the fuzz input as a file (the
// kit loads only from paths) and a test kit that is started again now and
// then, because every handle a load makes lives until the kit ends.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kit/kit.h"
#include "kit/testkit.h"

namespace fuzzkit {

// Starts the test kit before the first input and again every `every` inputs.
inline void startKit(int every) {
  static int inputs = 0;
  if (inputs++ % every != 0)
    return;
  kit::end();
  testkit::reset();
  if (kit::init() != 0) {
    std::fprintf(stderr, "fuzz: the test kit does not start\n");
    std::abort();
  }
}

// Writes the input to this process's own file with the given extension and
// returns its path; the file goes when the process ends.
inline const std::string& inputFile(const uint8_t* data, size_t size, const char* extension) {
  static const std::string path =
      "/tmp/talvo-fuzz-" + std::to_string(getpid()) + "-input" + extension;
  static const bool removedAtExit = std::atexit([] { std::remove(path.c_str()); }) == 0;
  (void)removedAtExit;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || std::fwrite(data, 1, size, file) != size) {
    std::fprintf(stderr, "fuzz: cannot write %s\n", path.c_str());
    std::abort();
  }
  std::fclose(file);
  return path;
}

}  // namespace fuzzkit

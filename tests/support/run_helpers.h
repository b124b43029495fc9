// Helpers for whole-program runs on the test kit: a run fixture that starts
// from a fresh process's keyboard, a hook at every flip, keyboard scripts,
// recorded calls cut into frames, a scoped change of working directory and a
// temporary directory.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/game.h"
#include "kit/kit.h"
#include "kit/testkit.h"
#include "tests/replay/trace.h"
#include "tests/support/game_fixture.h"

namespace runs {

using Script = std::vector<std::vector<int>>;

// `count` frames with no key down, then the keys of `pressed` at their frames.
inline Script script(int count, const std::map<int, std::vector<int>>& pressed = {}) {
  Script frames(static_cast<size_t>(count));
  for (const auto& [frame, keys] : pressed) frames.at(static_cast<size_t>(frame)) = keys;
  return frames;
}

// The recorded calls cut at every flip: entry k holds frame k's calls up to
// and including its flip; the last entry holds what came after the last flip.
inline std::vector<std::vector<testkit::Record>> recordsByFrame() {
  std::vector<std::vector<testkit::Record>> frames(1);
  for (const testkit::Record& r : testkit::records()) {
    frames.back().push_back(r);
    if (r.call == testkit::Call::Flip)
      frames.emplace_back();
  }
  return frames;
}

inline std::vector<testkit::Record> only(const std::vector<testkit::Record>& records,
                                         testkit::Call call) {
  std::vector<testkit::Record> out;
  for (const testkit::Record& r : records) {
    if (r.call == call)
      out.push_back(r);
  }
  return out;
}

inline std::vector<testkit::Record> allOf(testkit::Call call) {
  return only(testkit::records(), call);
}

inline const char* callName(testkit::Call call) {
  static const char* const names[] = {
      "PlaySound",  "StopSound", "SetVolume", "LoadSound", "LoadImage",  "CreateFont", "AddFont",
      "RemoveFont", "Text",      "Graphic",   "Box",       "MessageBox", "Flip"};
  const int i = static_cast<int>(call);
  return i >= 0 && i < 13 ? names[i] : "?";
}

// Calls that put something on the screen or in the speakers.
inline bool isOutput(testkit::Call call) {
  using testkit::Call;
  return call == Call::Box || call == Call::Text || call == Call::Graphic || call == Call::Flip ||
         call == Call::PlaySound || call == Call::StopSound;
}

// Changes the working directory for its lifetime (the game reads its assets
// relative to it).
class ScopedWorkingDir {
 public:
  explicit ScopedWorkingDir(const std::string& dir) {
    char buf[4096];
    if (getcwd(buf, sizeof buf) != nullptr)
      previous_ = buf;
    ok_ = chdir(dir.c_str()) == 0;
  }
  ~ScopedWorkingDir() {
    if (!previous_.empty() && chdir(previous_.c_str()) != 0)
      ADD_FAILURE() << "cannot return to " << previous_;
  }
  ScopedWorkingDir(const ScopedWorkingDir&) = delete;
  ScopedWorkingDir& operator=(const ScopedWorkingDir&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string previous_;
  bool ok_ = false;
};

// A fresh directory under /tmp, removed with everything in it at the end;
// path() is empty when it could not be made.
class TempDir {
 public:
  TempDir() {
    char name[] = "/tmp/talvo-test-XXXXXX";
    if (mkdtemp(name) != nullptr)
      path_ = name;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty())
      std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  bool ok() const { return !path_.empty(); }

 private:
  std::string path_;
};

}  // namespace runs

// A whole run of the program from WinMain on the test kit, in the asset
// folder, with real assets, as a fresh process starts it: both keyboard
// arrays all 0 (a run before this one may have ended with keys down).
class FreshRunTest : public ::testing::Test {
 protected:
  using FlipHook = std::function<void(int frame)>;

  void SetUp() override {
    testkit::reset();
    std::memset(keyState, 0, sizeof keyState);
    std::memset(prevKeyState, 0, sizeof prevKeyState);
    traceLines.clear();
  }

  // Runs WinMain with the given keyboard script, a trace line taken at every
  // flip; returns its result.
  int run(const runs::Script& frames) { return runHooked(frames, nullptr); }

  // Like run(), with `hook` called at every flip after the trace line is taken.
  int runHooked(const runs::Script& frames, const FlipHook& hook) {
    testkit::setScript(frames);
    return runWinMain([this, &hook](int frame) {
      traceLines.push_back(trace::frameLine(frame));
      if (hook)
        hook(frame);
    });
  }

  // Runs WinMain on whatever keyboard the test kit was given, with `onFlip`
  // called at every flip, before the frame is counted; returns its result.
  static int runWinMain(const FlipHook& onFlip) {
    testkit::onFlip(onFlip);
    const int result = WinMain(nullptr, nullptr, const_cast<char*>(""), 1);
    testkit::onFlip(nullptr);
    return result;
  }

  std::vector<std::string> traceLines;  // one per flipped frame
};

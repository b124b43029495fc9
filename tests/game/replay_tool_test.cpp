// talvo-replay as a program: keys in on standard input, one JSON line per
// frame and a closing line out, pictures of chosen frames, and the same
// output for the same input.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/testkit.h"
#include "tests/support/json_fields.h"
#include "tests/support/run_helpers.h"

namespace {

struct Output {
  int status = -1;
  std::vector<std::string> lines;
  std::string text;
};

// Runs the tool in the current directory (the asset tree) with `input` on
// its standard input.
Output replay(const runs::TempDir& dir, const std::string& input, const std::string& args = "") {
  const std::string inputFile = dir.file("keys.txt");
  std::ofstream(inputFile) << input;
  Output out;
  const std::string command = std::string(TALVO_REPLAY) + " " + args + " < '" + inputFile + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return out;
  char buf[65536];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.text.append(buf, n);
  const int status = pclose(pipe);
  out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream lines(out.text);
  for (std::string line; std::getline(lines, line);) out.lines.push_back(line);
  return out;
}

// One input line per frame: the key codes held in it.
std::string keysInput(const runs::Script& frames) {
  std::string text;
  for (const std::vector<int>& keys : frames) {
    for (size_t i = 0; i < keys.size(); ++i) text += (i > 0 ? " " : "") + std::to_string(keys[i]);
    text += "\n";
  }
  return text;
}

class ReplayToolTest : public FreshRunTest {
 protected:
  void SetUp() override {
    FreshRunTest::SetUp();
    ASSERT_TRUE(dir.ok());
  }
  runs::TempDir dir;
};

TEST_F(ReplayToolTest, EmptyInputGivesOnlyTheExitLine) {
  const Output out = replay(dir, "");
  EXPECT_EQ(out.status, 0);
  ASSERT_EQ(out.lines.size(), 1u) << out.text;
  EXPECT_EQ(json::field(out.lines[0], "exit"), "0");
  EXPECT_EQ(json::field(out.lines[0], "fontRemoved"), "true");
  EXPECT_EQ(json::field(out.lines[0], "messageBoxes"), "[]");
}

TEST_F(ReplayToolTest, MatchShowsFromTheFrameAfterTheStart) {
  const Output out = replay(dir, "17\n\n\n");
  EXPECT_EQ(out.status, 0);
  ASSERT_EQ(out.lines.size(), 4u) << out.text;
  for (int k = 0; k < 3; ++k) EXPECT_EQ(json::number(out.lines[k], "frame"), k);

  // Frame 0 is the title that starts the match and its music.
  EXPECT_EQ(json::field(out.lines[0], "scene"), "0") << out.lines[0];
  EXPECT_EQ(json::strings(json::field(out.lines[0], "sounds")), std::vector<std::string>{"bgm0"});
  EXPECT_EQ(json::field(out.lines[0], "sprites"), "[]");

  // Frame 1 is the match's first: the round is called.
  EXPECT_EQ(json::field(out.lines[1], "scene"), "1") << out.lines[1];
  EXPECT_EQ(json::strings(json::field(out.lines[1], "sounds")), std::vector<std::string>{"se1"});
  EXPECT_EQ(json::number(out.lines[1], "round.roundNumber"), 1);
  EXPECT_EQ(json::number(out.lines[1], "round.phaseFrames"), 0);
  EXPECT_EQ(json::field(out.lines[2], "scene"), "1");

  EXPECT_EQ(json::field(out.lines[3], "exit"), "0");
  EXPECT_EQ(json::field(out.lines[3], "fontRemoved"), "true");
}

// Reads a PNG's size from its header.
bool pngSize(const std::string& path, uint32_t* width, uint32_t* height) {
  std::ifstream file(path, std::ios::binary);
  unsigned char head[24] = {};
  if (!file.read(reinterpret_cast<char*>(head), sizeof head))
    return false;
  const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (!std::equal(signature, signature + 8, head) || std::string(head + 12, head + 16) != "IHDR")
    return false;
  auto be32 = [&](int at) {
    return uint32_t{head[at]} << 24 | uint32_t{head[at + 1]} << 16 | uint32_t{head[at + 2]} << 8 |
           uint32_t{head[at + 3]};
  };
  *width = be32(16);
  *height = be32(20);
  return true;
}

TEST_F(ReplayToolTest, PngOptionWritesTheFramesPictureAndLeavesTheTraceAlone) {
  const std::string input = keysInput(runs::script(3));
  const std::string png = dir.file("frame0.png");
  const Output plain = replay(dir, input);
  const Output withPng = replay(dir, input, "--png 0=" + png);
  EXPECT_EQ(withPng.status, 0);
  EXPECT_EQ(withPng.text, plain.text);
  uint32_t width = 0, height = 0;
  ASSERT_TRUE(pngSize(png, &width, &height)) << png << " is missing or not a PNG";
  EXPECT_EQ(width, 640u);
  EXPECT_EQ(height, 480u);
}

TEST_F(ReplayToolTest, PngHoldsThePictureOfItsFrame) {
  // Frame 40 shows the title's words; frame 20 does not.
  const std::string png = dir.file("frame40.png");
  replay(dir, keysInput(runs::script(42)), "--png 40=" + png);

  // The same frame run here, as the reference picture.
  std::vector<uint32_t> expected;
  runHooked(runs::script(42), [&](int frame) {
    if (frame == 40)
      expected.assign(testkit::lastFlipped(), testkit::lastFlipped() + 640 * 480);
  });
  ASSERT_EQ(expected.size(), 640u * 480u);

  testkit::reset();
  ASSERT_EQ(kit::init(), 0);
  const int handle = kit::loadImage(png.c_str(), 0);
  int width = 0, height = 0;
  const uint32_t* pixels = nullptr;
  const bool loaded = testkit::graphicInfo(handle, &width, &height, &pixels);
  std::vector<uint32_t> saved;
  if (loaded && width == 640 && height == 480) {
    for (int i = 0; i < 640 * 480; ++i) saved.push_back(pixels[i] & 0xFFFFFFu);
  }
  kit::end();
  ASSERT_TRUE(loaded) << png;
  ASSERT_EQ(saved.size(), expected.size());
  int differing = 0, dark = 0;
  for (size_t i = 0; i < saved.size(); ++i) {
    differing += saved[i] != expected[i] ? 1 : 0;
    dark += expected[i] != kWhite ? 1 : 0;
  }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(dark, 0) << "the title's outlines should show";
}

TEST_F(ReplayToolTest, SameInputGivesTheSameOutputByteForByte) {
  // A match with steps, punches, kicks and a special attempt by both players.
  runs::Script frames = runs::script(420, {{0, {KeyW}},
                                           {185, {KeyD}},
                                           {190, {KeyLeft}},
                                           {200, {KeyW}},
                                           {203, {KeyDown}},
                                           {260, {KeyS}},
                                           {300, {KeyUp, KeyDown}},
                                           {330, {KeyW, KeyS}},
                                           {360, {KeyA}},
                                           {361, {KeyA}},
                                           {380, {KeyRight}}});
  const std::string input = keysInput(frames);
  const Output first = replay(dir, input);
  const Output second = replay(dir, input);
  EXPECT_EQ(first.status, 0);
  ASSERT_EQ(first.lines.size(), 421u);
  EXPECT_TRUE(first.text == second.text) << "the two outputs differ";
}

}  // namespace

// talvo-replay as a program: keys in on standard input, one JSON line per
// frame and a closing line out, pictures of chosen frames, the same output
// for the same input, a frame answered as soon as its line is in, memory that
// does not grow with the run, and errors that stop it with a reason.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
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
  std::string errors;  // what it wrote to standard error
};

std::string fileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Runs the tool in the current directory (the asset tree) with `input` on
// its standard input; `stdoutTo` sends its output to a file instead.
Output replay(const runs::TempDir& dir, const std::string& input, const std::string& args = "",
              const std::string& stdoutTo = "") {
  const std::string inputFile = dir.file("keys.txt");
  const std::string errorFile = dir.file("stderr.txt");
  std::ofstream(inputFile) << input;
  Output out;
  std::string command =
      std::string(TALVO_REPLAY) + " " + args + " < '" + inputFile + "' 2> '" + errorFile + "'";
  if (!stdoutTo.empty())
    command += " > '" + stdoutTo + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return out;
  char buf[65536];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.text.append(buf, n);
  const int status = pclose(pipe);
  out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  out.errors = fileText(errorFile);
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
  EXPECT_EQ(json::strings(json::field(out.lines[1], "sounds")),
            std::vector<std::string>{sounds::roundCall(1)});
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

// Blanks around and between codes, empty lines and DOS line ends are fine.
TEST_F(ReplayToolTest, BlanksAndLineEndsAroundCodesAreAccepted) {
  const Output out = replay(dir, "  17\t31 \r\n\n\t\n200\r\n");
  EXPECT_EQ(out.status, 0) << out.errors;
  EXPECT_EQ(out.errors, "");
  ASSERT_EQ(out.lines.size(), 5u) << out.text;
  EXPECT_EQ(json::field(out.lines[1], "scene"), "1") << "W on the first line started a match";
  EXPECT_EQ(json::field(out.lines[4], "exit"), "0");
}

// A bad command line, a malformed input line and a write that fails each end
// the tool with a line on standard error saying what and where, and a status
// that is not 0. "{dir}" in args stands for the scratch folder.
struct ErrorCase {
  const char* name;
  std::string args;
  std::string input;
  const char* stdoutTo;  // "" for the pipe the test reads
  int status;
  std::vector<std::string> said;  // all of these appear on standard error
  size_t framesTraced;            // frame lines written before it stopped
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
  *os << c.name;
}

std::string withDir(std::string text, const runs::TempDir& dir) {
  const std::string mark = "{dir}";
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark))
    text.replace(at, mark.size(), dir.file(""));
  return text;
}

class ReplayToolErrorTest : public ReplayToolTest,
                            public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ReplayToolErrorTest, StopsWithAReasonAndAFailureStatus) {
  const ErrorCase& c = GetParam();
  const std::string args = withDir(c.args, dir);
  const Output out = replay(dir, c.input, args, c.stdoutTo);
  EXPECT_EQ(out.status, c.status) << args << "\n" << out.errors;
  for (const std::string& words : c.said)
    EXPECT_NE(out.errors.find(withDir(words, dir)), std::string::npos)
        << "stderr should say \"" << withDir(words, dir) << "\"; it said:\n"
        << out.errors;
  EXPECT_EQ(out.lines.size(), c.framesTraced) << out.text;
  for (const std::string& line : out.lines)
    EXPECT_EQ(json::field(line, "exit"), "") << "no closing line after an error";
}

const std::string kThreeFrames = "\n\n\n";
const std::string kUsage = "usage: talvo-replay";

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplayToolErrorTest,
    ::testing::Values(
        ErrorCase{"PngPathNotWritable",
                  "--png 1={dir}no-such-folder/x.png",
                  kThreeFrames,
                  "",
                  1,
                  {"--png 1={dir}no-such-folder/x.png", "cannot write"},
                  2},
        ErrorCase{"PngFrameNeverReached",
                  "--png 5={dir}x.png",
                  kThreeFrames,
                  "",
                  1,
                  {"--png 5={dir}x.png", "ended before that frame"},
                  3},
        ErrorCase{"TraceToAFullDevice",
                  "",
                  kThreeFrames,
                  "/dev/full",
                  1,
                  {"cannot write the trace", "No space left"},
                  0},
        ErrorCase{"PngFrameNotANumber",
                  "--png abc={dir}x.png",
                  kThreeFrames,
                  "",
                  2,
                  {"--png 'abc={dir}x.png'", kUsage},
                  0},
        ErrorCase{"PngFrameMissing",
                  "--png ={dir}x.png",
                  kThreeFrames,
                  "",
                  2,
                  {"--png '={dir}x.png'", kUsage},
                  0},
        ErrorCase{"PngFrameNegative",
                  "--png -1={dir}x.png",
                  kThreeFrames,
                  "",
                  2,
                  {"--png '-1={dir}x.png'", kUsage},
                  0},
        ErrorCase{"PngFrameTooLarge",
                  "--png 99999999999={dir}x.png",
                  kThreeFrames,
                  "",
                  2,
                  {"--png '99999999999={dir}x.png'", kUsage},
                  0},
        ErrorCase{"PngPathMissing", "--png 1=", kThreeFrames, "", 2, {"--png '1='", kUsage}, 0},
        ErrorCase{
            "WorkNotANumber", "--work 5=abc", kThreeFrames, "", 2, {"--work '5=abc'", kUsage}, 0},
        ErrorCase{"WorkNegative", "--work 5=-3", kThreeFrames, "", 2, {"--work '5=-3'", kUsage}, 0},
        ErrorCase{"UnknownOption", "abc=", kThreeFrames, "", 2, {"'abc='", kUsage}, 0},
        ErrorCase{"InputExponent", "", "\n1e9\n\n", "", 1, {"line 2: '1e9'"}, 1},
        ErrorCase{"InputCodeOver255", "", "17\n\n200 256\n\n", "", 1, {"line 3: '256'"}, 2},
        ErrorCase{"InputNegativeCode", "", "-1\n", "", 1, {"line 1: '-1'"}, 0},
        ErrorCase{"InputTrailingLetters", "", "\n17x\n", "", 1, {"line 2: '17x'"}, 1},
        ErrorCase{"InputHexCode", "", "\n\n\n0x11\n", "", 1, {"line 4: '0x11'"}, 3}),
    [](const ::testing::TestParamInfo<ErrorCase>& p) { return std::string(p.param.name); });

// The tool with its standard input and output on pipes, as a program that
// feeds it keys as a game is played.
class PipedReplay {
 public:
  PipedReplay() {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0)
      return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[0]);
      close(in[1]);
      close(out[0]);
      close(out[1]);
      execl(TALVO_REPLAY, TALVO_REPLAY, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    toTool_ = in[1];
    fromTool_ = out[0];
  }
  ~PipedReplay() {
    if (toTool_ >= 0)
      close(toTool_);
    if (fromTool_ >= 0)
      close(fromTool_);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  PipedReplay(const PipedReplay&) = delete;
  PipedReplay& operator=(const PipedReplay&) = delete;

  bool started() const { return pid_ > 0 && toTool_ >= 0; }

  bool send(const std::string& line) {
    const std::string text = line + "\n";
    return write(toTool_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }

  // The next output line; "" when none comes within a generous time.
  std::string nextLine() {
    for (;;) {
      const size_t end = pending_.find('\n');
      if (end != std::string::npos) {
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return line;
      }
      pollfd fd = {fromTool_, POLLIN, 0};
      if (poll(&fd, 1, 60 * 1000) <= 0)
        return "";
      char buf[4096];
      const ssize_t n = read(fromTool_, buf, sizeof buf);
      if (n <= 0)
        return "";
      pending_.append(buf, static_cast<size_t>(n));
    }
  }

  // Closes its input and waits for it; its exit status.
  int finish() {
    close(toTool_);
    toTool_ = -1;
    int status = 0;
    const pid_t pid = pid_;
    pid_ = -1;
    if (waitpid(pid, &status, 0) != pid)
      return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int toTool_ = -1;
  int fromTool_ = -1;
  std::string pending_;
};

TEST_F(ReplayToolTest, EachFrameIsAnsweredBeforeTheNextLineIsSent) {
  signal(SIGPIPE, SIG_IGN);  // a tool that died must fail the test, not end it
  PipedReplay tool;
  ASSERT_TRUE(tool.started());

  ASSERT_TRUE(tool.send("17"));
  const std::string first = tool.nextLine();
  ASSERT_NE(first, "") << "no trace line for the first frame while its line is in";
  EXPECT_EQ(json::number(first, "frame"), 0);
  EXPECT_EQ(json::strings(json::field(first, "sounds")), std::vector<std::string>{"bgm0"});

  ASSERT_TRUE(tool.send(""));
  const std::string second = tool.nextLine();
  ASSERT_NE(second, "") << "no trace line for the second frame";
  EXPECT_EQ(json::number(second, "frame"), 1);
  EXPECT_EQ(json::field(second, "scene"), "1");

  ASSERT_TRUE(tool.send("1"));  // Escape ends the game before a third frame
  const std::string last = tool.nextLine();
  EXPECT_EQ(json::field(last, "exit"), "0") << last;
  EXPECT_EQ(tool.finish(), 0);
}

// The peak resident memory of one run of the tool on `inputFile`, in KiB;
// -1 when it did not run to a clean end.
long peakKib(const std::string& inputFile) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(inputFile.c_str(), O_RDONLY);
    const int out = open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0)
      _exit(127);
    execl(TALVO_REPLAY, TALVO_REPLAY, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage = {};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return -1;
  return usage.ru_maxrss;
}

// Both players pressing keys at random, so that matches are played out.
std::string randomKeys(int frames) {
  const int codes[] = {KeyW, KeyA, KeyS, KeyD, KeyUp, KeyLeft, KeyRight, KeyDown};
  uint32_t seed = 12345;
  std::string text;
  for (int f = 0; f < frames; ++f) {
    std::string line;
    for (int code : codes) {
      seed = seed * 1103515245u + 12345u;
      if ((seed >> 16) % 4 == 0)
        line += (line.empty() ? "" : " ") + std::to_string(code);
    }
    text += line + "\n";
  }
  return text;
}

TEST_F(ReplayToolTest, MemoryDoesNotGrowWithTheLengthOfTheRun) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer holds freed memory back, so the peak grows by design";
#endif
  // Kept per frame, even 1 KiB a frame would add 10 MiB over the longer run.
  std::ofstream(dir.file("short.txt")) << randomKeys(1000);
  std::ofstream(dir.file("long.txt")) << randomKeys(11000);
  const long shortPeak = peakKib(dir.file("short.txt"));
  const long longPeak = peakKib(dir.file("long.txt"));
  ASSERT_GT(shortPeak, 0);
  ASSERT_GT(longPeak, 0);
  EXPECT_LT(longPeak - shortPeak, 4 * 1024)
      << "peak " << shortPeak << " KiB over 1000 frames, " << longPeak << " KiB over 11000";
}

}  // namespace

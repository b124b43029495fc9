// The test kit itself: the simulated clock, the keyboard script, the records
// and flips, start and end within one process, and handles that name nothing.
#include <climits>

#include "tests/kit/kit_support.h"

namespace {

using kittest::fillScreen;
using kittest::KitTest;
using kittest::kWhite;
using kittest::pixel;

// Difference of two clock readings taken as uint32_t, so it stays right across the wrap: later 3
// after earlier -2 gives 5, and later INT_MIN + 16 after earlier INT_MAX gives 17.
int32_t elapsed(int32_t later, int32_t earlier) {
  return static_cast<int32_t>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
}

// One frame's pacing as the game does it: wait 1 ms, spin on the clock until
// 17 ms have passed since the mark, then take a new mark.
int32_t pacedFrame(int32_t mark) {
  kit::waitMillis(1);
  // The spin ends only because kit::millis() moves on by itself when read over and over; with a
  // clock that only moved on waits, this loop would never finish.
  while (elapsed(kit::millis(), mark) < 17) {
  }
  return kit::millis();
}

// --- clock ----------------------------------------------------------------------

class KitClock : public KitTest {};

// The simulated clock: two reads in a row return the same value and the third moves it on by 1,
// any other kit call starts the count of reads again, and waitMillis adds exactly its argument, so
// 1 + 25 = 26.
TEST_F(KitClock, ClockStartsAtZeroAndMovesOnlyWhenAskedTo) {
  EXPECT_EQ(testkit::now(), 0);
  EXPECT_EQ(kit::millis(), 0);
  EXPECT_EQ(kit::millis(), 0);
  EXPECT_EQ(kit::millis(), 1) << "a third read in a row moves on";
  EXPECT_EQ(kit::millis(), 1);
  kit::drawBox(0, 0, 1, 1, 0, 1);  // any other call restarts the count
  EXPECT_EQ(kit::millis(), 1);
  EXPECT_EQ(kit::millis(), 1);
  kit::waitMillis(25);
  EXPECT_EQ(kit::millis(), 26);
  EXPECT_EQ(testkit::now(), 26);
}

TEST_F(KitClock, PacedFrameTakesSeventeenMilliseconds) {
  // Each frame is the 1 ms wait, then reads creeping up until exactly 17 ms past the mark, so ten
  // frames span 10 * 17 = 170 ms with no overshoot.
  int32_t mark = kit::millis();
  const int32_t start = mark;
  for (int frame = 0; frame < 10; ++frame) {
    kit::drawBox(0, 0, 640, 480, kWhite, 1);
    kit::flip();
    const int32_t next = pacedFrame(mark);
    EXPECT_EQ(elapsed(next, mark), 17) << "frame " << frame;
    mark = next;
  }
  EXPECT_EQ(elapsed(mark, start), 170);
}

TEST_F(KitClock, WorkAtAFlipMakesThatFrameLate) {
  // Adds 40 ms of work at the flip of frame 1, the second counting from 0. At that flip the 40 ms
  // plus the 1 ms wait already reach 41 >= 17, so the spin exits at once; frames 0 and 2 run the
  // usual 17.
  testkit::addWorkAtFlip(1, 40);
  int32_t mark = kit::millis();
  std::vector<int32_t> lengths;
  for (int frame = 0; frame < 3; ++frame) {
    kit::flip();
    const int32_t next = pacedFrame(mark);
    lengths.push_back(elapsed(next, mark));
    mark = next;
  }
  // The late frame ends right after its 1 ms wait; the next is whole again.
  EXPECT_EQ(lengths, (std::vector<int32_t>{17, 41, 17}));
  EXPECT_EQ(testkit::flips(), 3);
}

TEST_F(KitClock, ClockDifferencesSurviveTheWrap) {
  // Two waits of INT_MAX add 2^32 - 2 ms, which reads as -2 in int32_t; five more cross the
  // unsigned wrap to 3.
  kit::waitMillis(INT_MAX);
  kit::waitMillis(INT_MAX);
  const int32_t before = kit::millis();  // just below the unsigned wrap
  ASSERT_EQ(before, -2);
  kit::waitMillis(5);
  const int32_t after = kit::millis();
  EXPECT_EQ(after, 3);
  EXPECT_EQ(elapsed(after, before), 5);

  // 3 + (INT_MAX - 3) = INT_MAX, the last value before the signed wrap; the paced frame after it
  // ends at a negative reading, yet elapsed still gives 17.
  kit::waitMillis(INT_MAX - 3);
  const int32_t top = kit::millis();  // signed overflow next
  ASSERT_EQ(top, INT_MAX);
  const int32_t next = pacedFrame(top);
  EXPECT_LT(next, 0);
  EXPECT_EQ(elapsed(next, top), 17);
}

// --- keyboard script -----------------------------------------------------------------

TEST(KitScript, EachReadTakesTheNextFrameAndTheEndClosesTheWindow) {
  testkit::reset();
  // Three scripted frames, the third with no keys down; each kit::processMessages() moves to the
  // next one and returns 0, and the call after the last returns -1.
  testkit::setScript({{17}, {31, 200}, {}});
  ASSERT_EQ(kit::init(), 0);
  uint8_t keys[256];
  const std::vector<std::vector<int>> want = {{17}, {31, 200}, {}};
  for (const auto& down : want) {
    ASSERT_EQ(kit::processMessages(), 0);
    kit::readKeyboard(keys);
    for (int code = 0; code < 256; ++code) {
      const bool isDown = std::find(down.begin(), down.end(), code) != down.end();
      ASSERT_EQ(keys[code], isDown ? 1 : 0) << code;
    }
  }
  EXPECT_EQ(kit::processMessages(), -1);
  EXPECT_EQ(kit::processMessages(), -1) << "stays closed";
  // Once the script has run out, the window stays closed and kit::readKeyboard() reports every key
  // up.
  kit::readKeyboard(keys);
  EXPECT_EQ(std::count(keys, keys + 256, 1), 0) << "no keys after the script";
  kit::end();
}

TEST(KitScript, AddedFramesRunLikeAScript) {
  testkit::reset();
  // addFrame appends frames as a script would; the keys of frame {1} do not carry into frame {17,
  // 30}, so keys[1] reads 0 in the second frame.
  testkit::addFrame({1});
  testkit::addFrame({17, 30});
  ASSERT_EQ(kit::init(), 0);
  uint8_t keys[256];
  EXPECT_EQ(kit::processMessages(), 0);
  kit::readKeyboard(keys);
  EXPECT_EQ(keys[1], 1);
  EXPECT_EQ(kit::processMessages(), 0);
  kit::readKeyboard(keys);
  EXPECT_EQ(keys[1], 0);
  EXPECT_EQ(keys[30], 1);
  EXPECT_EQ(kit::processMessages(), -1);
  kit::end();
}

TEST(KitScript, EmptyScriptClosesAtTheFirstMessages) {
  testkit::reset();
  // Both with no script set after reset and with an explicitly empty one, the first
  // processMessages already reports the window closed.
  ASSERT_EQ(kit::init(), 0);
  EXPECT_EQ(kit::processMessages(), -1);
  kit::end();
  testkit::reset();
  testkit::setScript({});
  ASSERT_EQ(kit::init(), 0);
  EXPECT_EQ(kit::processMessages(), -1);
  kit::end();
}

// A replay from a pipe: each frame's keys are asked for only when the window
// is about to run that frame, never ahead, and the end of the source closes it.
TEST(KitScript, SourceIsAskedForEachFrameWhenItIsDue) {
  const std::vector<std::vector<int>> frames = {{17}, {}, {31, 200}};
  size_t asked = 0;
  testkit::reset();
  // asked counts calls: the first three fill *down from frames and return true, the fourth returns
  // false and ends the run, so there are four calls in all.
  testkit::setScriptSource([&](std::vector<int>* down) {
    ++asked;
    if (asked > frames.size())
      return false;
    *down = frames[asked - 1];
    return true;
  });
  ASSERT_EQ(kit::init(), 0);
  EXPECT_EQ(asked, 0u) << "nothing read before the first frame is due";
  uint8_t keys[256];
  for (size_t k = 0; k < frames.size(); ++k) {
    ASSERT_EQ(kit::processMessages(), 0) << "frame " << k;
    EXPECT_EQ(asked, k + 1);
    kit::readKeyboard(keys);
    // Fetching a frame happens in processMessages, not in readKeyboard or flip, so the count must
    // not move between the two checks.
    kit::flip();
    EXPECT_EQ(asked, k + 1) << "the next frame is not read during this one";
    for (int code = 0; code < 256; ++code) {
      const bool isDown = std::count(frames[k].begin(), frames[k].end(), code) > 0;
      ASSERT_EQ(keys[code], isDown ? 1 : 0) << "frame " << k << " code " << code;
    }
  }
  EXPECT_EQ(kit::processMessages(), -1);
  EXPECT_EQ(kit::processMessages(), -1) << "stays closed";
  EXPECT_EQ(asked, frames.size() + 1) << "not asked again once it has run dry";
  kit::end();
}

TEST(KitScript, KeysSetDirectlyKeepTheWindowOpen) {
  testkit::reset();
  ASSERT_EQ(kit::init(), 0);
  // Keys set directly hold across frames and keep processMessages at 0 with no script; codes
  // outside 0..255, here 999 and -1, are dropped, leaving a count of 2.
  testkit::setKeysDown({203, 205, 999, -1});
  uint8_t keys[256];
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(kit::processMessages(), 0);
    kit::readKeyboard(keys);
    EXPECT_EQ(keys[203], 1);
    EXPECT_EQ(keys[205], 1);
    EXPECT_EQ(std::count(keys, keys + 256, 1), 2);
  }
  // An empty set releases every key at once, without a new frame.
  testkit::setKeysDown({});
  kit::readKeyboard(keys);
  EXPECT_EQ(std::count(keys, keys + 256, 1), 0);
  kit::end();
}

// --- records and flips -----------------------------------------------------------------

class KitRecords : public KitTest {};

TEST_F(KitRecords, RecordsEveryCallInOrder) {
  // Records capture calls in order with their arguments; the two setBlendMode calls leave no
  // record of their own, and the mode in force shows up as the graphic record's a.
  const int font = kit::CreateFontToHandle("FAMania", 20, 1, 1, -1, 1, 0, -1);
  const int image = loadArgb(2, 2, std::vector<uint32_t>(4, 0xFF000000));
  kit::setBlendMode(kit::BlendSubtract, 255);
  kit::drawGraphic(-15, 300, image, 1);
  kit::setBlendMode(kit::BlendNone, 255);
  kit::drawBox(22, 422, 78, 478, 0xB0B0B0, 1);
  kit::drawFormattedText(280, 10, 0xFFFFFF, font, "%d", 30);
  // Calls on kNoHandle are still recorded, one record each.
  kit::playSound(kit::kNoHandle, kit::PlayLoop, 1);
  kit::setSoundVolume(7, kit::kNoHandle);
  kit::stopSound(kit::kNoHandle);
  kit::messageBox("remove failure", "");
  kit::flip();

  using testkit::Call;
  const auto& r = testkit::records();
  std::vector<Call> calls;
  for (const auto& rec : r) calls.push_back(rec.call);
  EXPECT_EQ(calls, (std::vector<Call>{Call::CreateFont, Call::LoadImage, Call::Graphic, Call::Box,
                                      Call::Text, Call::PlaySound, Call::SetVolume, Call::StopSound,
                                      Call::MessageBox, Call::Flip}));
  ASSERT_EQ(r.size(), calls.size());
  EXPECT_EQ(r[0].handle, font);
  EXPECT_EQ(r[0].text, "FAMania");
  EXPECT_EQ(r[0].a, 20);
  EXPECT_EQ(r[0].b, 1);
  EXPECT_EQ(r[1].handle, image);
  EXPECT_EQ(r[2].handle, image);
  EXPECT_EQ(r[2].x, -15);
  EXPECT_EQ(r[2].y, 300);
  EXPECT_EQ(r[2].a, kit::BlendSubtract);
  EXPECT_EQ(r[3].x, 22);
  EXPECT_EQ(r[3].y, 422);
  EXPECT_EQ(r[3].a, 78);
  EXPECT_EQ(r[3].b, 478);
  EXPECT_EQ(r[3].colour, 0xB0B0B0u);
  EXPECT_EQ(r[3].c, 1);
  EXPECT_EQ(r[4].handle, font);
  // The text record holds the formatted string, "30", not the format.
  EXPECT_EQ(r[4].text, "30");
  EXPECT_EQ(r[4].x, 280);
  EXPECT_EQ(r[4].colour, 0xFFFFFFu);
  EXPECT_EQ(r[5].a, kit::PlayLoop);
  EXPECT_EQ(r[5].b, 1);
  EXPECT_EQ(r[6].a, 7);
  EXPECT_EQ(r[8].text, "remove failure");
}

TEST_F(KitRecords, FrameRecordsStartAtEachKeyboardRead) {
  uint8_t keys[256];
  testkit::setKeysDown({});
  // The box before the keyboard read goes to records() only; the read empties frameRecords(), so
  // the frame holds the later box and the flip, while records() holds all three.
  kit::drawBox(0, 0, 1, 1, 0, 1);
  kit::readKeyboard(keys);
  EXPECT_TRUE(testkit::frameRecords().empty());
  kit::drawBox(0, 0, 2, 2, 0, 1);
  kit::flip();
  ASSERT_EQ(testkit::frameRecords().size(), 2u);
  EXPECT_EQ(testkit::frameRecords()[0].a, 2);
  EXPECT_EQ(testkit::records().size(), 3u);
}

// Long runs switch recording off; the next reset switches it back on.
TEST_F(KitRecords, RecordingOffRecordsNothingUntilReset) {
  // Drawing still reaches the screen with recording off; only the records stay empty, and
  // testkit::reset() turns recording back on.
  testkit::setRecording(false);
  kit::drawBox(0, 0, 1, 1, 0, 1);
  kit::flip();
  EXPECT_TRUE(testkit::records().empty());
  EXPECT_EQ(kittest::pixel(0, 0), 0u) << "drawing still happens";
  testkit::reset();
  kit::drawBox(0, 0, 1, 1, 0, 1);
  EXPECT_EQ(testkit::records().size(), 1u);
}

// The replay tool keeps only the current frame's records: a long run must
// not grow, and a reset brings the history back.
TEST_F(KitRecords, WithoutHistoryOnlyTheCurrentFrameIsKept) {
  // Without history, records() stays empty and frameRecords() holds just the current frame's box,
  // box and flip, so memory does not grow with the frame count.
  testkit::setRecordHistory(false);
  testkit::setKeysDown({});
  uint8_t keys[256];
  for (int frame = 0; frame < 3; ++frame) {
    kit::readKeyboard(keys);
    kit::drawBox(0, 0, 1, 1, 0, 1);
    kit::drawBox(0, 0, 2, 2, 0, 1);
    kit::flip();
  }
  EXPECT_TRUE(testkit::records().empty());
  ASSERT_EQ(testkit::frameRecords().size(), 3u);
  EXPECT_EQ(testkit::frameRecords()[1].a, 2);
  EXPECT_EQ(testkit::frameRecords()[2].call, testkit::Call::Flip);
  testkit::reset();
  kit::drawBox(0, 0, 1, 1, 0, 1);
  EXPECT_EQ(testkit::records().size(), 1u);
}

// Filled by watchFlip on each flip while it is registered: the frame number passed in and the
// top-left pixel of the flipped copy.
std::vector<int> gFlipFrames;
std::vector<uint32_t> gSeenAtFlip;
// Stays true only while the Flip record has already been appended when the callback runs.
bool gFlipRecordedFirst = true;

void watchFlip(int frame) {
  gFlipFrames.push_back(frame);
  gSeenAtFlip.push_back(testkit::lastFlipped()[0]);
  gFlipRecordedFirst = gFlipRecordedFirst && testkit::records().back().call == testkit::Call::Flip;
}

TEST_F(KitRecords, FlipKeepsACopyAndCallsBack) {
  gFlipFrames.clear();
  gSeenAtFlip.clear();
  gFlipRecordedFirst = true;
  testkit::onFlip(watchFlip);
  for (uint32_t colour : {0x111111u, 0x222222u, 0x333333u}) {
    fillScreen(colour);
    kit::flip();
  }
  // The callback is unregistered before the fourth flip, so that flip is counted by flips() but
  // does not reach watchFlip, and the frames seen are 0, 1 and 2.
  testkit::onFlip(nullptr);
  fillScreen(0x444444);  // after the last flip: not in its copy
  kit::flip();
  EXPECT_EQ(gFlipFrames, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(gSeenAtFlip, (std::vector<uint32_t>{0x111111, 0x222222, 0x333333}));
  EXPECT_TRUE(gFlipRecordedFirst);
  EXPECT_EQ(testkit::flips(), 4);
  // Filling the back buffer after the flip leaves lastFlipped() at 0x444444, so it is a copy taken
  // at the flip, not the live buffer.
  fillScreen(0x555555);
  EXPECT_EQ(testkit::lastFlipped()[640 * 480 - 1], 0x444444u);
}

TEST_F(KitRecords, MessageBoxesAreKept) {
  // Titles are kept in call order, non-ASCII text included.
  kit::messageBox("フォント読込失敗", "");
  kit::messageBox("remove failure", "");
  EXPECT_EQ(testkit::messageBoxes(),
            (std::vector<std::string>{"フォント読込失敗", "remove failure"}));
}

TEST_F(KitRecords, WrittenPngLoadsBackAsTheSamePicture) {
  fillScreen(0x102030);
  kit::drawBox(10, 20, 30, 40, 0xFF8080, 1);
  kit::flip();
  ASSERT_TRUE(testkit::writePng(testkit::lastFlipped(), path("frame.png").c_str()));
  const int h = kit::loadImage(path("frame.png").c_str(), 0);
  int width = 0, height = 0;
  const uint32_t* pixels = nullptr;
  ASSERT_TRUE(testkit::graphicInfo(h, &width, &height, &pixels));
  ASSERT_EQ(width, 640);
  ASSERT_EQ(height, 480);
  for (int i = 0; i < 640 * 480; ++i) {
    // lastFlipped() holds colours without alpha, and the loaded picture comes back with alpha 0xFF
    // on every pixel.
    ASSERT_EQ(pixels[i], 0xFF000000u | testkit::lastFlipped()[i]) << i;
  }
  // Writing into a folder that does not exist returns false.
  EXPECT_FALSE(testkit::writePng(testkit::lastFlipped(), path("no/such/folder.png").c_str()));
}

// --- start and end -------------------------------------------------------------------------

TEST(KitLifecycle, FailedInitAndStartingAgainInOneProcess) {
  testkit::reset();
  // failInit makes the next kit::init() return -1, and testkit::reset() clears it before the three
  // runs.
  testkit::failInit(true);
  EXPECT_EQ(kit::init(), -1);
  testkit::reset();
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    ASSERT_EQ(kit::init(), 0);
    // The process id in the name keeps test processes that run at the same time from sharing one
    // file.
    const std::string file = std::filesystem::temp_directory_path() /
                             ("talvo-kit-lifecycle-" + std::to_string(getpid()) + ".wav");
    kittest::writeBytes(file, kittest::toneWav(5000));
    const int sound = kit::loadSound(file.c_str(), 3, -1);
    const int font = kit::CreateFontToHandle("FAMania", 20, 1, 1, -1, 1, 0, -1);
    ASSERT_NE(sound, kit::kNoHandle);
    ASSERT_NE(font, kit::kNoHandle);
    kit::playSound(sound, kit::PlayLoop, 1);
    EXPECT_EQ(testkit::buffersPlaying(sound), 1);
    kit::end();
    std::filesystem::remove(file);
    // Everything was released with the end.
    EXPECT_FALSE(testkit::fontInfo(font, nullptr, nullptr, nullptr));
    EXPECT_EQ(testkit::buffersPlaying(sound), 0);
    EXPECT_EQ(testkit::mixerVolume(sound), 0);
    kit::end();  // a second end is harmless
    testkit::reset();
  }
}

TEST(KitLifecycle, LoadsNeedAStartedKit) {
  testkit::reset();
  // Without kit::init(), every load returns kNoHandle whatever the path.
  EXPECT_EQ(kit::CreateFontToHandle("FAMania", 20, 1, 1, -1, 1, 0, -1), kit::kNoHandle);
  EXPECT_EQ(kit::loadImage("image/1PTachi.png", 0), kit::kNoHandle);
  EXPECT_EQ(kit::loadSound("sound/se/fight.wav", 3, -1), kit::kNoHandle);
}

// --- handles that name nothing ----------------------------------------------------------------

class KitHandles : public KitTest {};

TEST_F(KitHandles, ThatNameNothingDoNothing) {
  const int image = loadArgb(4, 4, std::vector<uint32_t>(16, 0xFF000000));
  const std::string wav = writeFile("s.wav", kittest::toneWav(5000));
  const int sound = kit::loadSound(wav.c_str(), 3, -1);
  const int font = kit::CreateFontToHandle("FAMania", 20, 1, 1, -1, 1, 0, -1);
  ASSERT_NE(image, kit::kNoHandle);
  ASSERT_NE(sound, kit::kNoHandle);
  ASSERT_NE(font, kit::kNoHandle);
  kit::setSoundVolume(64, sound);

  fillScreen(kWhite);
  // In the loops below, image + 1, sound + 1 and font + 1 are never issued, and each list also
  // holds real handles of the other two kinds, so no kind accepts another's handle.
  const auto before = kittest::screenCopy();
  // -1, never-issued numbers, and real handles of another kind.
  for (int bad : {kit::kNoHandle, 0, 1, 2, image + 1, sound, font, 99999, INT_MAX, INT_MIN}) {
    kit::drawGraphic(10, 10, bad, 1);
    EXPECT_FALSE(testkit::graphicInfo(bad, nullptr, nullptr, nullptr)) << bad;
  }
  for (int bad : {kit::kNoHandle, 0, 1, 2, image, font, sound + 1, 99999, INT_MAX, INT_MIN}) {
    kit::playSound(bad, kit::PlayLoop, 1);
    kit::playSound(bad, kit::PlayOnce, 1);
    // Here setSoundVolume(0, ...) also reaches the image and font handles, which is why the check
    // of the sound's level at the end matters.
    kit::setSoundVolume(0, bad);
    kit::stopSound(bad);
    EXPECT_EQ(testkit::buffersPlaying(bad), 0) << bad;
    EXPECT_EQ(testkit::lastPlayedBuffer(bad), -1) << bad;
    EXPECT_FALSE(testkit::soundSamples(bad, nullptr, nullptr, nullptr, nullptr)) << bad;
  }
  for (int bad : {kit::kNoHandle, 0, 1, 2, image, sound, font + 1, 99999, INT_MAX, INT_MIN}) {
    kit::drawText(10, 10, "FIGHT!", 0xFFFF00, bad, 0, 0);
    kit::drawFormattedText(10, 10, 0xFFFF00, bad, "%s", "FIGHT!");
    EXPECT_FALSE(testkit::fontInfo(bad, nullptr, nullptr, nullptr)) << bad;
  }
  // No bad-handle draw changed a pixel.
  EXPECT_EQ(kittest::screenCopy(), before);
  EXPECT_EQ(testkit::buffersPlaying(sound), 0);
  EXPECT_EQ(testkit::mixerVolume(sound), 64) << "another handle's calls left it alone";
}

}  // namespace

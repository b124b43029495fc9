// Loading at start-up through whole runs: what is loaded, in which order, with
// which values, where each handle lands in the tables, and what a run looks
// like when the asset tree is missing or short of one image.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/json_fields.h"
#include "tests/support/run_helpers.h"

namespace {

namespace fs = std::filesystem;
using runs::allOf;
using runs::only;
using runs::script;
using testkit::Call;
using testkit::Record;

// Relative to the working directory; the empty-tree test expects it quoted in the stderr message,
// and fontPath must equal it after a full run.
const char* const kFontFile = "font/FAMania/FAMania2.6.TTF";
// Compared byte for byte with the text of the message box shown when the font file is absent, and
// with the start of the stderr line.
const char* const kFontFailure =
    "\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xB3\xE3\x83\x88\xE8\xAA\xAD\xE8\xBE\xBC"
    "\xE5\xA4\xB1\xE6\x95\x97";  // "フォント読込失敗"

// Each player's sixteen images load in this order, 1P first, so the table holds 32; entry 20 is
// 2P's fifth name, Kick0 (16 + 4).
const char* const kSpriteNames[] = {
    "Tachi",    "Kamae",  "Punch0", "Punch1", "Kick0", "Kick1", "Shouryu0", "Shouryu1",
    "Shouryu2", "Taore0", "Taore1", "Taore2", "Idou0", "Idou1", "Fire0",    "Fire1",
};

// Tracks in musicTable order; each loads with 3 buffers and then gets volume 7.
const char* const kMusic[] = {
    "sound/bgm/colored.mp3",
    "sound/bgm/2038_gamesize.mp3",
    "sound/bgm/mints_clubmix_gamesize.mp3",
    "sound/bgm/harvel_yellow_curves_shortver.mp3",
    "sound/bgm/supersoulsimulator_gamesize.mp3",
};

// The array order is the load order; slot is the soundTable entry the handle of that load must
// land in.
struct EffectLoad {
  int slot;
  const char* name;
};
// Slots in the order the effects are loaded.
const EffectLoad kEffectLoads[] = {
    {10, "doubleKO"}, {11, "fight"},    {0, "finalround"}, {12, "fire"},   {13, "jaku_hit"},
    {14, "KO"},       {15, "kyou_hit"}, {1, "round1"},     {2, "round2"},  {3, "round3"},
    {4, "round4"},    {5, "round5"},    {6, "round6"},     {7, "round7"},  {8, "round8"},
    {18, "step"},     {17, "shou_hit"}, {16, "redwin"},    {9, "bluewin"}, {19, "timeup"},
};

// The loading calls of a run as readable lines; a volume names the file whose
// load returned its handle.
std::vector<std::string> loadingCalls() {
  // A SetVolume record carries only a handle, so this maps handles back to file names; failed
  // loads (-1) are never stored, so a volume set on -1 prints "?".
  std::map<int, std::string> soundFiles;
  std::vector<std::string> out;
  // Records come in call order, so the lines keep the order of the run.
  for (const Record& r : testkit::records()) {
    switch (r.call) {
      case Call::LoadImage:
        out.push_back("image " + r.text);
        break;
      case Call::AddFont:
        out.push_back("register " + r.text);
        break;
      case Call::CreateFont:
        // For a font, r.a is the size and r.b the edge value.
        out.push_back("font " + r.text + " size " + std::to_string(r.a) + " edge " +
                      std::to_string(r.b));
        break;
      case Call::LoadSound:
        if (r.handle != -1)
          soundFiles[r.handle] = r.text;
        // For a sound, r.a is the buffer count.
        out.push_back("sound " + r.text + " buffers " + std::to_string(r.a));
        break;
      case Call::SetVolume: {
        const auto file = soundFiles.find(r.handle);
        out.push_back("volume " + (file != soundFiles.end() ? file->second : "?") + " " +
                      std::to_string(r.a));
        break;
      }
      // Drawing, playing and other calls are dropped so only loading is compared.
      default:
        break;
    }
  }
  return out;
}

// The full sequence: 32 images, the font registration and two fonts, 5 tracks with their volumes,
// 20 effects, then volume 64 for the three hits and the fire and 12 for the step.
std::vector<std::string> expectedLoadingCalls() {
  std::vector<std::string> out;
  for (const char* player : {"1P", "2P"}) {
    for (const char* name : kSpriteNames)
      out.push_back(std::string("image image/") + player + name + ".png");
  }
  out.push_back(std::string("register ") + kFontFile);
  out.push_back("font FAMania size 20 edge 1");
  out.push_back("font FAMania size 40 edge 2");
  for (const char* track : kMusic) out.push_back(std::string("sound ") + track + " buffers 3");
  for (const char* track : kMusic) out.push_back(std::string("volume ") + track + " 7");
  for (const EffectLoad& e : kEffectLoads)
    out.push_back(std::string("sound sound/se/") + e.name + ".wav buffers 3");
  for (const char* name : {"jaku_hit", "kyou_hit", "shou_hit", "fire"})
    out.push_back(std::string("volume sound/se/") + name + ".wav 64");
  out.push_back("volume sound/se/step.wav 12");
  return out;
}

// Every handle of the three tables, entry by entry.
std::vector<int> tableHandles() {
  // Sprites first, then sounds, then music, so index 20 here is spriteTable[20]; the missing-image
  // test relies on that.
  std::vector<int> out(std::begin(spriteTable), std::end(spriteTable));
  out.insert(out.end(), std::begin(soundTable), std::end(soundTable));
  out.insert(out.end(), std::begin(musicTable), std::end(musicTable));
  return out;
}

// A fresh directory under /tmp, removed with everything in it at the end.
class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the XXXXXX in place; if it fails, path_ stays empty, which each test checks
    // before going on.
    char name[] = "/tmp/talvo-assets-XXXXXX";
    if (mkdtemp(name) != nullptr)
      path_ = name;
  }
  ~TempDir() {
    std::error_code ignored;
    // Nothing is removed when creation failed; removal errors go into an error_code so the
    // destructor never throws.
    if (!path_.empty())
      fs::remove_all(path_, ignored);
  }
  // No copies, so two objects never remove the same directory.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

using AssetLoadTest = FreshRunTest;

TEST_F(AssetLoadTest, LoadsEverythingOnceInOrderWithItsValues) {
  // An empty script.
  EXPECT_EQ(run({}), 0);
  EXPECT_EQ(loadingCalls(), expectedLoadingCalls());
}

TEST_F(AssetLoadTest, EachHandleLandsInItsEntry) {
  EXPECT_EQ(run({}), 0);
  const std::vector<Record> images = allOf(Call::LoadImage);
  const std::vector<Record> sounds = allOf(Call::LoadSound);
  const std::vector<Record> fonts = allOf(Call::CreateFont);
  // 32 = 2 players × 16 names; 25 = 5 tracks + 20 effects.
  ASSERT_EQ(images.size(), 32u);
  ASSERT_EQ(sounds.size(), 25u);
  ASSERT_EQ(fonts.size(), 2u);
  for (int k = 0; k < 32; ++k) EXPECT_EQ(spriteTable[k], images[k].handle) << "sprite " << k;
  // Music loads before the effects, so the first kMusicCount sound records are the tracks in
  // order.
  for (int i = 0; i < kMusicCount; ++i) EXPECT_EQ(musicTable[i], sounds[i].handle) << "track " << i;
  for (int n = 0; n < kSoundCount; ++n) {
    const int slot = kEffectLoads[n].slot;
    // Effect n is sound load kMusicCount + n; with five tracks, finalround (n = 2) comes from
    // sounds[7] and must be in slot 0.
    EXPECT_EQ(soundTable[slot], sounds[kMusicCount + n].handle) << "slot " << slot;
  }
  EXPECT_EQ(fontMedium, fonts[0].handle);
  EXPECT_EQ(fontLarge, fonts[1].handle);
  ASSERT_NE(fontPath, nullptr);
  EXPECT_STREQ(fontPath, kFontFile);
}

// The names the game asks for are the names of the tree's files.
TEST_F(AssetLoadTest, CompleteTreeGivesEveryEntryItsOwnHandle) {
  EXPECT_EQ(run({}), 0);
  EXPECT_TRUE(testkit::messageBoxes().empty());
  for (const Record& r : testkit::records()) {
    if ((r.call == Call::LoadImage || r.call == Call::LoadSound) && r.handle == -1)
      ADD_FAILURE() << "not loaded: " << r.text;
  }
  const std::vector<int> handles = tableHandles();
  // Each entry is compared with every earlier one, so any two equal handles fail with both
  // indices.
  for (size_t i = 0; i < handles.size(); ++i) {
    for (size_t j = 0; j < i; ++j)
      EXPECT_NE(handles[i], handles[j]) << "entries " << j << ", " << i;
  }
  EXPECT_NE(fontMedium, -1);
  EXPECT_NE(fontLarge, -1);
  EXPECT_NE(fontMedium, fontLarge);
}

TEST_F(AssetLoadTest, FirstFrameRunsTheTitleAtCountZero) {
  // Leftovers that loading has to clear.
  frameCounter = 777;
  scene = SceneMatch;
  // One scripted frame gives exactly one trace line, which shows the values after loading.
  EXPECT_EQ(run(script(1)), 0);
  ASSERT_EQ(traceLines.size(), 1u);
  EXPECT_EQ(json::number(traceLines[0], "frameCounter"), 0);
  EXPECT_EQ(json::number(traceLines[0], "scene"), SceneTitle);
  EXPECT_EQ(json::field(traceLines[0], "sprites"), "[]") << "no match is drawn";
}

TEST_F(AssetLoadTest, EmptyDirectoryShowsOneBoxAndRunsWithNothingLoaded) {
  // None of the asset files exist here, so every load fails.
  TempDir empty;
  ASSERT_FALSE(empty.path().empty());
  int result = 0;
  std::string folder;
  std::string errors;
  {
    runs::ScopedWorkingDir inEmpty(empty.path());
    ASSERT_TRUE(inEmpty.ok());
    // Taken inside the block, while the run's working directory is current, so it matches the
    // folder the message names.
    folder = std::filesystem::current_path().string();
    // The title's words show from frame 30; W at frame 35 starts a match.
    testing::internal::CaptureStderr();
    result = run(script(45, {{35, {KeyW}}}));
    errors = testing::internal::GetCapturedStderr();
  }
  EXPECT_EQ(result, 0);
  // The terminal says which file was missing and in which folder.
  EXPECT_EQ(errors.rfind(std::string(kFontFailure) + ": font file \"" + kFontFile +
                             "\" not found in the folder " + folder + ",",
                         0),
            0u)
      << errors;

  const auto frames = runs::recordsByFrame();
  ASSERT_EQ(frames.size(), 46u) << "every scripted frame runs";
  const std::vector<Record> boxesBeforeFirstFrame = only(frames[0], Call::MessageBox);
  ASSERT_EQ(boxesBeforeFirstFrame.size(), 1u);
  EXPECT_EQ(boxesBeforeFirstFrame[0].text, kFontFailure);
  EXPECT_EQ(boxesBeforeFirstFrame[0].caption, "");
  ASSERT_FALSE(testkit::messageBoxes().empty());
  EXPECT_EQ(testkit::messageBoxes()[0], kFontFailure);

  // Every table entry stays -1 because every load failed.
  for (size_t i = 0; i < tableHandles().size(); ++i)
    EXPECT_EQ(tableHandles()[i], -1) << "table entry " << i;

  // Both fonts are still asked for, with the same values.
  const std::vector<Record> fonts = allOf(Call::CreateFont);
  ASSERT_EQ(fonts.size(), 2u);
  EXPECT_EQ(fonts[0].a, 20);
  EXPECT_EQ(fonts[1].a, 40);

  // The title runs on and the match starts, yet nothing is seen or heard.
  for (int k = 0; k < 45; ++k) {
    const std::vector<Record> boxes = only(frames[k], Call::Box);
    ASSERT_FALSE(boxes.empty()) << "frame " << k;
    // The first box drawn in each of the 45 frames is white even with no assets.
    EXPECT_EQ(boxes[0].colour, kWhite) << "frame " << k;
  }
  EXPECT_EQ(scene, SceneMatch);
  EXPECT_FALSE(allOf(Call::PlaySound).empty()) << "the match's music is still asked for";
  // Playing and drawing go on, with the failed handle -1.
  for (const Record& r : allOf(Call::PlaySound)) EXPECT_EQ(r.handle, -1);
  for (const Record& r : allOf(Call::Graphic)) EXPECT_EQ(r.handle, -1);
}

// A run that reaches frames where player 2 kicks, so sprite 20 (Kick0) is due.
runs::Script kickingMatch() {
  // Key W at frame 0 and Down at frame 190; the test below proves sprite 20 appears by counting
  // kickFrames.
  return script(280, {{0, {KeyW}}, {190, {KeyDown}}});
}

TEST_F(AssetLoadTest, OneMissingImageEmptiesOnlyItsEntry) {
  // The same match in the full tree, then in a copy without image/2PKick0.png.
  EXPECT_EQ(run(kickingMatch()), 0);
  // Saved now because SetUp and the second run replace the trace and the records.
  const std::vector<std::string> fullTrace = traceLines;
  const std::vector<std::string> fullLoads = loadingCalls();

  TempDir copy;
  ASSERT_FALSE(copy.path().empty());
  std::error_code error;
  // The working directory is the asset tree the first run used, so the copy differs from it by the
  // one removed file.
  fs::copy(fs::current_path(), copy.path(), fs::copy_options::recursive, error);
  ASSERT_FALSE(error) << error.message();
  ASSERT_TRUE(fs::remove(fs::path(copy.path()) / "image/2PKick0.png", error));

  // Called by hand so the second run in this test starts from a fresh kit, as the first did.
  SetUp();
  int result = 0;
  {
    runs::ScopedWorkingDir inCopy(copy.path());
    ASSERT_TRUE(inCopy.ok());
    result = run(kickingMatch());
  }
  EXPECT_EQ(result, 0);

  EXPECT_EQ(spriteTable[20], -1);
  const std::vector<int> tables = tableHandles();
  for (size_t i = 0; i < tables.size(); ++i) {
    if (i != 20) {
      EXPECT_NE(tables[i], -1) << "table entry " << i;
    }
  }
  // A failed image load is still recorded with its path, so the lines match the full run's.
  EXPECT_EQ(loadingCalls(), fullLoads) << "the same calls, in the same order";
  EXPECT_TRUE(testkit::messageBoxes().empty());

  // Every frame is the same except that sprite 20 is never drawn.
  ASSERT_EQ(traceLines.size(), fullTrace.size());
  int kickFrames = 0;
  for (size_t k = 0; k < fullTrace.size(); ++k) {
    std::vector<std::string> fullEntries = json::entries(fullTrace[k]);
    const std::vector<std::string> entries = json::entries(traceLines[k]);
    std::vector<std::string> fullSprites;
    // An item starting "[20," is sprite 20: it is counted and dropped, and the rest are joined
    // with commas to rebuild the full run's sprites entry as the short run should show it.
    for (const std::string& s : json::items(json::member(fullTrace[k], "sprites"))) {
      if (s.rfind("[20,", 0) == 0)
        ++kickFrames;
      else
        fullSprites.push_back(s);
    }
    for (std::string& e : fullEntries) {
      if (e.rfind("\"sprites\":", 0) == 0) {
        std::string joined;
        for (const std::string& s : fullSprites) joined += (joined.empty() ? "" : ",") + s;
        e = "\"sprites\":[" + joined + "]";
      }
    }
    // Every other entry of the frame must match exactly.
    EXPECT_EQ(entries, fullEntries) << "frame " << k;
  }
  // Without a kick frame in the full run, equal traces would show nothing about the missing image.
  EXPECT_GT(kickFrames, 0) << "the full run never drew sprite 20, so this proves nothing";
}

}  // namespace

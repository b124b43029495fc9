// Loading every image, font, track and sound effect once, before the first frame.
#include <cstdio>

#include "game/game.h"
#include "kit/kit.h"

// Player 1's sixteen images sit at indices 0 to 15 in SpriteIndex order and player 2's at 16 to
// 31; loadSprites fills it in that layout, and drawing adds kSpritesPerPlayer for any fighter
// whose facing is not 1.
int32_t spriteTable[2 * kSpritesPerPlayer];
int32_t soundTable[kSoundCount];
int32_t musicTable[kMusicCount];
int32_t fontLarge;
int32_t fontMedium;
const char* fontPath;

namespace {

// In SpriteIndex order; entry k becomes "image/1P<name>.png" and "image/2P<name>.png", so k = 2
// loads "image/1PPunch0.png" into slot 2 and "image/2PPunch0.png" into slot 18.
constexpr const char* kSpriteNames[kSpritesPerPlayer] = {
    "Tachi",    "Kamae",  "Punch0", "Punch1", "Kick0", "Kick1", "Shouryu0", "Shouryu1",
    "Shouryu2", "Taore0", "Taore1", "Taore2", "Idou0", "Idou1", "Fire0",    "Fire1",
};

// Track i goes into musicTable[i].
constexpr const char* kMusicFiles[kMusicCount] = {
    "sound/bgm/colored.mp3",
    "sound/bgm/2038_gamesize.mp3",
    "sound/bgm/mints_clubmix_gamesize.mp3",
    "sound/bgm/harvel_yellow_curves_shortver.mp3",
    "sound/bgm/supersoulsimulator_gamesize.mp3",
};

// Each file carries its slot, so the load order need not follow the enum: the first entry,
// doubleKO, lands in soundTable[10].
struct SoundFile {
  SoundSlot slot;
  const char* path;
};
// In load order.
constexpr SoundFile kSoundFiles[kSoundCount] = {
    {SoundDoubleKO, "sound/se/doubleKO.wav"},     {SoundFight, "sound/se/fight.wav"},
    {SoundFinalRound, "sound/se/finalround.wav"}, {SoundFire, "sound/se/fire.wav"},
    {SoundWeakHit, "sound/se/jaku_hit.wav"},      {SoundKO, "sound/se/KO.wav"},
    {SoundStrongHit, "sound/se/kyou_hit.wav"},    {SoundRound1, "sound/se/round1.wav"},
    {SoundRound2, "sound/se/round2.wav"},         {SoundRound3, "sound/se/round3.wav"},
    {SoundRound4, "sound/se/round4.wav"},         {SoundRound5, "sound/se/round5.wav"},
    {SoundRound6, "sound/se/round6.wav"},         {SoundRound7, "sound/se/round7.wav"},
    {SoundRound8, "sound/se/round8.wav"},         {SoundStep, "sound/se/step.wav"},
    {SoundRisingHit, "sound/se/shou_hit.wav"},    {SoundRedWin, "sound/se/redwin.wav"},
    {SoundBlueWin, "sound/se/bluewin.wav"},       {SoundTimeUp, "sound/se/timeup.wav"},
};

struct SoundVolume {
  SoundSlot slot;
  int volume;
};
// In the order they are set; the other slots keep full volume.
constexpr SoundVolume kSoundVolumes[] = {
    {SoundWeakHit, 64}, {SoundStrongHit, 64}, {SoundRisingHit, 64},
    {SoundFire, 64},    {SoundStep, 12},
};

// Every track gets this volume; each loadSound call, music or effect, is passed three buffers.
constexpr int kMusicVolume = 7;
constexpr int kSoundBuffers = 3;

// Where the created handle is stored, with the size and edge passed for it.
struct FontSpec {
  int32_t* handle;
  int size;
  int edge;
};

// loadAssets calls registerFont first, so the font file is added before handles are made from its
// face name.
void createFonts() {
  const FontSpec fonts[] = {{&fontMedium, 20, 1}, {&fontLarge, 40, 2}};
  for (const FontSpec& f : fonts) {
    *f.handle = kit::CreateFontToHandle("FAMania", f.size, 1, 1, -1, f.edge, 0, -1);
  }
}

// fontPath stays set even when adding fails; a result of zero or less only shows a message box,
// and loading goes on.
void registerFont() {
  fontPath = "font/FAMania/FAMania2.6.TTF";
  if (kit::addPrivateFont(fontPath) <= 0) {
    kit::messageBox(
        "\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xB3\xE3\x83\x88\xE8\xAA\xAD\xE8\xBE\xBC"
        "\xE5\xA4\xB1\xE6\x95\x97",  // "フォント読込失敗"
        "");
  }
}

// All five tracks are loaded first, then each gets kMusicVolume in a second pass.
void loadMusic() {
  for (int i = 0; i < kMusicCount; ++i) {
    musicTable[i] = kit::loadSound(kMusicFiles[i], kSoundBuffers, -1);
  }
  for (int i = 0; i < kMusicCount; ++i) {
    kit::setSoundVolume(kMusicVolume, musicTable[i]);
  }
}

void loadSoundEffects() {
  for (const SoundFile& s : kSoundFiles) {
    soundTable[s.slot] = kit::loadSound(s.path, kSoundBuffers, -1);
  }
  // Only the five listed slots change; hits and fire get 64, the step 12.
  for (const SoundVolume& v : kSoundVolumes) {
    kit::setSoundVolume(v.volume, soundTable[v.slot]);
  }
}

}  // namespace

void loadSprites() {
  const char* players[] = {"1P", "2P"};
  for (int p = 0; p < 2; ++p) {
    for (int k = 0; k < kSpritesPerPlayer; ++k) {
      char path[64];
      // The longest result, "image/2PShouryu2.png", is 20 characters, well within the 64-byte
      // buffer.
      std::snprintf(path, sizeof path, "image/%s%s.png", players[p], kSpriteNames[k]);
      spriteTable[p * kSpritesPerPlayer + k] = kit::loadImage(path, 0);
    }
  }
}

void loadAssets() {
  // The counter and scene are reset before loading, so the first frame after loading is a title
  // frame.
  frameCounter = 0;
  scene = SceneTitle;
  loadSprites();
  registerFont();
  createFonts();
  loadMusic();
  loadSoundEffects();
}

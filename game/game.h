// The game's shared declarations: scenes, the fighter record, the round state,
// the asset tables and the procedures that run a frame.
#pragma once

#include <cstdint>

// --- scenes, frame loop, keyboard ------------------------------------------

enum Scene : int32_t { SceneTitle = 0, SceneMatch = 1 };

extern Scene scene;
extern uint32_t frameCounter;
extern int32_t frameMark;
extern uint8_t keyState[256];
extern uint8_t prevKeyState[256];

// DirectInput key codes the game reads.
enum KeyCode : int {
  KeyEscape = 1,
  KeyW = 17,
  KeyA = 30,
  KeyS = 31,
  KeyD = 32,
  KeyUp = 200,
  KeyLeft = 203,
  KeyRight = 205,
  KeyDown = 208,
};

// 0 up, 1 newly pressed, 2 just released, 3 held.
int keyEdge(int code);
// This frame's keys into keyState, the last frame's into prevKeyState.
void readKeyboard();

void runGame();
// One frame of runGame's loop, all but its pacing: the keyboard read, the
// Escape test, the current scene drawn and flipped, the frame counted (from
// the top back to 0). False when Escape ends the game: that frame shows and
// counts nothing.
bool runFrame();
void runTitleScene();

// --- assets ------------------------------------------------------------------

constexpr int kSpritesPerPlayer = 16;
constexpr int kSoundCount = 20;
constexpr int kMusicCount = 5;

enum SpriteIndex : int {
  SpriteTachi = 0,
  SpriteKamae = 1,
  SpritePunch0 = 2,
  SpritePunch1 = 3,
  SpriteKick0 = 4,
  SpriteKick1 = 5,
  SpriteShouryu0 = 6,
  SpriteShouryu1 = 7,
  SpriteShouryu2 = 8,
  SpriteTaore0 = 9,
  SpriteTaore1 = 10,
  SpriteTaore2 = 11,
  SpriteIdou0 = 12,
  SpriteIdou1 = 13,
  SpriteFire0 = 14,
  SpriteFire1 = 15,
};

enum SoundSlot : int {
  SoundFinalRound = 0,
  SoundRound1 = 1,  // the call of round n is in slot n
  SoundRound2 = 2,
  SoundRound3 = 3,
  SoundRound4 = 4,
  SoundRound5 = 5,
  SoundRound6 = 6,
  SoundRound7 = 7,
  SoundRound8 = 8,
  SoundBlueWin = 9,
  SoundDoubleKO = 10,
  SoundFight = 11,
  SoundFire = 12,
  SoundWeakHit = 13,
  SoundKO = 14,
  SoundStrongHit = 15,
  SoundRedWin = 16,
  SoundRisingHit = 17,
  SoundStep = 18,
  SoundTimeUp = 19,
};

extern int32_t spriteTable[2 * kSpritesPerPlayer];
extern int32_t soundTable[kSoundCount];
extern int32_t musicTable[kMusicCount];
extern int32_t fontLarge;
extern int32_t fontMedium;
extern const char* fontPath;

void loadAssets();
void loadSprites();

// --- fighters ------------------------------------------------------------------

enum FighterState : int32_t {
  Idle = 0,
  StepForward = 1,
  StepBack = 2,
  Punch = 3,
  HitByPunch = 4,
  Kick = 5,
  HitByKick = 6,
  Special = 7,
  HitBySpecial = 8,
  KnockedOut = 9,
};

enum Command : int32_t {
  CommandNone = -1,
  CommandStepLeft = 0,
  CommandStepRight = 1,
  CommandPunch = 2,
  CommandKick = 3,
  CommandSpecial = 4,
};

enum SpecialFlag : uint8_t {
  SpecialNotEarned = 0,
  SpecialReady = 1,
  SpecialSpent = 255,
};

class Fighter {
 public:
  int8_t facing;  // 1: player 1 (left, red); anything else: player 2
  int32_t health;
  int32_t cell;
  int32_t state;
  int32_t stateFrames;
  int32_t bufferedCommand;
  uint8_t specialFlag;
  int32_t stepDelta;

  void update();
  void applyBufferedCommand();
  void draw() const;
  void stepLeft();
  void stepRight();
  void startSpecial();
  void bufferCommand();
  int leftKeyEdge() const;
  int rightKeyEdge() const;
  int punchKeyEdge() const;
  int kickKeyEdge() const;

 private:
  void runIdleLogic();
  void startAttack(int32_t attackState);
};

extern Fighter player1;
extern Fighter player2;

// Both fighters as a round starts.
void resetFighters();

// --- hits, rounds, drawing ---------------------------------------------------

enum RoundPhase : int32_t {
  Intro = 0,
  Fight = 1,
  KnockOut = 2,
  DoubleKnockOut = 3,
  TimeUp = 4,
  MatchOver = 5,
};

struct RoundState {
  int32_t phase;  // a RoundPhase
  int32_t phaseFrames;
  int32_t roundNumber;
  int32_t redWins;
  int32_t blueWins;
  int32_t clockFrames;
};

extern RoundState roundState;

// The rules' numbers, each defined here once.
constexpr int32_t kRoundFrames = 1800;  // the fight's clock
constexpr int32_t kWinsForMatch = 5;    // round wins that take the match
// The introduction shows counts 0 to kIntroFrames - 1; from kIntroFightFrom on
// it shows "FIGHT!" with its call and remembers the players' key presses.
constexpr int32_t kIntroFrames = 180;
constexpr int32_t kIntroFightFrom = 140;
// The board: cells 0 to kLastCell, kCellPitch pixels apart.
constexpr int32_t kCells = 10;
constexpr int32_t kLastCell = kCells - 1;
constexpr int32_t kCellPitch = 60;
constexpr int32_t kStartHealth = 4;  // health blocks at a round's start

void updateFighters();
void resetMatch();
void updateRound();
void drawMatch();

// Colours as the kit takes them.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kRed = 0xFF8080;
constexpr uint32_t kBlue = 0x8080FF;

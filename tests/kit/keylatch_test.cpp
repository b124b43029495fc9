// The keyboard read built from key events: every press shows in a read, held
// keys stay down, nothing else in the 256 bytes moves.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "kit/keylatch.h"

namespace {

// The tests index each 256-byte read with these codes; they are the values the keymap test expects
// for W (17), Escape (1) and Up (200).
constexpr int kW = 0x11;
constexpr int kEscape = 0x01;
constexpr int kUp = 0xC8;

// Sets both the event type and key.type, and derives state from the type. A nonzero repeat marks
// an auto-repeat press. Every other field stays zero from the value-initialised event.
SDL_Event keyEvent(Uint32 type, SDL_Scancode scancode, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat;
  e.key.keysym.scancode = scancode;
  return e;
}

// The latch keeps its state between calls, so clear() runs before and after each test. This stops
// held keys or pending presses from one test showing in the next.
class KitKeyLatch : public ::testing::Test {
 protected:
  void SetUp() override { kit::keylatch::clear(); }
  void TearDown() override { kit::keylatch::clear(); }

  // Plays a script on W: D press, U release, r key repeat, | read. Returns
  // W's byte at each read, e.g. "10".
  static std::string play(const std::string& script) {
    // Each '|' appends one character, so the result has one character per read in the script. For
    // example, "D||U||" gives "1100".
    std::string reads;
    for (char c : script) {
      if (c == 'D')
        kit::keylatch::take(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_W));
      if (c == 'U')
        kit::keylatch::take(keyEvent(SDL_KEYUP, SDL_SCANCODE_W));
      if (c == 'r')
        kit::keylatch::take(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_W, 1));
      if (c == '|') {
        uint8_t keys[256];
        kit::keylatch::read(keys);
        // Any nonzero byte counts as down, so play does not depend on the exact value read()
        // stores.
        reads += keys[kW] != 0 ? '1' : '0';
      }
    }
    return reads;
  }

  // Sums the bytes, so this equals the number of keys down only while read() writes 0 or 1 per
  // key. OnlyTheTappedKeyMoves checks the 1 directly.
  static int downCount(const uint8_t keys[256]) {
    int n = 0;
    for (int i = 0; i < 256; ++i) n += keys[i];
    return n;
  }
};

struct Case {
  const char* what;
  const char* script;
  const char* reads;
};

TEST_F(KitKeyLatch, PressesAndReleasesBetweenReads) {
  for (const Case& c : {
           Case{"nothing pressed", "||", "00"},
           Case{"a tap within one interval shows once", "DU||", "10"},
           Case{"two taps within one interval show once", "DUDU||", "10"},
           Case{"a held key stays down", "D|||", "111"},
           Case{"a release shows at the next read", "D||U||", "1100"},
           Case{"release and press again within one interval: up once, then the press", "D|UD||",
                "101"},
           Case{"release, tap again within one interval: up once, then the tap", "D|UDU|||",
                "1010"},
           Case{"re-pressed in two intervals running: the two make one edge", "D|UD|UD||", "1011"},
           Case{"press, release, press within one interval: down, then held", "DUD||", "11"},
           Case{"a new press in the interval after a release makes an edge", "D|U|D|", "101"},
           Case{"a tap in the interval after a release makes an edge", "D|U|DU||", "1010"},
           Case{"key repeats keep a held key down", "D|r|r|U|", "1110"},
           Case{"a repeat is no new press", "D|rU||", "100"},
           Case{"a release with no press (keys let go on focus loss)", "U||", "00"},
       }) {
    // The fixture clears only once per test. Without this, a script ending with W held, such as
    // "D|||", would start the next case with W down.
    kit::keylatch::clear();
    EXPECT_EQ(play(c.script), c.reads) << c.what << ": " << c.script;
  }
}

// Up stays held while Escape is tapped. The first read shows both (count 2). The second drops the
// tapped Escape but keeps Up (count 1), and no other byte is ever set.
TEST_F(KitKeyLatch, OnlyTheTappedKeyMoves) {
  kit::keylatch::take(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_UP));
  kit::keylatch::take(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE));
  kit::keylatch::take(keyEvent(SDL_KEYUP, SDL_SCANCODE_ESCAPE));
  uint8_t keys[256];
  kit::keylatch::read(keys);
  EXPECT_EQ(keys[kEscape], 1);
  EXPECT_EQ(keys[kUp], 1);
  EXPECT_EQ(downCount(keys), 2);
  kit::keylatch::read(keys);
  EXPECT_EQ(keys[kEscape], 0);
  EXPECT_EQ(keys[kUp], 1);
  EXPECT_EQ(downCount(keys), 1);
}

// SDL_NUM_SCANCODES lies one past the last valid scancode. Key events for it, for the unknown
// scancode and for F24 must be ignored, just like mouse and quit events.
TEST_F(KitKeyLatch, KeysWithNoCodeAndOtherEventsChangeNothing) {
  SDL_Event mouse{};
  mouse.type = SDL_MOUSEBUTTONDOWN;
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  for (const SDL_Event& e :
       {keyEvent(SDL_KEYDOWN, SDL_SCANCODE_UNKNOWN), keyEvent(SDL_KEYDOWN, SDL_SCANCODE_F24),
        keyEvent(SDL_KEYDOWN, static_cast<SDL_Scancode>(SDL_NUM_SCANCODES)), mouse, quit}) {
    kit::keylatch::take(e);
  }
  uint8_t keys[256];
  // Filling with 0xAA first means any byte that read() leaves untouched would make the count
  // nonzero. This proves all 256 bytes are written.
  std::memset(keys, 0xAA, sizeof keys);
  kit::keylatch::read(keys);
  EXPECT_EQ(downCount(keys), 0);
}

// The pending W tap would otherwise show once at this read. clear() drops it along with the held
// A.
TEST_F(KitKeyLatch, ClearForgetsHeldKeysAndPendingPresses) {
  kit::keylatch::take(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_A));
  kit::keylatch::take(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_W));
  kit::keylatch::take(keyEvent(SDL_KEYUP, SDL_SCANCODE_W));
  kit::keylatch::clear();
  uint8_t keys[256];
  kit::keylatch::read(keys);
  EXPECT_EQ(downCount(keys), 0);
}

}  // namespace

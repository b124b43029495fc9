// The keyboard map: physical keys to the DirectInput codes the game reads.
#include <gtest/gtest.h>

#include <map>

#include "kit/keymap.h"

namespace {

using kit::keymap::codeForKeyName;

// One lookup: the key's SDL name and the code the map must return for it.
struct KeyCase {
  const char* name;  // SDL's name of the key
  int code;
};

// The keys the game reads: Escape, W A S D and the four arrows.
TEST(KitKeyMap, TheGamesKeys) {
  for (KeyCase k : {KeyCase{"Escape", 1},
                    {"W", 17},
                    {"A", 30},
                    {"S", 31},
                    {"D", 32},
                    {"Up", 200},
                    {"Left", 203},
                    {"Right", 205},
                    {"Down", 208}}) {
    EXPECT_EQ(codeForKeyName(k.name), k.code) << k.name;
  }
}

// Spread over the whole board, including the keypad, the function keys and the right-hand
// modifiers, whose codes lie above 128.
TEST(KitKeyMap, ASampleOfOtherKeys) {
  for (KeyCase k : {KeyCase{"1", 2},     {"0", 11},          {"Backspace", 14},
                    {"Tab", 15},         {"Q", 16},          {"P", 25},
                    {"Return", 28},      {"Left Ctrl", 29},  {"L", 38},
                    {"Left Shift", 42},  {"Z", 44},          {"/", 53},
                    {"Right Shift", 54}, {"Left Alt", 56},   {"Space", 57},
                    {"CapsLock", 58},    {"F1", 59},         {"F10", 68},
                    {"Numlock", 69},     {"Keypad 7", 71},   {"Keypad -", 74},
                    {"Keypad +", 78},    {"Keypad 0", 82},   {"Keypad .", 83},
                    {"F11", 87},         {"F12", 88},        {"Keypad Enter", 156},
                    {"Right Ctrl", 157}, {"Keypad /", 181},  {"Right Alt", 184},
                    {"Home", 199},       {"PageUp", 201},    {"End", 207},
                    {"PageDown", 209},   {"Insert", 210},    {"Delete", 211},
                    {"Left GUI", 219},   {"Right GUI", 220}, {"Application", 221}}) {
    EXPECT_EQ(codeForKeyName(k.name), k.code) << k.name;
  }
  // 0 is the answer for a name the map does not know.
  EXPECT_EQ(codeForKeyName("no such key"), 0);
  // A null name is expected to give 0 as well.
  EXPECT_EQ(codeForKeyName(nullptr), 0);
}

TEST(KitKeyMap, EveryKeyOfAFullKeyboardHasACode) {
  const char* keys[] = {
      "Escape",   "F1",          "F2",          "F3",          "F4",         "F5",
      "F6",       "F7",          "F8",          "F9",          "F10",        "F11",
      "F12",      "PrintScreen", "ScrollLock",  "Pause",       "`",          "1",
      "2",        "3",           "4",           "5",           "6",          "7",
      "8",        "9",           "0",           "-",           "=",          "Backspace",
      "Tab",      "Q",           "W",           "E",           "R",          "T",
      "Y",        "U",           "I",           "O",           "P",          "[",
      "]",        "\\",          "CapsLock",    "A",           "S",          "D",
      "F",        "G",           "H",           "J",           "K",          "L",
      ";",        "'",           "Return",      "Left Shift",  "Z",          "X",
      "C",        "V",           "B",           "N",           "M",          ",",
      ".",        "/",           "Right Shift", "Left Ctrl",   "Left GUI",   "Left Alt",
      "Space",    "Right Alt",   "Right GUI",   "Application", "Right Ctrl", "Insert",
      "Home",     "PageUp",      "Delete",      "End",         "PageDown",   "Up",
      "Left",     "Down",        "Right",       "Numlock",     "Keypad /",   "Keypad *",
      "Keypad -", "Keypad 7",    "Keypad 8",    "Keypad 9",    "Keypad +",   "Keypad 4",
      "Keypad 5", "Keypad 6",    "Keypad 1",    "Keypad 2",    "Keypad 3",   "Keypad Enter",
      "Keypad 0", "Keypad ."};
  // Guards the list itself: adding or dropping a name changes the count from 104 and fails here.
  EXPECT_EQ(sizeof keys / sizeof keys[0], 104u);
  for (const char* name : keys) EXPECT_NE(codeForKeyName(name), 0) << name;
  // The extra key left of Z on 105-key boards has no SDL name: USB usage 0x64.
  EXPECT_EQ(kit::keymap::codeForScancode(0x64), 0x56);
}

// Walks every scancode in [0, scancodeCount()). owner keeps the first scancode seen for each code,
// so a second scancode with the same code fails emplace and the message names both.
TEST(KitKeyMap, NoTwoKeysShareACode) {
  std::map<int, int> owner;
  for (int scancode = 0; scancode < kit::keymap::scancodeCount(); ++scancode) {
    const int code = kit::keymap::codeForScancode(scancode);
    if (code == 0)
      continue;
    // Every code found must lie from 1 to 255, so it can index a 256-byte key array.
    EXPECT_GT(code, 0);
    EXPECT_LT(code, 256);
    const auto [it, added] = owner.emplace(code, scancode);
    EXPECT_TRUE(added) << "code " << code << " for scancodes " << it->second << " and " << scancode;
  }
  // At least 105 distinct codes are expected: the 104 named keys plus the 105-key board's extra
  // key, checked just above.
  EXPECT_GE(owner.size(), 105u);
  // Scancodes outside the table, whether negative or far past scancodeCount(), must give 0.
  EXPECT_EQ(kit::keymap::codeForScancode(-1), 0);
  EXPECT_EQ(kit::keymap::codeForScancode(100000), 0);
}

}  // namespace

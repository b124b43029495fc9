// The kit's own message box: which keys and clicks close it, the font it
// picks for its text, and that its face shows that text at a readable size.
#include "kit/message_box.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using kit::msgbox::Step;

constexpr const char* kFontFailure =
    "\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xB3\xE3\x83\x88\xE8\xAA\xAD\xE8\xBE\xBC"
    "\xE5\xA4\xB1\xE6\x95\x97";  // "フォント読込失敗"
constexpr Uint32 kBox = 7;
constexpr Uint32 kGame = 3;
const SDL_Rect kButton{100, 60, 88, 28};

SDL_Event key(Uint32 type, SDL_Scancode code, Uint32 window = kBox, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.windowID = window;
  e.key.repeat = repeat;
  e.key.keysym.scancode = code;
  return e;
}
SDL_Event down(SDL_Scancode code, Uint32 window = kBox) {
  return key(SDL_KEYDOWN, code, window);
}
SDL_Event up(SDL_Scancode code, Uint32 window = kBox) {
  return key(SDL_KEYUP, code, window);
}
SDL_Event click(Uint32 type, int x, int y, Uint32 window = kBox, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  e.button.windowID = window;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}
SDL_Event windowClose(Uint32 window) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  e.window.windowID = window;
  return e;
}
SDL_Event quit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  return e;
}

struct Sequence {
  const char* name;
  std::vector<SDL_Event> events;
  Step last;  // what the last event does; every one before it leaves the box open
};

TEST(MessageBoxEvents, ClosesOnTheReleaseOfAKeyPressedWhileOpen) {
  const Sequence cases[] = {
      {"Return", {down(SDL_SCANCODE_RETURN), up(SDL_SCANCODE_RETURN)}, Step::Close},
      {"keypad Enter", {down(SDL_SCANCODE_KP_ENTER), up(SDL_SCANCODE_KP_ENTER)}, Step::Close},
      {"Escape", {down(SDL_SCANCODE_ESCAPE), up(SDL_SCANCODE_ESCAPE)}, Step::Close},
      {"Space", {down(SDL_SCANCODE_SPACE), up(SDL_SCANCODE_SPACE)}, Step::Close},
      // With no window manager the keyboard may still be with the game's window.
      {"Return to the game's window",
       {down(SDL_SCANCODE_RETURN, kGame), up(SDL_SCANCODE_RETURN, kGame)},
       Step::Close},
      {"Return held with repeats",
       {down(SDL_SCANCODE_RETURN), key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, kBox, 1),
        up(SDL_SCANCODE_RETURN)},
       Step::Close},
      // Escape held when the box came (the game's own quit key) must not
      // close it, nor reach the game as a fresh press.
      {"release of a key held from before", {up(SDL_SCANCODE_ESCAPE)}, Step::Stay},
      {"repeat of a key held from before",
       {key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, kBox, 1), up(SDL_SCANCODE_ESCAPE)},
       Step::Stay},
      {"other key", {down(SDL_SCANCODE_W), up(SDL_SCANCODE_W)}, Step::Stay},
      {"Return down, Escape up", {down(SDL_SCANCODE_RETURN), up(SDL_SCANCODE_ESCAPE)}, Step::Stay},
      {"click on OK",
       {click(SDL_MOUSEBUTTONDOWN, 110, 70), click(SDL_MOUSEBUTTONUP, 180, 80)},
       Step::Close},
      {"click beside OK",
       {click(SDL_MOUSEBUTTONDOWN, 20, 20), click(SDL_MOUSEBUTTONUP, 20, 20)},
       Step::Stay},
      {"press on OK, release beside it",
       {click(SDL_MOUSEBUTTONDOWN, 110, 70), click(SDL_MOUSEBUTTONUP, 20, 20)},
       Step::Stay},
      {"release on OK only", {click(SDL_MOUSEBUTTONUP, 110, 70)}, Step::Stay},
      {"right click on OK",
       {click(SDL_MOUSEBUTTONDOWN, 110, 70, kBox, SDL_BUTTON_RIGHT),
        click(SDL_MOUSEBUTTONUP, 110, 70, kBox, SDL_BUTTON_RIGHT)},
       Step::Stay},
      {"box's window closed", {windowClose(kBox)}, Step::Close},
      // What the game must still see: the box gives way and hands it on.
      {"game's window closed", {windowClose(kGame)}, Step::Yield},
      {"quit asked (SIGTERM)", {quit()}, Step::Yield},
  };
  for (const Sequence& c : cases) {
    kit::msgbox::Press press;
    for (size_t i = 0; i < c.events.size(); ++i) {
      const Step step = kit::msgbox::onEvent(&press, c.events[i], kBox, kButton);
      const Step want = i + 1 == c.events.size() ? c.last : Step::Stay;
      EXPECT_EQ(static_cast<int>(step), static_cast<int>(want)) << c.name << ", event " << i;
    }
  }
}

bool providesAll(const std::string& file, const std::vector<Uint32>& codes) {
  TTF_Font* font = TTF_OpenFont(file.c_str(), kit::msgbox::kTextSize);
  if (font == nullptr)
    return false;
  const bool all = std::all_of(codes.begin(), codes.end(),
                               [&](Uint32 c) { return TTF_GlyphIsProvided32(font, c) != 0; });
  TTF_CloseFont(font);
  return all;
}

class MessageBoxFace : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(TTF_Init(), 0); }
  void TearDown() override { TTF_Quit(); }
};

TEST_F(MessageBoxFace, PicksAnInstalledFontWithEveryCharacter) {
  const std::string japanese = kit::msgbox::fontFor(kFontFailure);
  ASSERT_FALSE(japanese.empty()) << "no installed font draws Japanese (fonts-ipafont-gothic)";
  EXPECT_TRUE(
      providesAll(japanese, {0x30D5, 0x30A9, 0x30F3, 0x30C8, 0x8AAD, 0x8FBC, 0x5931, 0x6557}));
  EXPECT_FALSE(kit::msgbox::fontFor("remove failure").empty());
  // U+0378 is unassigned: no font has it, and no box is better than boxes
  // of garbage.
  EXPECT_EQ(kit::msgbox::fontFor("ab\xCD\xB8"), "");
}

// Bounds of the pixels darker than mid-grey inside `area`.
SDL_Rect inkBounds(SDL_Surface* face, const SDL_Rect& area) {
  int left = area.x + area.w, top = area.y + area.h, right = -1, bottom = -1;
  SDL_LockSurface(face);
  for (int y = area.y; y < area.y + area.h; ++y) {
    const auto* row =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(face->pixels) + y * face->pitch);
    for (int x = area.x; x < area.x + area.w; ++x) {
      Uint8 r = 0, g = 0, b = 0;
      SDL_GetRGB(row[x], face->format, &r, &g, &b);
      if (r + g + b >= 3 * 128)
        continue;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
  }
  SDL_UnlockSurface(face);
  return right < 0 ? SDL_Rect{0, 0, 0, 0} : SDL_Rect{left, top, right - left + 1, bottom - top + 1};
}

TEST_F(MessageBoxFace, ShowsTheTextAtItsSizeAboveTheButton) {
  const std::string file = kit::msgbox::fontFor(kFontFailure);
  ASSERT_FALSE(file.empty());
  kit::msgbox::Layout layout;
  SDL_Surface* face = kit::msgbox::render(kFontFailure, file, &layout);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->w, layout.width);
  EXPECT_EQ(face->h, layout.height);
  SDL_Rect whole{0, 0, face->w, face->h};
  SDL_Rect inside{};
  EXPECT_TRUE(SDL_IntersectRect(&layout.text, &whole, &inside));
  EXPECT_TRUE(SDL_RectEquals(&inside, &layout.text)) << "the text fits the box";
  EXPECT_LE(layout.text.y + layout.text.h, layout.button.y) << "the text is above the button";

  // Eight full-width characters of a 20-pixel face: about 160 by 18 pixels
  // of ink. Missing glyphs or bytes drawn as Latin-1 would be far off.
  const SDL_Rect ink = inkBounds(face, layout.text);
  EXPECT_GE(ink.w, 8 * 16);
  EXPECT_LE(ink.w, 8 * kit::msgbox::kTextSize);
  EXPECT_GE(ink.h, 14);
  EXPECT_LE(ink.h, kit::msgbox::kTextSize + 2);
  // "OK" is written on the button.
  const SDL_Rect label{layout.button.x + 3, layout.button.y + 3, layout.button.w - 6,
                       layout.button.h - 6};
  EXPECT_GT(inkBounds(face, label).w, 8);
  SDL_FreeSurface(face);

  EXPECT_EQ(kit::msgbox::render(kFontFailure, "/nonexistent.ttf", &layout), nullptr);
}

}  // namespace

// The kit's own message box: a small window with the text and an OK button,
// drawn with SDL_ttf in an installed font that has every character of the
// text, which takes the keyboard with or without a window manager.
#pragma once

#include <SDL.h>

#include <string>

namespace kit::msgbox {

// Point size of the box's text.
constexpr int kTextSize = 20;

// The first installed font file that has a glyph for every character of
// `text` (UTF-8), or "" when none has.
std::string fontFor(const char* text);

struct Layout {
  int width = 0;
  int height = 0;
  SDL_Rect text{};    // where the text is drawn
  SDL_Rect button{};  // the OK button
};

// The box's face, text and OK button, as a new surface (free it with
// SDL_FreeSurface); nullptr when the font cannot draw it.
SDL_Surface* render(const char* text, const std::string& fontFile, Layout* layout);

// What one event does to an open box.
enum class Step {
  Stay,
  Close,  // the player closed it
  Yield,  // the box closes and the event is the game's (quit, its window closed)
};

// The press that is under way: a box closes when the key or button that went
// down while it was open comes up, so the game never sees that key.
struct Press {
  SDL_Scancode key = SDL_SCANCODE_UNKNOWN;
  bool button = false;
};

Step onEvent(Press* press, const SDL_Event& event, Uint32 boxWindow, const SDL_Rect& button);

// Shows the box over `parent` (may be null) and returns once it is closed.
// False when no box could be shown (no font or no window); nothing was shown.
bool show(const char* text, const char* caption, SDL_Window* parent);

}  // namespace kit::msgbox

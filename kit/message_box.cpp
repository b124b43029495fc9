// The kit's own message box. SDL's X11 box draws with the X server's core
// fonts in the process's locale, so Japanese text shows as garbage, and with
// no window manager it never gets the keyboard; this one draws its text with
// SDL_ttf and takes the input focus itself.
#include "kit/message_box.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <vector>

namespace kit::msgbox {
namespace {

// Debian's fonts, Japanese-capable first (fonts-ipafont-gothic,
// fonts-vlgothic, fonts-droid-fallback, fonts-noto-cjk), then Latin.
constexpr const char* kFontFiles[] = {
    "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf",
    "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
    "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf",
    "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

constexpr int kMargin = 24;
constexpr int kStrip = 48;  // height of the button strip at the bottom
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 28;
constexpr int kMinWidth = 240;
constexpr SDL_Color kInk{0, 0, 0, 255};

// Code points of a UTF-8 string; a malformed byte becomes U+FFFD.
std::vector<Uint32> codePoints(const char* text) {
  std::vector<Uint32> out;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0) {
    int extra = 0;
    Uint32 cp = *p;
    if (cp >= 0xF0 && cp < 0xF8) {
      extra = 3;
      cp &= 0x07;
    } else if (cp >= 0xE0) {
      extra = 2;
      cp &= 0x0F;
    } else if (cp >= 0xC0) {
      extra = 1;
      cp &= 0x1F;
    } else if (cp >= 0x80) {
      cp = 0xFFFD;
    }
    ++p;
    for (int i = 0; i < extra; ++i, ++p) {
      if ((*p & 0xC0) != 0x80) {
        cp = 0xFFFD;
        break;
      }
      cp = (cp << 6) | (*p & 0x3F);
    }
    out.push_back(cp);
  }
  return out;
}

bool drawsAll(const char* file, const std::vector<Uint32>& text) {
  TTF_Font* font = TTF_OpenFont(file, kTextSize);
  if (font == nullptr)
    return false;
  const bool all = std::all_of(text.begin(), text.end(),
                               [&](Uint32 cp) { return TTF_GlyphIsProvided32(font, cp) != 0; });
  TTF_CloseFont(font);
  return all;
}

Uint32 rgb(const SDL_Surface* s, int r, int g, int b) {
  return SDL_MapRGB(s->format, static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b));
}

bool inside(const SDL_Rect& r, int x, int y) {
  const SDL_Point p{x, y};
  return SDL_PointInRect(&p, &r) == SDL_TRUE;
}

bool closesBox(SDL_Scancode key) {
  return key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER || key == SDL_SCANCODE_ESCAPE ||
         key == SDL_SCANCODE_SPACE;
}

void paint(SDL_Window* window, SDL_Surface* face) {
  SDL_Surface* target = SDL_GetWindowSurface(window);
  if (target == nullptr)
    return;
  SDL_BlitSurface(face, nullptr, target, nullptr);
  SDL_UpdateWindowSurface(window);
}

}  // namespace

std::string fontFor(const char* text) {
  if (text == nullptr || TTF_Init() != 0)
    return "";
  const std::vector<Uint32> wanted = codePoints(text);
  std::string found;
  for (const char* file : kFontFiles) {
    if (drawsAll(file, wanted)) {
      found = file;
      break;
    }
  }
  TTF_Quit();
  return found;
}

SDL_Surface* render(const char* text, const std::string& fontFile, Layout* layout) {
  if (text == nullptr || TTF_Init() != 0)
    return nullptr;
  SDL_Surface* face = nullptr;
  TTF_Font* font = TTF_OpenFont(fontFile.c_str(), kTextSize);
  SDL_Surface* words =
      font != nullptr && text[0] != '\0' ? TTF_RenderUTF8_Blended(font, text, kInk) : nullptr;
  SDL_Surface* ok = font != nullptr ? TTF_RenderUTF8_Blended(font, "OK", kInk) : nullptr;
  const bool ready = font != nullptr && ok != nullptr && (words != nullptr || text[0] == '\0');
  if (ready) {
    Layout l;
    const int textWidth = words != nullptr ? words->w : 0;
    const int textHeight = words != nullptr ? words->h : TTF_FontHeight(font);
    l.width = std::max(kMinWidth, textWidth + 2 * kMargin);
    l.height = kMargin + textHeight + kMargin + kStrip;
    l.text = {kMargin, kMargin, textWidth, textHeight};
    l.button = {l.width - 12 - kButtonWidth, l.height - kStrip + (kStrip - kButtonHeight) / 2,
                kButtonWidth, kButtonHeight};
    face = SDL_CreateRGBSurfaceWithFormat(0, l.width, l.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (face != nullptr) {
      // A grey frame keeps the box apart from a white screen when no window
      // manager draws one.
      SDL_FillRect(face, nullptr, rgb(face, 128, 128, 128));
      const SDL_Rect paper{1, 1, l.width - 2, l.height - 2};
      SDL_FillRect(face, &paper, rgb(face, 255, 255, 255));
      const SDL_Rect strip{1, l.height - kStrip, l.width - 2, kStrip - 1};
      SDL_FillRect(face, &strip, rgb(face, 240, 240, 240));
      SDL_FillRect(face, &l.button, rgb(face, 0, 120, 215));
      const SDL_Rect inner{l.button.x + 2, l.button.y + 2, l.button.w - 4, l.button.h - 4};
      SDL_FillRect(face, &inner, rgb(face, 225, 225, 225));
      if (words != nullptr) {
        SDL_Rect at = l.text;
        SDL_BlitSurface(words, nullptr, face, &at);
      }
      SDL_Rect okAt{l.button.x + (l.button.w - ok->w) / 2, l.button.y + (l.button.h - ok->h) / 2,
                    ok->w, ok->h};
      SDL_BlitSurface(ok, nullptr, face, &okAt);
      if (layout != nullptr)
        *layout = l;
    }
  }
  SDL_FreeSurface(words);
  SDL_FreeSurface(ok);
  if (font != nullptr)
    TTF_CloseFont(font);
  TTF_Quit();
  return face;
}

Step onEvent(Press* press, const SDL_Event& event, Uint32 boxWindow, const SDL_Rect& button) {
  switch (event.type) {
    case SDL_QUIT:
      return Step::Yield;
    case SDL_WINDOWEVENT:
      if (event.window.event != SDL_WINDOWEVENT_CLOSE)
        return Step::Stay;
      return event.window.windowID == boxWindow ? Step::Close : Step::Yield;
    case SDL_KEYDOWN:
      // Whichever window has the keyboard, the box is the one being answered.
      if (event.key.repeat == 0 && closesBox(event.key.keysym.scancode))
        press->key = event.key.keysym.scancode;
      return Step::Stay;
    case SDL_KEYUP:
      return press->key != SDL_SCANCODE_UNKNOWN && event.key.keysym.scancode == press->key
                 ? Step::Close
                 : Step::Stay;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.windowID == boxWindow && event.button.button == SDL_BUTTON_LEFT)
        press->button = inside(button, event.button.x, event.button.y);
      return Step::Stay;
    case SDL_MOUSEBUTTONUP:
      if (event.button.windowID != boxWindow || event.button.button != SDL_BUTTON_LEFT)
        return Step::Stay;
      if (press->button && inside(button, event.button.x, event.button.y))
        return Step::Close;
      press->button = false;
      return Step::Stay;
    default:
      return Step::Stay;
  }
}

bool show(const char* text, const char* caption, SDL_Window* parent) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
    return false;
  const std::string file = fontFor(text);
  if (file.empty())
    return false;
  Layout layout;
  SDL_Surface* face = render(text, file, &layout);
  if (face == nullptr)
    return false;
  SDL_Window* box = SDL_CreateWindow(caption != nullptr ? caption : "", SDL_WINDOWPOS_CENTERED,
                                     SDL_WINDOWPOS_CENTERED, layout.width, layout.height,
                                     SDL_WINDOW_ALWAYS_ON_TOP);
  if (box == nullptr) {
    SDL_FreeSurface(face);
    return false;
  }
  if (parent != nullptr)
    SDL_SetWindowModalFor(box, parent);
  // The game hides the pointer; the OK button wants it.
  const int pointer = SDL_ShowCursor(SDL_QUERY);
  SDL_ShowCursor(SDL_ENABLE);
  // With no window manager nobody else gives the box the keyboard.
  SDL_RaiseWindow(box);
  SDL_SetWindowInputFocus(box);
  paint(box, face);

  const Uint32 id = SDL_GetWindowID(box);
  Press press;
  std::vector<SDL_Event> forGame;
  // Polled, never waited for: SDL 2.26's wait can leave its wake-up message
  // aimed at this window after it is gone, and that X error ends the program.
  int idle = 0;
  for (bool open = true; open;) {
    SDL_Event event;
    if (SDL_PollEvent(&event) == 0) {
      if (++idle % 10 == 0)
        paint(box, face);  // cheap, and no expose event is ever missed
      SDL_Delay(10);
      continue;
    }
    switch (onEvent(&press, event, id, layout.button)) {
      case Step::Close:
        open = false;
        break;
      case Step::Yield:
        forGame.push_back(event);
        open = false;
        break;
      case Step::Stay:
        if (event.type == SDL_WINDOWEVENT && event.window.windowID == id)
          paint(box, face);
        break;
    }
  }
  SDL_DestroyWindow(box);
  SDL_FreeSurface(face);
  SDL_ShowCursor(pointer);
  for (SDL_Event& event : forGame) SDL_PushEvent(&event);
  return true;
}

}  // namespace kit::msgbox

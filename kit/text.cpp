// Fonts and text: the process's private font registrations, font handles and
// text drawing. Every printable ASCII glyph is rendered once, when its font
// is created, into a body mask and an edge ring; drawing text is then plain
// copying with no font library call.
#include <SDL.h>
#include <SDL_ttf.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kit/core.h"
#include "kit/frontend.h"
#include "kit/kit.h"

namespace kit {
namespace {

// Shown when the face asked for was never registered, so a player still
// reads the screen (fonts-dejavu-core).
constexpr const char* kFallbackFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

constexpr int kFirstGlyph = 32;
constexpr int kLastGlyph = 126;
constexpr int kGlyphCount = kLastGlyph - kFirstGlyph + 1;
constexpr int kMaxEdge = 16;
constexpr int kMaxSize = 512;

enum Mask : uint8_t { Empty = 0, Edge = 1, Body = 2 };

struct Glyph {
  int left = 0;  // mask column 0 relative to the pen, edge included
  int width = 0;
  int height = 0;
  int advance = 0;
  std::vector<uint8_t> mask;
};

struct Font {
  core::FontInfo info;
  Glyph glyphs[kGlyphCount];
};

struct Registration {
  std::string path;
  std::string family;
  int count = 0;
};

std::vector<Font> gFonts;
std::vector<Registration> gRegistry;

int lineHeight(TTF_Font* font) {
  return TTF_FontAscent(font) - TTF_FontDescent(font);
}

// Opens `path` at the largest point size whose ascent + descent is at most
// `size` pixels (exactly `size` whenever some point size gives it).
TTF_Font* openSized(const char* path, int size, int* pointSize) {
  if (!core::isLoadableFile(path))
    return nullptr;
  TTF_Font* font = TTF_OpenFont(path, size);
  if (font == nullptr)
    return nullptr;
  auto heightAt = [&](int pt) { return TTF_SetFontSize(font, pt) == 0 ? lineHeight(font) : -1; };
  const int first = lineHeight(font);
  if (first <= 0) {
    TTF_CloseFont(font);
    return nullptr;
  }
  // Heights grow with the point size: start at the proportional guess.
  const int limit = 4 * kMaxSize;
  int pt =
      std::clamp(static_cast<int>(std::lround(static_cast<double>(size) * size / first)), 1, limit);
  int h = heightAt(pt);
  while (pt > 1 && h > size) h = heightAt(--pt);
  while (h >= 0 && h <= size && pt < limit) {
    const int above = heightAt(pt + 1);
    if (above < 0 || above > size)
      break;
    ++pt;
    h = above;
  }
  if (h <= 0 || h > size || heightAt(pt) != h) {
    TTF_CloseFont(font);
    return nullptr;
  }
  *pointSize = pt;
  return font;
}

// Disc of radius `edge`: a rounded ring like an outline stroke.
std::vector<std::pair<int, int>> ringOffsets(int edge) {
  std::vector<std::pair<int, int>> offsets;
  for (int dy = -edge; dy <= edge; ++dy) {
    for (int dx = -edge; dx <= edge; ++dx) {
      if ((dx != 0 || dy != 0) && dx * dx + dy * dy <= edge * edge + edge) {
        offsets.emplace_back(dx, dy);
      }
    }
  }
  return offsets;
}

// A glyph the face cannot give simply draws nothing and takes no room.
void renderGlyph(TTF_Font* font, int ch, int size, int edge,
                 const std::vector<std::pair<int, int>>& ring, Glyph* glyph) {
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  if (TTF_GlyphMetrics32(font, static_cast<Uint32>(ch), &minx, &maxx, &miny, &maxy, &advance) !=
      0) {
    return;
  }
  glyph->advance = advance;
  // A broken font can claim glyphs far larger than its size; draw none of those.
  // The rendered box is the advance by the font's height, which such a font
  // can make thousands of pixels even when the glyph's own outline is empty.
  const int limit = 4 * size;
  if (ch == ' ' || maxx - minx > limit || maxy - miny > limit || advance > limit ||
      TTF_FontHeight(font) > limit) {
    return;
  }
  // Solid rendering: one bit per pixel, no antialiasing.
  SDL_Surface* surface =
      TTF_RenderGlyph32_Solid(font, static_cast<Uint32>(ch), SDL_Color{255, 255, 255, 255});
  if (surface == nullptr)
    return;
  const int w = surface->w + 2 * edge;
  const int h = surface->h + 2 * edge;
  glyph->left = std::min(0, minx) - edge;
  glyph->width = w;
  glyph->height = h;
  glyph->mask.assign(static_cast<size_t>(w) * h, Empty);
  SDL_LockSurface(surface);
  for (int y = 0; y < surface->h; ++y) {
    const auto* row =
        static_cast<const uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch;
    for (int x = 0; x < surface->w; ++x) {
      if (row[x] != 0)
        glyph->mask[static_cast<size_t>(y + edge) * w + x + edge] = Body;
    }
  }
  SDL_UnlockSurface(surface);
  SDL_FreeSurface(surface);
  std::vector<uint8_t>& mask = glyph->mask;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (mask[static_cast<size_t>(y) * w + x] != Body)
        continue;
      for (const auto& [dx, dy] : ring) {
        uint8_t& m = mask[static_cast<size_t>(y + dy) * w + x + dx];
        if (m == Empty)
          m = Edge;
      }
    }
  }
}

int createFont(const char* face, int size, int fontType, int edgeSize, int italic) {
  if (!core::initialised() || gFonts.size() >= static_cast<size_t>(core::kMaxPerKind)) {
    return kNoHandle;
  }
  if (size <= 0)
    size = 16;
  size = std::min(size, kMaxSize);
  const int edge = (fontType & 1) != 0 ? std::clamp(edgeSize < 0 ? 1 : edgeSize, 0, kMaxEdge) : 0;

  // The latest registration of the face wins, as when a file is added twice.
  std::vector<std::string> candidates;
  if (face != nullptr) {
    for (auto it = gRegistry.rbegin(); it != gRegistry.rend(); ++it) {
      if (strcasecmp(it->family.c_str(), face) == 0)
        candidates.push_back(it->path);
    }
  }
  candidates.push_back(kFallbackFace);

  for (const std::string& path : candidates) {
    int pointSize = 0;
    TTF_Font* ttf = openSized(path.c_str(), size, &pointSize);
    if (ttf == nullptr)
      continue;
    if (italic != 0)
      TTF_SetFontStyle(ttf, TTF_STYLE_ITALIC);
    Font font;
    font.info.file = path;
    font.info.pointSize = pointSize;
    font.info.lineHeight = lineHeight(ttf);
    font.info.edge = edge;
    const auto ring = ringOffsets(edge);
    for (int ch = kFirstGlyph; ch <= kLastGlyph; ++ch) {
      renderGlyph(ttf, ch, size, edge, ring, &font.glyphs[ch - kFirstGlyph]);
    }
    TTF_CloseFont(ttf);
    gFonts.push_back(std::move(font));
    return core::makeHandle(core::Kind::Font, static_cast<int>(gFonts.size()) - 1);
  }
  return kNoHandle;
}

const Font* findFont(int handle) {
  const int index = core::handleIndex(core::Kind::Font, handle);
  if (index < 0 || index >= static_cast<int>(gFonts.size()))
    return nullptr;
  return &gFonts[index];
}

const Glyph& glyphFor(const Font& font, unsigned char ch) {
  if (ch < kFirstGlyph || ch > kLastGlyph)
    ch = '?';
  return font.glyphs[ch - kFirstGlyph];
}

// Paints every mask pixel equal to `which`, the edges of the whole line first
// so that no glyph's ring covers its neighbour's body.
void paintPass(const Font& font, int x, int y, const char* text, uint8_t which, uint32_t colour) {
  const int edge = font.info.edge;
  int64_t pen = int64_t{x} + edge;
  for (const char* p = text; *p != '\0'; ++p) {
    const Glyph& g = glyphFor(font, static_cast<unsigned char>(*p));
    const int64_t left = pen + g.left;
    const int64_t top = y;
    for (int gy = 0; gy < g.height; ++gy) {
      const int64_t sy = top + gy;
      if (sy < 0)
        continue;
      if (sy >= kScreenHeight)
        break;
      uint32_t* row = core::pixels() + sy * kScreenWidth;
      const uint8_t* m = g.mask.data() + static_cast<size_t>(gy) * g.width;
      for (int gx = 0; gx < g.width; ++gx) {
        const int64_t sx = left + gx;
        if (m[gx] == which && sx >= 0 && sx < kScreenWidth)
          row[sx] = colour;
      }
    }
    pen += g.advance;
    if (pen > kScreenWidth + kMaxSize)
      break;
  }
}

void drawString(int x, int y, const char* text, uint32_t colour, int fontHandle,
                uint32_t edgeColour) {
  frontend::recordCall(frontend::Call::Text, fontHandle, text, 0, 0, 0, x, y, colour);

  const Font* font = findFont(fontHandle);
  if (font == nullptr || text == nullptr)
    return;
  if (font->info.edge > 0)
    paintPass(*font, x, y, text, Edge, edgeColour & 0xFFFFFFu);
  paintPass(*font, x, y, text, Body, colour & 0xFFFFFFu);
}

}  // namespace

namespace core {

const FontInfo* font(int handle) {
  const Font* f = findFont(handle);
  return f != nullptr ? &f->info : nullptr;
}

void releaseFonts() {
  gFonts.clear();
  gFonts.shrink_to_fit();
}

void forgetPrivateFonts() {
  gRegistry.clear();
}

}  // namespace core

int CreateFontToHandle(const char* face, int size, int /*thickness*/, int fontType, int /*charSet*/,
                       int edgeSize, int italic, int /*reuseHandle*/) {
  const int handle = createFont(face, size, fontType, edgeSize, italic);
  frontend::recordCall(frontend::Call::CreateFont, handle, face, size, edgeSize);
  return handle;
}

void drawText(int x, int y, const char* text, uint32_t colour, int font, uint32_t edgeColour,
              int /*vertical*/) {
  drawString(x, y, text, colour, font, edgeColour);
}

void drawFormattedText(int x, int y, uint32_t colour, int font, const char* format, ...) {
  char text[1024] = "";
  if (format != nullptr) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
  }
  drawString(x, y, text, colour, font, 0);
}

namespace {

// Why `path` could not be registered, with the folder it was looked for in,
// so that a player who started the game elsewhere sees where it looked.
std::string registrationFailure(const char* path, const std::string& fontError) {
  std::string why;
  struct stat info;
  if (path == nullptr || path[0] == '\0') {
    why = "no file named";
  } else if (stat(path, &info) != 0) {
    why = errno == ENOENT ? "not found" : std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    why = "not a regular file";
  } else if (info.st_size == 0) {
    why = "empty";
  } else if (static_cast<uint64_t>(info.st_size) > core::kMaxAssetBytes) {
    why = "far too large for a font (over " + std::to_string(core::kMaxAssetBytes >> 20) + " MB)";
  } else {
    why = "not a font that can be read";
    if (!fontError.empty())
      why += " (" + fontError + ")";
  }
  char folder[4096];
  const bool known = getcwd(folder, sizeof folder) != nullptr;
  return std::string("font file \"") + (path != nullptr ? path : "") + "\" " + why +
         " in the folder " + (known ? folder : "(unknown)") +
         ", the folder the game was started in and reads its files from";
}

}  // namespace

int addPrivateFont(const char* path) {
  int added = 0;
  std::string fontError;
  if (core::isLoadableFile(path) && TTF_Init() == 0) {
    if (TTF_Font* font = TTF_OpenFont(path, 16)) {
      const char* family = TTF_FontFaceFamilyName(font);
      auto it = std::find_if(gRegistry.begin(), gRegistry.end(),
                             [&](const Registration& r) { return r.path == path; });
      if (it != gRegistry.end()) {
        ++it->count;
      } else {
        gRegistry.push_back({path, family != nullptr ? family : "", 1});
      }
      added = 1;
      TTF_CloseFont(font);
    } else {
      fontError = TTF_GetError();
    }
    TTF_Quit();
  }
  core::setFailureDetail(added != 0 ? std::string() : registrationFailure(path, fontError));
  frontend::recordCall(frontend::Call::AddFont, added, path);
  return added;
}

int removePrivateFont(const char* path) {
  core::setFailureDetail("");
  int removed = 0;
  if (path != nullptr && frontend::allowFontRemoval()) {
    auto it = std::find_if(gRegistry.begin(), gRegistry.end(),
                           [&](const Registration& r) { return r.path == path; });
    if (it != gRegistry.end()) {
      if (--it->count == 0)
        gRegistry.erase(it);
      removed = 1;
    }
  }
  frontend::recordCall(frontend::Call::RemoveFont, removed, path);
  return removed;
}

}  // namespace kit

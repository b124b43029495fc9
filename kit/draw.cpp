// The software back buffer and what draws into it: boxes, blend modes and
// images. Blending is done here, pixel by pixel, because the GPU path cannot
// subtract exactly on every machine (Xvfb's renderer refuses the mode).
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kit/core.h"
#include "kit/frontend.h"
#include "kit/kit.h"

namespace kit {
namespace {

uint32_t gBackBuffer[kScreenWidth * kScreenHeight];
int gBlendMode = BlendNone;
int gBlendParam = 255;
std::vector<core::Graphic> gGraphics;

// The decoder's own answer is checked too: nothing in the game comes close.
constexpr int kMaxImageSide = 16384;

inline uint32_t channel(uint32_t pixel, int shift) {
  return (pixel >> shift) & 0xFFu;
}

// dst - src * weight / 255 per channel, never below 0 (weight 0..255).
inline uint32_t subtractPixel(uint32_t dst, uint32_t src, uint32_t weight) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t take = (channel(src, shift) * weight + 127) / 255;
    const uint32_t d = channel(dst, shift);
    out |= (d > take ? d - take : 0) << shift;
  }
  return out;
}

// src over dst with alpha 0..255.
inline uint32_t blendPixel(uint32_t dst, uint32_t src, uint32_t alpha) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t v =
        (channel(src, shift) * alpha + channel(dst, shift) * (255 - alpha) + 127) / 255;
    out |= v << shift;
  }
  return out;
}

// Writes one horizontal run of an already clipped box.
void boxRun(int x1, int x2, int y, uint32_t colour) {
  uint32_t* row = gBackBuffer + y * kScreenWidth;
  if (gBlendMode == BlendSubtract) {
    for (int x = x1; x < x2; ++x) row[x] = subtractPixel(row[x], colour, gBlendParam);
  } else {
    std::fill(row + x1, row + x2, colour);
  }
}

int decodeImage(const char* path) {
  if (!core::initialised() || gGraphics.size() >= static_cast<size_t>(core::kMaxPerKind))
    return kNoHandle;
  // The decoder gets the file's bytes only once their structure holds: a
  // chunk claiming more than the file has made it inflate stale data for
  // minutes.
  std::vector<uint8_t> bytes;
  if (!core::readAssetFile(path, &bytes) || !core::pngWellFormed(bytes.data(), bytes.size()))
    return kNoHandle;
  // PNG only: the other readers of SDL_image trust forged headers and leak.
  SDL_RWops* file = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (file == nullptr)
    return kNoHandle;
  SDL_Surface* loaded = IMG_LoadPNG_RW(file);
  SDL_RWclose(file);
  if (loaded == nullptr)
    return kNoHandle;
  if (loaded->w <= 0 || loaded->h <= 0 || loaded->w > kMaxImageSide || loaded->h > kMaxImageSide) {
    SDL_FreeSurface(loaded);
    return kNoHandle;
  }
  // Converting gives straight-alpha ARGB; a colour key becomes alpha 0 and an
  // image without alpha comes out opaque.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (argb == nullptr)
    return kNoHandle;
  core::Graphic g;
  g.width = argb->w;
  g.height = argb->h;
  g.pixels.resize(static_cast<size_t>(g.width) * static_cast<size_t>(g.height));
  SDL_LockSurface(argb);
  for (int y = 0; y < g.height; ++y) {
    const auto* row =
        static_cast<const uint8_t*>(argb->pixels) + static_cast<ptrdiff_t>(y) * argb->pitch;
    std::memcpy(&g.pixels[static_cast<size_t>(y) * g.width], row, sizeof(uint32_t) * g.width);
  }
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  gGraphics.push_back(std::move(g));
  return core::makeHandle(core::Kind::Graphic, static_cast<int>(gGraphics.size()) - 1);
}

}  // namespace

namespace core {

uint32_t* pixels() {
  return gBackBuffer;
}

const Graphic* graphic(int handle) {
  const int index = handleIndex(Kind::Graphic, handle);
  if (index < 0 || index >= static_cast<int>(gGraphics.size()))
    return nullptr;
  return &gGraphics[index];
}

void releaseGraphics() {
  gGraphics.clear();
  gGraphics.shrink_to_fit();
  gBlendMode = BlendNone;
  gBlendParam = 255;
}

}  // namespace core

const uint32_t* backBuffer() {
  return gBackBuffer;
}

void setDrawTargetBackBuffer() {
  frontend::noteCall();
}

void setBlendMode(int mode, int param) {
  frontend::noteCall();
  gBlendMode = mode == BlendSubtract ? BlendSubtract : BlendNone;
  gBlendParam = std::clamp(param, 0, 255);
}

void drawBox(int x1, int y1, int x2, int y2, uint32_t colour, int fill) {
  frontend::recordCall(frontend::Call::Box, kNoHandle, nullptr, x2, y2, fill, x1, y1, colour);

  if (x2 <= x1 || y2 <= y1)
    return;
  colour &= 0xFFFFFFu;
  const int cx1 = std::max(x1, 0);
  const int cy1 = std::max(y1, 0);
  const int cx2 = std::min(x2, kScreenWidth);
  const int cy2 = std::min(y2, kScreenHeight);
  if (cx1 >= cx2 || cy1 >= cy2)
    return;
  if (fill != 0) {
    for (int y = cy1; y < cy2; ++y) boxRun(cx1, cx2, y, colour);
    return;
  }
  // The outline: the first and last row and column of the filled area.
  const int last_x = x2 - 1;
  const int last_y = y2 - 1;
  if (y1 >= 0)
    boxRun(cx1, cx2, y1, colour);
  if (last_y != y1 && last_y < kScreenHeight)
    boxRun(cx1, cx2, last_y, colour);
  const int inner_y1 = std::max(y1 + 1, 0);
  const int inner_y2 = std::min(last_y, kScreenHeight);
  for (int y = inner_y1; y < inner_y2; ++y) {
    if (x1 >= 0)
      boxRun(x1, x1 + 1, y, colour);
    if (last_x != x1 && last_x < kScreenWidth)
      boxRun(last_x, last_x + 1, y, colour);
  }
}

void drawGraphic(int x, int y, int handle, int transparent) {
  frontend::recordCall(frontend::Call::Graphic, handle, nullptr, gBlendMode, 0, 0, x, y);

  const core::Graphic* g = core::graphic(handle);
  if (g == nullptr)
    return;
  // 64-bit bounds: x and y may be anywhere in the int range.
  const int64_t left = std::max<int64_t>(x, 0);
  const int64_t top = std::max<int64_t>(y, 0);
  const int64_t right = std::min<int64_t>(int64_t{x} + g->width, kScreenWidth);
  const int64_t bottom = std::min<int64_t>(int64_t{y} + g->height, kScreenHeight);
  if (left >= right || top >= bottom)
    return;
  const bool useAlpha = transparent != 0;
  for (int64_t sy = top; sy < bottom; ++sy) {
    uint32_t* dst = gBackBuffer + sy * kScreenWidth;
    const uint32_t* src = g->pixels.data() + (sy - y) * g->width;
    for (int64_t sx = left; sx < right; ++sx) {
      const uint32_t pixel = src[sx - x];
      const uint32_t alpha = useAlpha ? pixel >> 24 : 255u;
      if (alpha == 0)
        continue;
      if (gBlendMode == BlendSubtract) {
        dst[sx] = subtractPixel(dst[sx], pixel, (alpha * gBlendParam + 127) / 255);
      } else {
        dst[sx] = blendPixel(dst[sx], pixel & 0xFFFFFFu, alpha);
      }
    }
  }
}

int loadImage(const char* path, int /*flags*/) {
  const int handle = decodeImage(path);
  frontend::recordCall(frontend::Call::LoadImage, handle, path);
  return handle;
}

}  // namespace kit

// The letterbox of the 640x480 picture, worked out from the output's real size.
#include "kit/screenfit.h"

#include "kit/kit.h"

namespace kit::screenfit {

SDL_Rect pictureRect(int width, int height) {
  if (width <= 0 || height <= 0)
    return SDL_Rect{0, 0, kScreenWidth, kScreenHeight};
  SDL_Rect r{0, 0, width, height};
  // Compared as cross products: no rounding decides which side is filled.
  if (width * kScreenHeight <= height * kScreenWidth) {
    r.h = (width * kScreenHeight + kScreenWidth / 2) / kScreenWidth;
  } else {
    r.w = (height * kScreenWidth + kScreenHeight / 2) / kScreenHeight;
  }
  r.x = (width - r.w) / 2;
  r.y = (height - r.h) / 2;
  return r;
}

}  // namespace kit::screenfit

// Where the 640x480 picture goes on a window of any size.
#pragma once

#include <SDL.h>

namespace kit::screenfit {

// The picture as large as fits in an output of width x height pixels with
// its shape kept, centred; the rest of the output is the black bars.
SDL_Rect pictureRect(int width, int height);

}  // namespace kit::screenfit

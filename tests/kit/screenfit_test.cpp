// The 640x480 picture fitted to windows of any size: shape kept, centred,
// the rest left for black bars.
#include <gtest/gtest.h>

#include "kit/screenfit.h"

namespace {

struct FitCase {
  int width, height;  // the output
  int x, y, w, h;     // where the picture goes
};

TEST(KitScreenFit, PictureFillsOneSideAndIsCentred) {
  for (const FitCase& c : {
           FitCase{640, 480, 0, 0, 640, 480},        // 1:1
           FitCase{1280, 960, 0, 0, 1280, 960},      // 2:1, no bars
           FitCase{1280, 1024, 0, 32, 1280, 960},    // 5:4, bars above and below
           FitCase{1920, 1080, 240, 0, 1440, 1080},  // 16:9, scale 2.25, bars at the sides
           FitCase{1366, 768, 171, 0, 1024, 768},    // odd bar widths: one pixel more right
           FitCase{800, 600, 0, 0, 800, 600},        // 1.25
           FitCase{320, 240, 0, 0, 320, 240},        // smaller than the picture
           FitCase{1000, 600, 100, 0, 800, 600},     // a window made wider
           FitCase{641, 480, 0, 0, 640, 480},        // one column over: a bar of 1
           FitCase{3840, 2160, 480, 0, 2880, 2160},  // 4K
           FitCase{1080, 1920, 0, 555, 1080, 810},   // portrait
       }) {
    const SDL_Rect r = kit::screenfit::pictureRect(c.width, c.height);
    EXPECT_EQ(r.x, c.x) << c.width << "x" << c.height;
    EXPECT_EQ(r.y, c.y) << c.width << "x" << c.height;
    EXPECT_EQ(r.w, c.w) << c.width << "x" << c.height;
    EXPECT_EQ(r.h, c.h) << c.width << "x" << c.height;
  }
}

TEST(KitScreenFit, NoOutputSizeGivesThePictureAsItIs) {
  for (int bad : {0, -1}) {
    const SDL_Rect r = kit::screenfit::pictureRect(bad, bad);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.w, 640);
    EXPECT_EQ(r.h, 480);
  }
}

}  // namespace

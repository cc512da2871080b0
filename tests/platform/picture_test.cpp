// Where the picture lies in a client area that the window system sized, and
// the client pixel each point of it stands for: at the picture's four edges,
// just past them on the bars, and for views of several proportions.
#include "platform/picture.h"

#include <gtest/gtest.h>

namespace {

struct FitCase {
  const char* name;
  int32_t viewWidth, viewHeight;
  int32_t clientWidth, clientHeight;
  platform::Rect expected;
};

// The program's client is 640 x 480 unless the case says otherwise; its
// picture, the render target, is always 640 x 480.
const FitCase kFitCases[] = {
    {"the client size itself", 640, 480, 640, 480, {0, 0, 640, 480}},
    {"4:3, twice the client", 1280, 960, 640, 480, {0, 0, 1280, 960}},
    {"16:9: bars left and right", 1920, 1080, 640, 480, {240, 0, 1680, 1080}},
    {"5:4: bars above and below", 1280, 1024, 640, 480, {0, 32, 1280, 992}},
    {"portrait", 768, 1024, 640, 480, {0, 224, 768, 800}},
    {"a maximised window below a panel", 1274, 929, 640, 480, {18, 0, 1256, 929}},
    {"smaller than the client", 400, 400, 640, 480, {0, 50, 400, 350}},
    // The zoom that sized the window itself keeps the stretch over the
    // whole client, even where that is not quite 4:3.
    {"a zoomed client of its own size", 1380, 991, 1380, 991, {0, 0, 1380, 991}},
    {"a zoomed client put full screen", 1920, 1080, 1380, 991, {240, 0, 1680, 1080}},
};

TEST(PictureFit, IsTheLargestRectangleOfThePicturesProportionCentred) {
  for (const FitCase& c : kFitCases) {
    SCOPED_TRACE(c.name);
    const platform::Rect fit =
        platform::FitPicture(c.viewWidth, c.viewHeight, c.clientWidth, c.clientHeight, 640, 480);
    EXPECT_EQ(fit.left, c.expected.left);
    EXPECT_EQ(fit.top, c.expected.top);
    EXPECT_EQ(fit.right, c.expected.right);
    EXPECT_EQ(fit.bottom, c.expected.bottom);
    // Within a pixel of 4:3 unless the view is the client's own size.
    if (c.viewWidth != c.clientWidth || c.viewHeight != c.clientHeight) {
      const int32_t w = fit.right - fit.left;
      const int32_t h = fit.bottom - fit.top;
      EXPECT_LE(std::abs(w * 3 - h * 4), 4) << w << " x " << h;
      EXPECT_TRUE(w == c.viewWidth || h == c.viewHeight);
    }
  }
}

// Points given at a pixel's centre, as the back ends give them. The client
// pixel is checked as the program reads it: divided by its scale, the
// client's pixels per picture pixel.
TEST(PictureFit, EdgesOfThePictureMapToTheClientsEdgesAndTheBarsToNothing) {
  for (const FitCase& c : kFitCases) {
    SCOPED_TRACE(c.name);
    const platform::Rect r =
        platform::FitPicture(c.viewWidth, c.viewHeight, c.clientWidth, c.clientHeight, 640, 480);
    const double midX = (r.left + r.right) / 2 + 0.5;
    const double midY = (r.top + r.bottom) / 2 + 0.5;
    struct Point {
      const char* where;
      double x, y;
      bool inside;
      int32_t logicalX, logicalY;  // -1: the middle, not looked at
    };
    const Point points[] = {
        {"left edge", r.left + 0.5, midY, true, 0, -1},
        {"right edge", r.right - 0.5, midY, true, 639, -1},
        {"top edge", midX, r.top + 0.5, true, -1, 0},
        {"bottom edge", midX, r.bottom - 0.5, true, -1, 479},
        {"top left corner", r.left + 0.5, r.top + 0.5, true, 0, 0},
        {"bottom right corner", r.right - 0.5, r.bottom - 0.5, true, 639, 479},
        {"left of the picture", r.left - 0.5, midY, false, 0, -1},
        {"right of the picture", r.right + 0.5, midY, false, 639, -1},
        {"above the picture", midX, r.top - 0.5, false, -1, 0},
        {"below the picture", midX, r.bottom + 0.5, false, -1, 479},
    };
    for (const Point& p : points) {
      SCOPED_TRACE(p.where);
      // Bars exist only where the picture does not reach the view's edge.
      if (p.x < 0 || p.y < 0 || p.x > c.viewWidth || p.y > c.viewHeight) continue;
      int32_t x = -2;
      int32_t y = -2;
      EXPECT_EQ(
          platform::ClientPixelAt(r, p.x, p.y, c.clientWidth, c.clientHeight, 640, 480, &x, &y),
          p.inside);
      EXPECT_TRUE(x >= 0 && x < c.clientWidth && y >= 0 && y < c.clientHeight);
      // Off the picture the pixel is held at its nearest edge (for releases).
      if (p.logicalX >= 0) EXPECT_EQ(x * 640 / c.clientWidth, p.logicalX) << x;
      if (p.logicalY >= 0) EXPECT_EQ(y * 480 / c.clientHeight, p.logicalY) << y;
    }
  }
}

// Along a row of the view, each pixel's click gives back, through the
// program's division, the picture pixel painted there (sampled at the
// pixel's centre): with bars on a 16:9 view, and over a zoomed client of
// its own size whose pixels do not line up with the stretched picture's.
TEST(PictureFit, EveryViewPixelGivesThePicturePixelDrawnOnIt) {
  struct Case {
    const char* name;
    int32_t viewWidth, viewHeight, clientWidth, clientHeight;
  };
  const Case cases[] = {{"16:9 with bars", 1920, 1080, 640, 480},
                        {"zoomed client", 1380, 991, 1380, 991},
                        {"zoomed client put full screen", 1920, 1080, 1380, 991}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const platform::Rect r =
        platform::FitPicture(c.viewWidth, c.viewHeight, c.clientWidth, c.clientHeight, 640, 480);
    const int32_t width = r.right - r.left;
    int32_t previous = -1;
    for (int32_t vx = r.left; vx < r.right; ++vx) {
      int32_t x = 0;
      int32_t y = 0;
      ASSERT_TRUE(platform::ClientPixelAt(r, vx + 0.5, r.top + 0.5, c.clientWidth, c.clientHeight,
                                          640, 480, &x, &y))
          << vx;
      // The painted pixel, (vx - left + 0.5) * 640 / width, in whole numbers.
      const int32_t painted = ((vx - r.left) * 2 + 1) * 640 / (2 * width);
      const int32_t read = x * 640 / c.clientWidth;
      EXPECT_EQ(read, painted) << vx << ": client " << x;
      EXPECT_TRUE(read == previous || read == previous + 1) << vx;
      EXPECT_EQ(y, 0);
      previous = read;
    }
    EXPECT_EQ(previous, 639);
  }
}

}  // namespace

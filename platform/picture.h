// Where the presented picture lies in the client area, and which client
// pixel a point there stands for. Shared by both back ends: plain arithmetic.
//
// The program reckons in the client size it gave its window. Mostly the
// window has that size, and the picture is stretched over all of it. A
// window the window system sized itself (maximised under a compositor that
// places windows on its own, or put full screen by a window manager) shows
// the picture as large as fits instead, in the picture's own proportion and
// centred, with bars beside or above and below it; points are mapped back
// through the same rectangle, so the bars stand for no client pixel.
#pragma once
#include <cmath>
#include <cstdint>

#include "platform/types.h"

namespace platform {

// The rectangle of a view of viewWidth x viewHeight that shows a picture of
// pictureWidth x pictureHeight for a window whose client size is
// clientWidth x clientHeight.
inline Rect FitPicture(int32_t viewWidth, int32_t viewHeight, int32_t clientWidth,
                       int32_t clientHeight, int32_t pictureWidth, int32_t pictureHeight) {
  if ((viewWidth == clientWidth && viewHeight == clientHeight) || pictureWidth <= 0 ||
      pictureHeight <= 0 || viewWidth <= 0 || viewHeight <= 0) {
    return Rect{0, 0, viewWidth, viewHeight};
  }
  int64_t width = viewWidth;
  int64_t height = viewHeight;
  // Whichever side runs out first decides; the other keeps the proportion.
  if (int64_t{viewWidth} * pictureHeight <= int64_t{viewHeight} * pictureWidth) {
    height = int64_t{viewWidth} * pictureHeight / pictureWidth;
  } else {
    width = int64_t{viewHeight} * pictureWidth / pictureHeight;
  }
  const int32_t left = static_cast<int32_t>((viewWidth - width) / 2);
  const int32_t top = static_cast<int32_t>((viewHeight - height) / 2);
  return Rect{left, top, left + static_cast<int32_t>(width), top + static_cast<int32_t>(height)};
}

// The picture pixel, 0 to pictureSize - 1, at the point at of an axis along
// which the picture runs from start for span units. Painting samples the
// picture at each device pixel's centre with this, and clicks are mapped
// with it, so a click takes the pixel drawn under it.
inline int32_t PicturePixelAt(double at, double start, double span, int32_t pictureSize) {
  if (span <= 0.0 || pictureSize <= 0) return 0;
  const double pixel = std::floor((at - start) * pictureSize / span);
  return static_cast<int32_t>(std::fmin(std::fmax(pixel, 0.0), pictureSize - 1.0));
}

// The first client pixel of a picture pixel: the program divides client
// pixels by its scale (client pixels per picture pixel) and gets this
// picture pixel back, even where a zoomed client's pixels do not line up
// with the stretched picture's.
inline int32_t FirstClientPixel(int32_t picturePixel, int32_t pictureSize, int32_t clientSize) {
  if (pictureSize <= 0 || clientSize <= 0) return 0;
  const int64_t first = (int64_t{picturePixel} * clientSize + pictureSize - 1) / pictureSize;
  return static_cast<int32_t>(first < clientSize ? first : clientSize - 1);
}

// The client pixel for the point (viewX, viewY) of the view, held inside
// the client area; false when the point lies outside the picture.
inline bool ClientPixelAt(const Rect& picture, double viewX, double viewY, int32_t clientWidth,
                          int32_t clientHeight, int32_t pictureWidth, int32_t pictureHeight,
                          int32_t* x, int32_t* y) {
  *x = FirstClientPixel(
      PicturePixelAt(viewX, picture.left, picture.right - picture.left, pictureWidth), pictureWidth,
      clientWidth);
  *y = FirstClientPixel(
      PicturePixelAt(viewY, picture.top, picture.bottom - picture.top, pictureHeight),
      pictureHeight, clientHeight);
  return picture.right > picture.left && picture.bottom > picture.top && viewX >= picture.left &&
         viewX < picture.right && viewY >= picture.top && viewY < picture.bottom;
}

}  // namespace platform

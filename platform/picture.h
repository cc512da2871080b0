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

// The client pixel under the point (viewX, viewY) of the view, held inside
// the client area. Returns false when the point lies outside the picture.
inline bool ClientPixelAt(const Rect& picture, double viewX, double viewY, int32_t clientWidth,
                          int32_t clientHeight, int32_t* x, int32_t* y) {
  const double width = picture.right - picture.left;
  const double height = picture.bottom - picture.top;
  if (width <= 0.0 || height <= 0.0) {
    *x = 0;
    *y = 0;
    return false;
  }
  const double fx = std::floor((viewX - picture.left) * clientWidth / width);
  const double fy = std::floor((viewY - picture.top) * clientHeight / height);
  const bool inside = viewX >= picture.left && viewX < picture.right && viewY >= picture.top &&
                      viewY < picture.bottom;
  *x = static_cast<int32_t>(std::fmin(std::fmax(fx, 0.0), clientWidth - 1.0));
  *y = static_cast<int32_t>(std::fmin(std::fmax(fy, 0.0), clientHeight - 1.0));
  return inside;
}

}  // namespace platform

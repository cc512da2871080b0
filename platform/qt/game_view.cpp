// The game view: mouse input over the client area becomes messages, and the
// presented frame is painted stretched, or as large as fits in a window the
// window system sized itself.
#include "platform/qt/game_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "platform/picture.h"
#include "platform/qt/qt_backend.h"

namespace qtbackend {

namespace {

// Key-state bytes the desktop platform keeps for the mouse buttons too.
constexpr uint32_t kVkLeftButton = 0x01;
constexpr uint32_t kVkRightButton = 0x02;
constexpr uint32_t kVkMiddleButton = 0x04;
// Key and button flags carried in a mouse message's wParam.
constexpr uintptr_t kMkLeftButton = 0x1;
constexpr uintptr_t kMkRightButton = 0x2;
constexpr uintptr_t kMkShift = 0x4;
constexpr uintptr_t kMkControl = 0x8;
constexpr uintptr_t kMkMiddleButton = 0x10;

uintptr_t MouseFlags(const QMouseEvent* event) {
  uintptr_t flags = 0;
  if (event->buttons() & Qt::LeftButton) flags |= kMkLeftButton;
  if (event->buttons() & Qt::RightButton) flags |= kMkRightButton;
  if (event->buttons() & Qt::MiddleButton) flags |= kMkMiddleButton;
  if (event->modifiers() & Qt::ShiftModifier) flags |= kMkShift;
  if (event->modifiers() & Qt::ControlModifier) flags |= kMkControl;
  return flags;
}

// The event's message: the one for the left or the right button, or 0.
uint32_t ButtonMessage(const QMouseEvent* event, uint32_t leftMessage, uint32_t rightMessage) {
  if (event->button() == Qt::LeftButton) return leftMessage;
  if (event->button() == Qt::RightButton) return rightMessage;
  return 0;
}

uint32_t ButtonKey(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return kVkLeftButton;
    case Qt::RightButton:
      return kVkRightButton;
    case Qt::MiddleButton:
      return kVkMiddleButton;
    default:
      return 0;
  }
}

}  // namespace

GameView::GameView(QtWindow* owner, QWidget* parent) : QWidget(parent), owner_(owner) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
  InstallGameViewAccessibility();
}

QSize GameView::PictureSize() const {
  const QImage* image = owner_ != nullptr ? PresentedImage(owner_) : nullptr;
  if (image != nullptr) return image->size();
  return owner_ != nullptr ? QSize(owner_->clientWidth, owner_->clientHeight) : size();
}

platform::Rect GameView::PictureRect() const {
  const QSize picture = PictureSize();
  if (owner_ == nullptr) return platform::Rect{0, 0, width(), height()};
  return platform::FitPicture(width(), height(), owner_->clientWidth, owner_->clientHeight,
                              picture.width(), picture.height());
}

namespace {

// A device position snapped to a fine grid: painting and the mapping of
// clicks reckon it by different routes, and must agree to the last bit.
double Snapped(double devicePixels) { return std::round(devicePixels * 1024.0) / 1024.0; }

}  // namespace

GameView::DeviceSpan GameView::PictureOnDevice(QPointF origin, double ratio) const {
  const platform::Rect fit = PictureRect();
  return DeviceSpan{Snapped(origin.x() + fit.left * ratio), Snapped(origin.y() + fit.top * ratio),
                    Snapped((fit.right - fit.left) * ratio),
                    Snapped((fit.bottom - fit.top) * ratio)};
}

bool GameView::ClientPixelOf(const QMouseEvent* event, QPoint* pixel, bool* inView) const {
  // Qt rounds a widget's event position to whole logical pixels, which at a
  // fractional scale, or for a window at an odd device pixel, is a device
  // pixel away from where the picture is drawn. The position in the window
  // is exact: take the device pixel under it and that pixel's centre, where
  // painting samples the picture. The small allowance keeps a whole device
  // pixel whole after the window system's division by the ratio.
  const QWidget* top = window();
  const double ratio = top->devicePixelRatioF();
  const QPointF inWindow = event->scenePosition();
  const double cx = std::floor(inWindow.x() * ratio + 1e-6) + 0.5;
  const double cy = std::floor(inWindow.y() * ratio + 1e-6) + 0.5;
  const QPointF origin = QPointF(mapTo(top, QPoint(0, 0))) * ratio;
  if (inView != nullptr) {
    *inView = cx >= Snapped(origin.x()) && cx < Snapped(origin.x() + width() * ratio) &&
              cy >= Snapped(origin.y()) && cy < Snapped(origin.y() + height() * ratio);
  }
  const DeviceSpan span = PictureOnDevice(origin, ratio);
  const QSize picture = PictureSize();
  const int clientWidth = owner_ != nullptr ? owner_->clientWidth : width();
  const int clientHeight = owner_ != nullptr ? owner_->clientHeight : height();
  *pixel = QPoint(platform::FirstClientPixel(
                      platform::PicturePixelAt(cx, span.left, span.width, picture.width()),
                      picture.width(), clientWidth),
                  platform::FirstClientPixel(
                      platform::PicturePixelAt(cy, span.top, span.height, picture.height()),
                      picture.height(), clientHeight));
  return cx >= span.left && cx < span.left + span.width && cy >= span.top &&
         cy < span.top + span.height;
}

void GameView::RepaintPicturePart(const QRect& pixels) {
  const QSize picture = PictureSize();
  if (pixels.isEmpty() || picture.isEmpty()) return;
  const platform::Rect fit = PictureRect();
  const double across = static_cast<double>(fit.right - fit.left) / picture.width();
  const double down = static_cast<double>(fit.bottom - fit.top) / picture.height();
  // Nearest-texel stretching rounds at the edges; a margin of two pixels
  // takes in every view pixel that shows one of these texels.
  constexpr int kMargin = 2;
  const int left = fit.left + static_cast<int>(std::floor(pixels.left() * across)) - kMargin;
  const int top = fit.top + static_cast<int>(std::floor(pixels.top() * down)) - kMargin;
  const int right = fit.left + static_cast<int>(std::ceil((pixels.right() + 1) * across)) + kMargin;
  const int bottom = fit.top + static_cast<int>(std::ceil((pixels.bottom() + 1) * down)) + kMargin;
  const QRect part = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & rect();
  if (!part.isEmpty()) repaint(part);
}

void GameView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QImage* image = owner_ != nullptr && owner_->presented ? PresentedImage(owner_) : nullptr;
  if (image == nullptr) {
    painter.fillRect(rect(), Qt::black);
    return;
  }
  const platform::Rect fit = PictureRect();
  const QRect picture(fit.left, fit.top, fit.right - fit.left, fit.bottom - fit.top);
  if (picture != rect()) {
    // The bars beside or above and below a picture shown at its proportion.
    const QRegion bars = QRegion(rect()).subtracted(QRegion(picture));
    for (const QRect& bar : bars) painter.fillRect(bar, Qt::black);
  }
  const QTransform toDevice = painter.deviceTransform();
  if (toDevice.type() > QTransform::TxScale || toDevice.m11() != toDevice.m22() ||
      toDevice.m11() <= 0.0) {
    painter.drawImage(picture, *image);
    return;
  }
  // Nearest-texel stretching, done here device pixel by device pixel with
  // the very rule that maps clicks, so each click takes the texel it is on
  // at any scale. The buffers change only when the size does.
  const DeviceSpan span = PictureOnDevice(toDevice.map(QPointF(0, 0)), toDevice.m11());
  const int left = static_cast<int>(std::ceil(span.left - 0.5));
  const int top = static_cast<int>(std::ceil(span.top - 0.5));
  const int columns = static_cast<int>(std::ceil(span.left + span.width - 0.5)) - left;
  const int rows = static_cast<int>(std::ceil(span.top + span.height - 0.5)) - top;
  if (columns <= 0 || rows <= 0 || image->depth() != 32) return;
  // Only the device pixels the paint asks for: a frame that changed one card
  // repaints that card, not the whole stretched picture.
  const QRect asked = toDevice.mapRect(event->rect());
  const int firstColumn = std::max(0, asked.left() - left);
  const int endColumn = std::min(columns, asked.right() + 1 - left);
  const int firstRow = std::max(0, asked.top() - top);
  const int endRow = std::min(rows, asked.bottom() + 1 - top);
  if (firstColumn >= endColumn || firstRow >= endRow) return;
  const QRect part(firstColumn, firstRow, endColumn - firstColumn, endRow - firstRow);
  sourceColumns_.resize(static_cast<size_t>(columns));
  sourceRows_.resize(static_cast<size_t>(rows));
  for (int i = 0; i < columns; ++i) {
    sourceColumns_[static_cast<size_t>(i)] =
        platform::PicturePixelAt(left + i + 0.5, span.left, span.width, image->width());
  }
  for (int j = 0; j < rows; ++j) {
    sourceRows_[static_cast<size_t>(j)] =
        platform::PicturePixelAt(top + j + 0.5, span.top, span.height, image->height());
  }
  // One to one, at the window's own size and a scale of 1: the rule takes
  // every texel in place, and the frame is drawn as it is, without a copy
  // (and without the copy's buffer to fill when the window is first exposed).
  bool inPlace = columns == image->width() && rows == image->height();
  for (int i = 0; inPlace && i < columns; ++i)
    inPlace = sourceColumns_[static_cast<size_t>(i)] == i;
  for (int j = 0; inPlace && j < rows; ++j) inPlace = sourceRows_[static_cast<size_t>(j)] == j;
  painter.setWorldTransform(toDevice.inverted());
  if (inPlace && image->format() == QImage::Format_ARGB32_Premultiplied) {
    painter.drawImage(QPoint(left, top) + part.topLeft(), *image, part);
    return;
  }
  if (stretched_.size() != QSize(columns, rows)) {
    stretched_ = QImage(columns, rows, QImage::Format_ARGB32_Premultiplied);
  }
  for (int j = firstRow; j < endRow; ++j) {
    const auto* from =
        reinterpret_cast<const quint32*>(image->constScanLine(sourceRows_[static_cast<size_t>(j)]));
    auto* to = reinterpret_cast<quint32*>(stretched_.scanLine(j));
    for (int i = firstColumn; i < endColumn; ++i)
      to[i] = from[sourceColumns_[static_cast<size_t>(i)]];
  }
  // Drawn one to one in device pixels.
  painter.drawImage(QPoint(left, top) + part.topLeft(), stretched_, part);
}

void GameView::PostButton(const QMouseEvent* event, uint32_t message) {
  if (owner_ == nullptr || message == 0) return;
  QPoint pixel;
  const bool inside = ClientPixelOf(event, &pixel, nullptr);
  // A press on the bars beside the picture is on nothing; a release always
  // comes, so that no button stays down.
  const bool press = message == platform::WM_LBUTTONDOWN || message == platform::WM_RBUTTONDOWN;
  if (press && !inside) return;
  Post(owner_, message, MouseFlags(event), platform::MakePointParam(pixel.x(), pixel.y()));
}

bool GameView::TakeStrayEvent(QMouseEvent* event) {
  if (owner_ == nullptr) return false;
  QPoint pixel;
  bool inView = false;
  ClientPixelOf(event, &pixel, &inView);
  if (!inView) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      mousePressEvent(event);
      return true;
    case QEvent::MouseButtonRelease:
      mouseReleaseEvent(event);
      return true;
    case QEvent::MouseMove:
      mouseMoveEvent(event);
      return true;
    default:
      return false;
  }
}

void GameView::mousePressEvent(QMouseEvent* event) {
  SetKey(ButtonKey(event->button()), true);
  if (owner_ == nullptr) return;
  owner_->pointerInside = true;
  PostButton(event, ButtonMessage(event, platform::WM_LBUTTONDOWN, platform::WM_RBUTTONDOWN));
}

void GameView::mouseDoubleClickEvent(QMouseEvent* event) {
  // The program's window class asks for no double clicks, so the second
  // click of a quick pair is an ordinary press.
  mousePressEvent(event);
}

void GameView::mouseReleaseEvent(QMouseEvent* event) {
  SetKey(ButtonKey(event->button()), false);
  if (owner_ == nullptr) return;
  PostButton(event, ButtonMessage(event, platform::WM_LBUTTONUP, platform::WM_RBUTTONUP));
}

void GameView::mouseMoveEvent(QMouseEvent* event) {
  if (owner_ == nullptr) return;
  QPoint pixel;
  bool inView = false;
  ClientPixelOf(event, &pixel, &inView);
  // Qt keeps sending moves to the view while a button is held, even outside
  // it; for the program the pointer has left the client area then.
  if (!inView) {
    PointerLeft();
    return;
  }
  owner_->pointerInside = true;
  Post(owner_, platform::WM_MOUSEMOVE, MouseFlags(event),
       platform::MakePointParam(pixel.x(), pixel.y()));
}

void GameView::enterEvent(QEnterEvent* /*event*/) {
  if (owner_ != nullptr) owner_->pointerInside = true;
}

void GameView::leaveEvent(QEvent* /*event*/) { PointerLeft(); }

void GameView::PointerLeft() {
  if (owner_ == nullptr || !owner_->pointerInside) return;
  owner_->pointerInside = false;
  if (owner_->leaveTracking) {
    owner_->leaveTracking = false;
    Post(owner_, platform::WM_MOUSELEAVE, 0, 0);
  }
}

}  // namespace qtbackend

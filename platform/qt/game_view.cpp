// The game view: mouse input over the client area becomes messages, and the
// presented frame is painted stretched, or as large as fits in a window the
// window system sized itself.
#include "platform/qt/game_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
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
}

platform::Rect GameView::PictureRect() const {
  if (owner_ == nullptr) return platform::Rect{0, 0, width(), height()};
  const QImage* image = PresentedImage(owner_);
  const int pictureWidth = image != nullptr ? image->width() : owner_->clientWidth;
  const int pictureHeight = image != nullptr ? image->height() : owner_->clientHeight;
  return platform::FitPicture(width(), height(), owner_->clientWidth, owner_->clientHeight,
                              pictureWidth, pictureHeight);
}

QPointF GameView::ViewPointOf(const QMouseEvent* event) const {
  // Qt rounds a widget's event position to whole logical pixels, which at a
  // fractional scale, or at a window on an odd device pixel, is a device
  // pixel away from where the picture is drawn. The position in the window
  // is exact: take the device pixel under it, and that pixel's centre, as
  // painting samples the picture there.
  const QWidget* top = window();
  const qreal ratio = top->devicePixelRatioF();
  const QPointF inWindow = event->scenePosition();
  // The small allowance keeps a position that is a whole device pixel on
  // that pixel after the division by the ratio and back.
  const QPointF device(std::floor(inWindow.x() * ratio + 1e-6),
                       std::floor(inWindow.y() * ratio + 1e-6));
  return (device + QPointF(0.5, 0.5)) / ratio - QPointF(mapTo(top, QPoint(0, 0)));
}

bool GameView::ClientPixelOf(const QPointF& point, QPoint* pixel) const {
  int32_t x = 0;
  int32_t y = 0;
  const int clientWidth = owner_ != nullptr ? owner_->clientWidth : width();
  const int clientHeight = owner_ != nullptr ? owner_->clientHeight : height();
  const bool inside = platform::ClientPixelAt(PictureRect(), point.x(), point.y(), clientWidth,
                                              clientHeight, &x, &y);
  *pixel = QPoint(x, y);
  return inside;
}

void GameView::paintEvent(QPaintEvent* /*event*/) {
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
  // Nearest-texel stretching: it keeps the pictures crisp and is the
  // cheapest way to fill a zoomed client area.
  painter.drawImage(picture, *image);
}

void GameView::PostButton(const QMouseEvent* event, uint32_t message) {
  if (owner_ == nullptr || message == 0) return;
  QPoint pixel;
  const bool inside = ClientPixelOf(ViewPointOf(event), &pixel);
  // A press on the bars beside the picture is on nothing; a release always
  // comes, so that no button stays down.
  const bool press = message == platform::WM_LBUTTONDOWN || message == platform::WM_RBUTTONDOWN;
  if (press && !inside) return;
  Post(owner_, message, MouseFlags(event), platform::MakePointParam(pixel.x(), pixel.y()));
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
  const QPointF point = ViewPointOf(event);
  // Qt keeps sending moves to the view while a button is held, even outside
  // it; for the program the pointer has left the client area then.
  if (!QRectF(rect()).contains(point)) {
    PointerLeft();
    return;
  }
  QPoint pixel;
  ClientPixelOf(point, &pixel);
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

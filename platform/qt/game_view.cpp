// The game view: mouse input over the client area becomes messages, and the
// presented frame is painted stretched.
#include "platform/qt/game_view.h"

#include <QMouseEvent>
#include <QPainter>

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

// Posts the event's message, the one for the left or the right button, with
// the pixel it happened at; the other buttons post nothing.
void PostButton(QtWindow* owner, const QMouseEvent* event, uint32_t leftMessage,
                uint32_t rightMessage) {
  uint32_t message = 0;
  if (event->button() == Qt::LeftButton) message = leftMessage;
  if (event->button() == Qt::RightButton) message = rightMessage;
  if (message == 0) return;
  const QPoint pixel = PixelOf(event->position());
  Post(owner, message, MouseFlags(event), platform::MakePointParam(pixel.x(), pixel.y()));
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

void GameView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  const QImage* image = owner_ != nullptr && owner_->presented ? PresentedImage(owner_) : nullptr;
  if (image == nullptr) {
    painter.fillRect(rect(), Qt::black);
    return;
  }
  // Nearest-texel stretching: it keeps the pictures crisp and is the
  // cheapest way to fill a zoomed client area.
  painter.drawImage(rect(), *image);
}

void GameView::mousePressEvent(QMouseEvent* event) {
  SetKey(ButtonKey(event->button()), true);
  if (owner_ == nullptr) return;
  owner_->pointerInside = true;
  PostButton(owner_, event, platform::WM_LBUTTONDOWN, platform::WM_RBUTTONDOWN);
}

void GameView::mouseDoubleClickEvent(QMouseEvent* event) {
  // The program's window class asks for no double clicks, so the second
  // click of a quick pair is an ordinary press.
  mousePressEvent(event);
}

void GameView::mouseReleaseEvent(QMouseEvent* event) {
  SetKey(ButtonKey(event->button()), false);
  if (owner_ == nullptr) return;
  PostButton(owner_, event, platform::WM_LBUTTONUP, platform::WM_RBUTTONUP);
}

void GameView::mouseMoveEvent(QMouseEvent* event) {
  if (owner_ == nullptr) return;
  const QPoint pixel = PixelOf(event->position());
  // Qt keeps sending moves to the view while a button is held, even outside
  // it; for the program the pointer has left the client area then.
  if (!rect().contains(pixel)) {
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

// The top-level window: a close request and keys become messages.
#include "platform/qt/main_widget.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <algorithm>
#include <iterator>

#include "platform/qt/game_view.h"
#include "platform/qt/qt_backend.h"

namespace qtbackend {

MainWidget::MainWidget(QtWindow* owner, Qt::WindowFlags flags)
    : QWidget(nullptr, flags), owner_(owner) {
  setFocusPolicy(Qt::StrongFocus);
}

void MainWidget::closeEvent(QCloseEvent* event) {
  // The program decides: the request becomes WM_CLOSE, and the window stays
  // until it is destroyed.
  event->ignore();
  if (owner_ != nullptr) Post(owner_, platform::WM_CLOSE, 0, 0);
}

void MainWidget::keyPressEvent(QKeyEvent* event) {
  const uint32_t virtualKey = VirtualKeyOf(event->key());
  if (virtualKey == 0 || owner_ == nullptr) {
    QWidget::keyPressEvent(event);
    return;
  }
  // Shift+Tab reads Shift from the keyboard state; the modifiers say it
  // even when the Shift press came while another window had the focus.
  if (virtualKey == platform::VK_TAB) {
    SetKey(platform::VK_SHIFT, (event->modifiers() & Qt::ShiftModifier) != 0);
  }
  SetKey(virtualKey, true);
  // Repeat count 1; bit 30 says the key was already down (auto-repeat).
  const intptr_t lParam = 1 | (event->isAutoRepeat() ? (intptr_t{1} << 30) : 0);
  Post(owner_, platform::WM_KEYDOWN, virtualKey, lParam);
  event->accept();
}

void MainWidget::keyReleaseEvent(QKeyEvent* event) {
  const uint32_t virtualKey = VirtualKeyOf(event->key());
  if (virtualKey == 0 || owner_ == nullptr) {
    QWidget::keyReleaseEvent(event);
    return;
  }
  // Auto-repeat comes as release and press pairs; only the last release is real.
  if (event->isAutoRepeat()) {
    event->accept();
    return;
  }
  SetKey(virtualKey, false);
  Post(owner_, platform::WM_KEYUP, virtualKey, 1 | (intptr_t{1} << 30) | (intptr_t{1} << 31));
  event->accept();
}

// Qt finds the widget under a mouse event by its point rounded to whole
// pixels, so at a scale above 1 the view's last device row and column come
// here; the view takes their presses, double clicks and releases.
bool MainWidget::event(QEvent* event) {
  const QEvent::Type type = event->type();
  const bool button = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
                      type == QEvent::MouseButtonRelease;
  // A disabled widget drops mouse events, which QWidget::event sees to.
  if (button && isEnabled() && owner_ != nullptr &&
      owner_->view->TakeStrayEvent(static_cast<QMouseEvent*>(event))) {
    return true;
  }
  return QWidget::event(event);
}

void MainWidget::resizeEvent(QResizeEvent* event) {
  // The window system may size the window itself (maximised, full screen):
  // the game view takes whatever lies below the menu bar.
  if (owner_ != nullptr) PlaceChildren(owner_, width(), height());
  // Out of the maximised state, sized by the compositor: the program's own
  // size may come back.
  if (owner_ != nullptr && owner_->restorePending && (windowState() & Qt::WindowMaximized) == 0 &&
      size() != owner_->restoreFrom) {
    FinishRestore(owner_);
  }
  QWidget::resizeEvent(event);
}

bool MainWidget::focusNextPrevChild(bool) { return false; }

void MainWidget::changeEvent(QEvent* event) {
  // Into or out of the maximised or full-screen state: the size limits
  // follow, so a window manager's full screen and its end both take.
  if (event->type() == QEvent::WindowStateChange && owner_ != nullptr) LayOut(owner_);
  // Keys released while another window has the focus are never seen here,
  // so nothing counts as held once the focus has gone.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
    std::fill(std::begin(GetQtPlatform().keys), std::end(GetQtPlatform().keys), uint8_t{0});
  }
  QWidget::changeEvent(event);
}

}  // namespace qtbackend

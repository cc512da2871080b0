// Modal message boxes (OK, OK/Cancel) owned by a window.
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QStyle>
#include <QWindow>
#include <cstdio>

#include "platform/qt/main_widget.h"
#include "platform/qt/qt_backend.h"
#include "platform/window.h"

namespace qtbackend {
namespace {

// Centres a box over its owner once it has been shown at its final size.
class CentreOnOwner : public QObject {
 public:
  CentreOnOwner(QWidget* box, QWidget* owner) : box_(box), owner_(owner) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == box_ && event->type() == QEvent::Show && owner_ != nullptr &&
        owner_->isVisible()) {
      // Not yet framed, the box is taken to get a frame like the owner's.
      const QRect ownerFrame = owner_->frameGeometry();
      const QRect ownerClient = owner_->geometry();
      const QSize outer = box_->size() + (ownerFrame.size() - ownerClient.size());
      QRect centred(QPoint(0, 0), outer);
      centred.moveCenter(ownerFrame.center());
      // Not yet framed, the box is placed by its own area's corner.
      box_->move(centred.topLeft() + (ownerClient.topLeft() - ownerFrame.topLeft()));
    }
    return false;
  }

 private:
  QWidget* box_;
  QWidget* owner_;
};

}  // namespace
}  // namespace qtbackend

namespace platform {

using qtbackend::FindWindow;
using qtbackend::QtWindow;

int ShowMessageBox(WindowHandle owner, const char* text, const char* caption, uint32_t type) {
  const bool okCancel = (type & 0xF) == MB_OKCANCEL;
  if (qtbackend::EnsureApplication() == nullptr) {
    // Nowhere to show it: the text goes to standard error, and a question
    // counts as declined.
    std::fprintf(stderr, "%s: %s\n", caption != nullptr ? caption : "",
                 text != nullptr ? text : "");
    return okCancel ? IDCANCEL : IDOK;
  }
  qtbackend::EnsureQtTranslated();
  QtWindow* window = FindWindow(owner);
  QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(caption != nullptr ? caption : ""),
                  QString::fromUtf8(text != nullptr ? text : ""),
                  okCancel ? (QMessageBox::Ok | QMessageBox::Cancel) : QMessageBox::Ok,
                  window != nullptr ? window->widget : nullptr);
  // The texts are shown as written, never read as markup.
  box.setTextFormat(Qt::PlainText);
  // A box sized for its text alone is too narrow for its caption: a window
  // manager shows the caption beside an icon and up to three buttons, and cut
  // "バージョン情報" to "バー… 報". A row as wide as the caption in a bold title
  // font plus six title-bar-high squares for those leaves room for it.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    titleFont.setBold(true);
    const int captionWidth = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) +
                             6 * box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
    grid->addItem(new QSpacerItem(captionWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
  box.setDefaultButton(QMessageBox::Ok);
  if (okCancel) box.setEscapeButton(QMessageBox::Cancel);
  QWidget* ownerWidget = window != nullptr ? window->widget : nullptr;
  // Qt makes the owner's window the box's transient parent as it shows it:
  // that is what lets a compositor (Wayland) centre the box over it. Its
  // native window must not be made earlier, or the parent is not set the
  // same way. The box takes its final size only as it is shown, after Qt has placed it
  // for the size it had before; placed again, it is centred over its owner
  // (X11: the window manager keeps the place a program asks for).
  qtbackend::CentreOnOwner centre(&box, ownerWidget);
  box.installEventFilter(&centre);
  // A signal to end closes the box as if cancelled, and keeps later ones
  // from waiting for an answer.
  if (qtbackend::GetQtPlatform().terminationSignal != 0) return okCancel ? IDCANCEL : IDOK;
  const int answer = box.exec();
  box.removeEventFilter(&centre);
  if (ownerWidget != nullptr && ownerWidget->isVisible()) {
    // The keyboard goes back to the window, so that Escape works at once.
    ownerWidget->activateWindow();
    ownerWidget->setFocus(Qt::ActiveWindowFocusReason);
  }
  if (!okCancel) return IDOK;
  if (qtbackend::GetQtPlatform().terminationSignal != 0) return IDCANCEL;
  return answer == QMessageBox::Ok ? IDOK : IDCANCEL;
}

}  // namespace platform

// The window side of what the Qt back end shows its own tests.
#include "platform/qt/qt_test_access.h"

#include <QAction>
#include <QApplication>

#include "platform/qt/game_view.h"
#include "platform/qt/main_widget.h"
#include "platform/qt/menu_bar.h"
#include "platform/qt/owner_drawn_item.h"
#include "platform/qt/qt_backend.h"

namespace qttest {

// Lets tests look behind the opaque window and menu handles into the live back-end state. Window
// queries resolve the handle through FindWindow first, so a stale or foreign handle gives null or
// false. The pointers handed out are borrowed from the window and must not outlive it. The
// remaining functions read or reset the shared QtPlatform directly.
int TakenTerminationSignal() { return qtbackend::GetQtPlatform().terminationSignal; }

// Zero also lets TakeTermination record a later signal, since it keeps only the first one taken.
// The signal handlers are not installed again here.
void ForgetTerminationSignal() { qtbackend::GetQtPlatform().terminationSignal = 0; }

void WatchAccessibleEvents(void (*watcher)(QAccessibleEvent*)) {
  // The namespace is needed: an unqualified call would find this function and recurse.
  qtbackend::WatchAccessibleEvents(watcher);
}

QWidget* WindowWidget(platform::WindowHandle window) {
  qtbackend::QtWindow* found = qtbackend::FindWindow(window);
  return found != nullptr ? found->widget : nullptr;
}

QWidget* ClientWidget(platform::WindowHandle window) {
  qtbackend::QtWindow* found = qtbackend::FindWindow(window);
  return found != nullptr ? found->view : nullptr;
}

QMenuBar* MenuBarOf(platform::WindowHandle window) {
  qtbackend::QtWindow* found = qtbackend::FindWindow(window);
  return found != nullptr ? found->menuBar : nullptr;
}

QMenuBar* MeasuringMenuBar() { return qtbackend::GetQtPlatform().probeMenuBar; }

QAction* MenuActionOf(platform::WindowHandle window, int32_t commandId) {
  qtbackend::QtWindow* found = qtbackend::FindWindow(window);
  if (found == nullptr) return nullptr;
  for (const qtbackend::MenuItemEntry& item : found->menu.items) {
    if (item.commandId == commandId) return item.action;
  }
  return nullptr;
}

QWidget* OwnerDrawnItemOf(platform::WindowHandle window) {
  qtbackend::QtWindow* found = qtbackend::FindWindow(window);
  return found != nullptr ? found->ownerDrawn : nullptr;
}

bool OwnerDrawnItemPainted(platform::WindowHandle window) {
  qtbackend::QtWindow* found = qtbackend::FindWindow(window);
  return found != nullptr && found->ownerDrawn != nullptr && found->ownerDrawn->LastPaintHandled();
}

// Reads the recorded flag, not the drawn icon, which MenuItemShowsTick examines. An unknown menu
// or command also gives false.
bool IsMenuItemChecked(platform::MenuHandle handle, int32_t commandId) {
  qtbackend::QtMenu* menu = qtbackend::FindMenu(handle);
  if (menu == nullptr) return false;
  for (const qtbackend::MenuItemEntry& item : menu->items) {
    if (item.commandId == commandId) return item.checked;
  }
  return false;
}

bool MenuItemShowsTick(platform::WindowHandle window, int32_t commandId) {
  QAction* action = MenuActionOf(window, commandId);
  if (action == nullptr || action->icon().isNull()) return false;
  // A mark is drawn, in the text's colour where the item is not highlighted
  // and in the highlighted text's where it is, with nothing round it.
  auto drawsIn = [&](QIcon::Mode mode, const QColor& colour) {
    // The ratio of 1.0 keeps the picture at 16 pixels a side on scaled screens, so 15 is the last
    // index tested below.
    const QImage drawn = action->icon().pixmap(QSize(16, 16), 1.0, mode).toImage();
    for (const QPoint corner : {QPoint(0, 0), QPoint(15, 0), QPoint(0, 15), QPoint(15, 15)}) {
      if (drawn.pixelColor(corner).alpha() != 0) return false;
    }
    for (int y = 0; y < drawn.height(); ++y) {
      for (int x = 0; x < drawn.width(); ++x) {
        const QColor texel = drawn.pixelColor(x, y);
        // rgb() leaves out alpha, so a half-transparent texel of the right colour would match
        // without the first test. One opaque texel is enough.
        if (texel.alpha() == 255 && texel.rgb() == colour.rgb()) return true;
      }
    }
    return false;
  };
  const QPalette palette = QApplication::palette();
  return drawsIn(QIcon::Normal, palette.color(QPalette::Text)) &&
         drawsIn(QIcon::Active, palette.color(QPalette::HighlightedText));
}

void DiscardQueuedMessages() {
  qtbackend::QtPlatform& platform = qtbackend::GetQtPlatform();
  platform::Message message;
  while (platform.ring.Pop(&message)) {
  }
  // The quit request lives outside the ring, so emptying the ring does not clear it.
  platform.quitPending = false;
}

}  // namespace qttest

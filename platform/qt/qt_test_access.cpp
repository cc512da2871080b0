// The window side of what the Qt back end shows its own tests.
#include "platform/qt/qt_test_access.h"

#include <QAction>

#include "platform/qt/game_view.h"
#include "platform/qt/main_widget.h"
#include "platform/qt/menu_bar.h"
#include "platform/qt/owner_drawn_item.h"
#include "platform/qt/qt_backend.h"

namespace qttest {

int TakenTerminationSignal() { return qtbackend::GetQtPlatform().terminationSignal; }

void ForgetTerminationSignal() { qtbackend::GetQtPlatform().terminationSignal = 0; }

void WatchAccessibleEvents(void (*watcher)(QAccessibleEvent*)) {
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
  return action != nullptr && !action->icon().isNull();
}

void DiscardQueuedMessages() {
  qtbackend::QtPlatform& platform = qtbackend::GetQtPlatform();
  platform::Message message;
  while (platform.ring.Pop(&message)) {
  }
  platform.quitPending = false;
}

}  // namespace qttest

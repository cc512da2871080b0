// The menu bar built from a menu description: its items post WM_COMMAND,
// their check marks, and the owner-drawn item after the drop-downs.
#include "platform/qt/menu_bar.h"

#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <cstdint>

#include "platform/qt/owner_drawn_item.h"
#include "platform/qt/qt_backend.h"
#include "platform/window.h"
#include "plugins/marquee.h"

namespace qtbackend {

namespace {

// An owner-drawn item's height is the plug-in's to choose, within reason: a
// nonsense answer must not make the menu bar allocate without bound. Its
// width is bounded by the room beside the drop-downs (OwnerDrawnItem::FitToBar).
constexpr int kMaxOwnerDrawnHeight = 256;

QMenuBar* AnyMenuBar() {
  for (QtWindow* window : GetQtPlatform().windows) {
    if (window->menuBar != nullptr) return window->menuBar;
  }
  return GetQtPlatform().probeMenuBar;
}

int HeightOfBar(QMenuBar* bar, int width) {
  if (bar == nullptr) return 0;
  const int height = bar->heightForWidth(std::max(1, width));
  return height > 0 ? height : bar->sizeHint().height();
}

}  // namespace

QtMenu* FindMenu(platform::MenuHandle menu) {
  if (menu == nullptr) return nullptr;
  for (QtWindow* window : GetQtPlatform().windows) {
    if (window->menuBar != nullptr &&
        reinterpret_cast<platform::MenuHandle>(&window->menu) == menu) {
      return &window->menu;
    }
  }
  return nullptr;
}

// Items are not checkable actions: Qt would toggle those by itself, while the
// marks here change only through CheckMenuItem.
void BuildMenuBar(QMenuBar* bar, const platform::MenuDesc& desc, QtWindow* owner, QtMenu* menu) {
  bar->setNativeMenuBar(false);
  for (int32_t d = 0; d < desc.dropDownCount; ++d) {
    const platform::MenuDropDownDesc& dropDown = desc.dropDowns[d];
    if (owner == nullptr) {
      // A bar that is only measured needs its captions alone: the bar lays
      // out a caption alike with or without its drop-down, and making the
      // drop-downs and their items cost the start-up several milliseconds.
      bar->addAction(QString::fromUtf8(dropDown.caption));
      continue;
    }
    QMenu* popup = bar->addMenu(QString::fromUtf8(dropDown.caption));
    // The drop-down opens without blocking; the pump hands the program a
    // WM_SYSCOMMAND for it at once, and its default processing tracks the
    // menu until it closes. A switch to another drop-down along the bar
    // happens inside that tracking and needs none.
    QObject::connect(popup, &QMenu::aboutToShow, [owner] {
      QtPlatform& platform = GetQtPlatform();
      if (platform.trackingMenu) return;
      platform.menuOpened = owner;
      platform.menuOpenedByKey = QGuiApplication::mouseButtons() == Qt::NoButton;
    });
    for (int32_t i = 0; i < dropDown.itemCount; ++i) {
      const platform::MenuItemDesc& item = dropDown.items[i];
      QAction* action = popup->addAction(QString::fromUtf8(item.caption));
      action->setIconVisibleInMenu(true);
      const int32_t commandId = item.commandId;
      QObject::connect(action, &QAction::triggered, [owner, commandId] {
        if (FindWindow(HandleOf(owner)) == nullptr) return;
        Post(owner, platform::WM_COMMAND, static_cast<uintptr_t>(commandId) & 0xFFFF, 0);
      });
      menu->items.push_back({commandId, action, false});
    }
  }
}

bool DropDownOpen(const QtWindow* window) {
  if (window == nullptr || window->menuBar == nullptr) return false;
  for (const QAction* action : window->menuBar->actions()) {
    if (action->menu() != nullptr && action->menu()->isVisible()) return true;
  }
  return false;
}

int MenuBarHeight(const QtWindow* window, int clientWidth) {
  if (window != nullptr) return HeightOfBar(window->menuBar, clientWidth);
  return HeightOfBar(AnyMenuBar(), clientWidth);
}

}  // namespace qtbackend

namespace platform {

using qtbackend::FindWindow;
using qtbackend::GetQtPlatform;
using qtbackend::QtWindow;

MenuHandle GetWindowMenu(WindowHandle handle) {
  QtWindow* window = FindWindow(handle);
  if (window == nullptr || window->menuBar == nullptr) return nullptr;
  return reinterpret_cast<MenuHandle>(&window->menu);
}

int32_t CheckMenuItem(MenuHandle handle, int32_t commandId, uint32_t flags) {
  qtbackend::QtMenu* menu = qtbackend::FindMenu(handle);
  if (menu == nullptr) return -1;
  const bool check = (flags & MF_CHECKED) != 0;
  int32_t previous = -1;
  for (qtbackend::MenuItemEntry& item : menu->items) {
    if (item.commandId != commandId) continue;
    if (previous < 0) previous = static_cast<int32_t>(item.checked ? MF_CHECKED : MF_UNCHECKED);
    item.checked = check;
    item.action->setIcon(check ? GetQtPlatform().tickIcon : QIcon());
  }
  return previous;
}

bool AppendOwnerDrawnMenuItem(MenuHandle handle, int32_t itemId) {
  qtbackend::QtMenu* menu = qtbackend::FindMenu(handle);
  // The bar has one place for it, after the drop-downs.
  if (menu == nullptr || menu->window->ownerDrawn != nullptr) return false;
  QtWindow* window = menu->window;
  auto* item = new qtbackend::OwnerDrawnItem(window, itemId, menu->bar);
  MqMeasureItem measure{static_cast<uint32_t>(itemId), 0, 0};
  bool handled = false;
  qtbackend::SendToProcedure(window, WM_MEASUREITEM, 0, reinterpret_cast<intptr_t>(&measure),
                             &handled);
  QSize size(0, 0);
  if (handled) {
    size = QSize(
        static_cast<int>(std::min<uint32_t>(measure.width, INT32_MAX)),
        static_cast<int>(std::min<uint32_t>(measure.height, qtbackend::kMaxOwnerDrawnHeight)));
  }
  // The bar's own width hint, taken while it holds only the drop-downs, is
  // what they need; the item gets what is left of the bar.
  item->SetMeasuredSize(size, menu->bar->sizeHint().width());
  window->ownerDrawn = item;
  menu->bar->setCornerWidget(item, Qt::TopRightCorner);
  // Fits the item to the bar, and a taller item makes the bar taller; the
  // window grows with it so the client area keeps its size.
  qtbackend::LayOut(window);
  return true;
}

}  // namespace platform

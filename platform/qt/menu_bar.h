// The menu bar of a Qt window, built from a menu description.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/types.h"
#include "platform/window.h"

class QAction;
class QMenuBar;

namespace qtbackend {

struct QtWindow;

struct MenuItemEntry {
  int32_t commandId = 0;
  QAction* action = nullptr;
  bool checked = false;
};

// What a MenuHandle points at: the window's menu bar and its items by id.
struct QtMenu {
  QtWindow* window = nullptr;
  QMenuBar* bar = nullptr;
  std::vector<MenuItemEntry> items;  // filled once, when the menu is built
};

// Builds the drop-downs of a menu description into a bar. With an owner,
// each item posts WM_COMMAND with its id and is recorded in menu; without,
// the bar is only measured and gets the drop-downs' captions alone.
void BuildMenuBar(QMenuBar* bar, const platform::MenuDesc& desc, QtWindow* owner, QtMenu* menu);
// The menu a handle points at, or null for a stale or foreign handle.
QtMenu* FindMenu(platform::MenuHandle menu);
// Whether a drop-down of the window's menu bar is open.
bool DropDownOpen(const QtWindow* window);
// Menu bar height for a client of this width, 0 without a menu.
int MenuBarHeight(const QtWindow* window, int clientWidth);

}  // namespace qtbackend

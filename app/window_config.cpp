/*
 * Fills the main window's description from fixed program constants; only the client area varies by
 * caller.
 */
#include "app/window_config.h"

#include <cstdio>

#include "app/menu_commands.h"
#include "game/asset_slots.h"
#include "platform/program_info.h"

WindowConfig BuildWindowConfig(const platform::Rect& clientRect) {
  WindowConfig config{};
  // A name over 255 bytes is cut to fit, still null-terminated.
  std::snprintf(config.title, sizeof config.title, "%s", kProgramName);
  std::snprintf(config.className, sizeof config.className, "%s", kProgramShortName);
  config.iconId = kProgramIcon;
  config.menuId = kMainMenuId;
  config.style = kMainWindowStyle;
  // Start-up reads right and bottom as width and height, so the rectangle must begin at 0, 0.
  config.clientRect = clientRect;
  return config;
}

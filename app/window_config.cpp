#include "app/window_config.h"

#include <cstdio>

#include "app/menu_commands.h"
#include "platform/program_info.h"

WindowConfig BuildWindowConfig(const platform::Rect& clientRect) {
  WindowConfig config{};
  std::snprintf(config.title, sizeof config.title, "%s", kProgramName);
  std::snprintf(config.className, sizeof config.className, "%s", kProgramShortName);
  config.iconId = 500;
  config.menuId = kMainMenuId;
  config.style = kMainWindowStyle;
  config.clientRect = clientRect;
  return config;
}

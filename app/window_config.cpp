#include "app/window_config.h"

#include <cstdio>

WindowConfig BuildWindowConfig(const platform::Rect& clientRect) {
  WindowConfig config{};
  std::snprintf(config.title, sizeof config.title, "%s", "Flipwell");
  std::snprintf(config.className, sizeof config.className, "%s", "flipwell");
  config.iconId = 500;
  config.menuId = 199;
  config.style = kMainWindowStyle;
  config.clientRect = clientRect;
  return config;
}

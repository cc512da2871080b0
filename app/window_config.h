// WindowConfig: the description of the main window that the entry point
// hands to the run routine.
#pragma once
#include <cstdint>

#include "platform/types.h"

struct WindowConfig {
  char title[256];
  char className[256];
  int32_t iconId;
  int32_t menuId;
  uint32_t style;
  platform::Rect clientRect;
};

// Caption, system menu and minimise box: no maximise box, not resizable.
inline constexpr uint32_t kMainWindowStyle =
    platform::WS_CAPTION | platform::WS_SYSMENU | platform::WS_MINIMIZEBOX;

WindowConfig BuildWindowConfig(const platform::Rect& clientRect);

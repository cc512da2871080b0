// MarqueePlugin: the optional menu-bar plug-in library, its five entry points,
// and the handlers that forward owner-drawn menu item requests to it.
#pragma once
#include <cstdint>

#include "platform/library.h"
#include "platform/types.h"
#include "plugins/marquee.h"

struct MarqueePlugin {
  platform::LibraryHandle library = nullptr;
  MqInitializeFn initialize = nullptr;
  MqCleanupFn cleanup = nullptr;
  MqInitMenuItemFn initMenuItem = nullptr;
  MqDrawMenuItemFn drawMenuItem = nullptr;
  MqSetTextMaxBytesFn setTextMaxBytes = nullptr;
};

inline constexpr const char* kMarqueeLibraryPath = "data/Marquee.dll";

MarqueePlugin& GetMarqueePlugin();
// Loads the library below the current directory; true when it is bound.
bool LoadMarqueePlugin(MarqueePlugin& plugin);
bool BindMarqueePlugin(MarqueePlugin& plugin);
bool OnMeasureItem(platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                   intptr_t lParam);
bool OnDrawItem(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// The last step of the teardown: cleanup, then release.
void UnloadMarqueePlugin(MarqueePlugin& plugin);

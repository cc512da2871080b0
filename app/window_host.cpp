#include "app/window_host.h"

#include "app/keyboard_play.h"
#include "app/menu_commands.h"
#include "app/window_config.h"
#include "platform/window.h"

WindowHost NewWindowHost() {
  WindowHost host;
  host.handlers[0] = {platform::WM_CLOSE, OnClose};
  host.handlers[1] = {platform::WM_KEYDOWN, OnKeyDown};
  host.count = 2;
  return host;
}

WindowHost& GetWindowHost() {
  static WindowHost* host = new WindowHost(NewWindowHost());
  return *host;
}

bool RegisterMessageHandler(uint32_t message, MessageHandlerFn handler) {
  WindowHost& host = GetWindowHost();
  if (host.count >= kMaxMessageHandlers) return false;
  host.handlers[host.count] = {message, handler};
  ++host.count;
  return true;
}

bool CreateMainWindow(const WindowConfig& config, WindowHost& host) {
  platform::WindowClassDesc windowClass{};
  windowClass.className = config.className;
  windowClass.procedure = WindowProcedure;
  windowClass.iconId = config.iconId;
  windowClass.menu = FindMenuResource(config.menuId);
  if (!platform::RegisterWindowClass(windowClass)) return false;

  platform::Rect outer = config.clientRect;
  platform::AdjustWindowRect(&outer, config.style, true);
  // A window that cannot be made leaves a null handle; the graphics device
  // then fails and reports it.
  host.window = platform::CreatePlatformWindow(config.className, config.title, config.style,
                                               platform::CW_USEDEFAULT, platform::CW_USEDEFAULT,
                                               outer.right - outer.left, outer.bottom - outer.top);
  return true;
}

intptr_t WindowProcedure(platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                         intptr_t lParam) {
  WindowHost& host = GetWindowHost();
  bool handled = false;
  // Every matching entry runs, in table order; the count is read afresh on
  // each pass because a handler may register another.
  for (int32_t i = 0; i < host.count; ++i) {
    if (host.handlers[i].message == message &&
        host.handlers[i].handler(window, message, wParam, lParam)) {
      handled = true;
    }
  }
  if (handled) return 0;
  return platform::DefaultWindowProcedure(window, message, wParam, lParam);
}

bool OnClose(platform::WindowHandle, uint32_t, uintptr_t, intptr_t) {
  // Handled, so the window stays until the teardown destroys it.
  platform::PostQuitMessage(0);
  return true;
}

bool OnKeyDown(platform::WindowHandle, uint32_t, uintptr_t wParam, intptr_t lParam) {
  // The keys of keyboard play, or none of ours.
  if (wParam != platform::VK_ESCAPE) return OnPlayKey(wParam, lParam);
  platform::PostQuitMessage(0);
  return true;
}

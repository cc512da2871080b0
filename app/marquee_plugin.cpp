/*
 * Loads an optional shared library, binds its functions and lets it draw one menu item. Binding is
 * all or nothing, so the message handlers can take a non-null library to mean that every entry
 * point is set. The window must exist first, because binding passes its handle to the library and
 * extends its menu.
 */
#include "app/marquee_plugin.h"

#include "app/menu_commands.h"
#include "app/window_host.h"
#include "platform/window.h"

namespace {

// The cast is unchecked, so Fn must match the signature the library exports under that name.
template <typename Fn>
Fn Entry(platform::LibraryHandle library, const char* name) {
  return reinterpret_cast<Fn>(platform::FindLibraryEntry(library, name));
}

void Forget(MarqueePlugin& plugin) { plugin = MarqueePlugin{}; }

}  // namespace

MarqueePlugin& GetMarqueePlugin() {
  static MarqueePlugin* plugin = new MarqueePlugin();
  return *plugin;
}

bool LoadMarqueePlugin(MarqueePlugin& plugin) {
  plugin.library = platform::LoadSharedLibrary(kMarqueeLibraryPath);
  if (plugin.library == nullptr) return false;
  return BindMarqueePlugin(plugin);
}

bool BindMarqueePlugin(MarqueePlugin& plugin) {
  plugin.initialize = Entry<MqInitializeFn>(plugin.library, "MQ_Initialize");
  plugin.cleanup = Entry<MqCleanupFn>(plugin.library, "MQ_Cleanup");
  plugin.initMenuItem = Entry<MqInitMenuItemFn>(plugin.library, "MQ_InitMenuItem");
  plugin.drawMenuItem = Entry<MqDrawMenuItemFn>(plugin.library, "MQ_DrawMenuItem");
  plugin.setTextMaxBytes = Entry<MqSetTextMaxBytesFn>(plugin.library, "MQ_SetTextMaxBytes");
  if (plugin.initialize == nullptr || plugin.cleanup == nullptr || plugin.initMenuItem == nullptr ||
      plugin.drawMenuItem == nullptr || plugin.setTextMaxBytes == nullptr) {
    platform::ReleaseSharedLibrary(plugin.library);
    // Clearing the structure after the release keeps the handlers from calling into a library that
    // is gone.
    Forget(plugin);
    return false;
  }
  platform::WindowHandle window = GetWindowHost().window;
  plugin.setTextMaxBytes(50);
  plugin.initialize(window, 0, kPluginItemId, 151);
  // Registered before the item is appended, so its first measure request already finds a handler.
  RegisterMessageHandler(platform::WM_MEASUREITEM, OnMeasureItem);
  RegisterMessageHandler(platform::WM_DRAWITEM, OnDrawItem);
  // The plug-in draws into an item of its own at the end of the menu bar.
  platform::AppendOwnerDrawnMenuItem(platform::GetWindowMenu(window), kPluginItemId);
  return true;
}

bool OnMeasureItem(platform::WindowHandle, uint32_t, uintptr_t, intptr_t lParam) {
  MarqueePlugin& plugin = GetMarqueePlugin();
  if (plugin.library == nullptr) return false;
  plugin.initMenuItem(reinterpret_cast<MqMeasureItem*>(lParam));
  return true;
}

bool OnDrawItem(platform::WindowHandle, uint32_t, uintptr_t, intptr_t lParam) {
  MarqueePlugin& plugin = GetMarqueePlugin();
  if (plugin.library == nullptr) return false;
  plugin.drawMenuItem(reinterpret_cast<MqDrawItem*>(lParam));
  return true;
}

void UnloadMarqueePlugin(MarqueePlugin& plugin) {
  if (plugin.library == nullptr) return;
  // This code lives in the library, so it has to run before the release. A second unload stops at
  // the null check.
  plugin.cleanup();
  platform::ReleaseSharedLibrary(plugin.library);
  Forget(plugin);
}

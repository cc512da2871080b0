// The menu bar: its layout, the volume steps, the command handler, and the
// window zoom with the mouse scale factors it leaves in AppState.
#pragma once
#include <cstdint>

#include "platform/types.h"
#include "platform/window.h"

struct AppState;

struct VolumeStep {
  int32_t commandId;
  uint8_t volume;  // percent
};

inline constexpr int32_t kVolumeStepCount = 11;
extern const VolumeStep (&SeVolumeSteps)[kVolumeStepCount];
extern const VolumeStep (&BgmVolumeSteps)[kVolumeStepCount];

inline constexpr int32_t kMainMenuId = 199;
inline constexpr int32_t kCommandQuit = 200;
inline constexpr int32_t kCommandVersion = 201;
inline constexpr int32_t kCommandHomePage = 202;
inline constexpr int32_t kCommandZoom = 203;
inline constexpr int32_t kPluginItemId = 204;
// The first command of each volume menu; step n, the n-th tenth of its
// setting's range, is this plus n.
inline constexpr int32_t kCommandSeVolume = 210;
inline constexpr int32_t kCommandBgmVolume = 230;

// The menu built from resource 199, or null for any other number.
const platform::MenuDesc* FindMenuResource(int32_t menuId);

bool OnCommand(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
bool SetWindowZoom(AppState& app, bool on);
// Sizes a zoomed window again for the frame it has now: a window manager
// frames the window only once it is shown, after the restored zoom was set.
bool RefitWindowZoom(AppState& app);
bool OnGetMinMaxInfo(platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                     intptr_t lParam);

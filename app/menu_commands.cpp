#include "app/menu_commands.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "app/app_state.h"
#include "app/window_host.h"
#include "platform/program_info.h"
#include "sound/sound_table.h"
#include "store/settings_file.h"

namespace {

// The labels of a volume menu's steps, the step's percent in digits.
struct VolumeLabels {
  char text[kVolumeStepCount][4];
};

// Step n of a volume setting's menu, the first at its lowest value and the
// last at its highest.
constexpr int32_t StepVolume(const SettingRow& row, int32_t n) {
  return row.lowest + (row.highest - row.lowest) * n / (kVolumeStepCount - 1);
}

constexpr VolumeLabels MakeVolumeLabels(const SettingRow& row) {
  VolumeLabels labels{};
  for (int32_t n = 0; n < kVolumeStepCount; ++n) {
    const int32_t volume = StepVolume(row, n);
    char* out = labels.text[n];
    if (volume >= 100) *out++ = static_cast<char>('0' + volume / 100);
    if (volume >= 10) *out++ = static_cast<char>('0' + volume / 10 % 10);
    *out = static_cast<char>('0' + volume % 10);
  }
  return labels;
}

// The labels go into a menu by address, so each is made once here.
constexpr VolumeLabels kSeLabels = MakeVolumeLabels(kEffectVolumeSetting);
constexpr VolumeLabels kBgmLabels = MakeVolumeLabels(kMusicVolumeSetting);

// A volume menu: the eleven steps of its setting's range and the items that
// choose them, numbered from the menu's first command, so each id is
// written once.
struct VolumeMenu {
  VolumeStep steps[kVolumeStepCount];
  platform::MenuItemDesc items[kVolumeStepCount];
};

constexpr VolumeMenu MakeVolumeMenu(int32_t firstCommand, const SettingRow& row,
                                    const VolumeLabels& labels) {
  VolumeMenu menu{};
  for (int32_t i = 0; i < kVolumeStepCount; ++i) {
    menu.steps[i] = {firstCommand + i, static_cast<uint8_t>(StepVolume(row, i))};
    menu.items[i] = {labels.text[i], firstCommand + i};
  }
  return menu;
}

constexpr VolumeMenu kSeMenu = MakeVolumeMenu(kCommandSeVolume, kEffectVolumeSetting, kSeLabels);
constexpr VolumeMenu kBgmMenu = MakeVolumeMenu(kCommandBgmVolume, kMusicVolumeSetting, kBgmLabels);

// A step holds its volume in a byte, and the default is one of the steps,
// so that a file made afresh holds a volume the menu offers.
constexpr bool FitsTheMenu(const SettingRow& row) {
  bool defaultIsAStep = false;
  for (int32_t n = 0; n < kVolumeStepCount; ++n) {
    defaultIsAStep = defaultIsAStep || StepVolume(row, n) == row.defaultValue;
  }
  return row.lowest >= 0 && row.highest <= 255 && defaultIsAStep;
}
static_assert(FitsTheMenu(kEffectVolumeSetting) && FitsTheMenu(kMusicVolumeSetting));

const platform::MenuItemDesc kViewItems[] = {{"最大化(&M)", kCommandZoom}};
const platform::MenuItemDesc kHelpItems[] = {
    {"バージョン情報(&A)...", kCommandVersion},
    {"ホームページ", kCommandHomePage},
};
const platform::MenuDropDownDesc kDropDowns[] = {
    {"表示(&W)", kViewItems, 1},
    {"SE音量(&S)", kSeMenu.items, kVolumeStepCount},
    {"BGM音量(&B)", kBgmMenu.items, kVolumeStepCount},
    {"ヘルプ(&H)", kHelpItems, 2},
};
const platform::MenuDesc kMainMenu = {kDropDowns, 4};

}  // namespace

const VolumeStep (&SeVolumeSteps)[kVolumeStepCount] = kSeMenu.steps;
const VolumeStep (&BgmVolumeSteps)[kVolumeStepCount] = kBgmMenu.steps;

namespace {

// Applies one volume step to its class and stores it. The marks move only
// when the file keeps the change: one it does not keep (its lock held too
// long, a read-only file, a full disk) is in effect for this run alone, and
// the marks go on showing the value stored, the one the next start uses.
void ChooseVolume(platform::MenuHandle menu, const VolumeStep (&steps)[kVolumeStepCount],
                  int32_t commandId, bool music) {
  const SettingRow& setting = music ? kMusicVolumeSetting : kEffectVolumeSetting;
  for (const VolumeStep& step : steps) {
    if (step.commandId != commandId) continue;
    if (music) {
      SetMusicVolume(GetSoundTable(), step.volume);
    } else {
      SetEffectVolume(GetSoundTable(), step.volume);
    }
    if (!StoreSetting(GetSettingsFile(), setting, step.volume)) return;
  }
  for (const VolumeStep& step : steps) {
    platform::CheckMenuItem(
        menu, step.commandId,
        step.commandId == commandId ? platform::MF_CHECKED : platform::MF_UNCHECKED);
  }
}

// Outer rectangle minus client rectangle for the window's style, menu included.
void FrameSize(platform::WindowHandle window, const AppState& app, int32_t* frameW,
               int32_t* frameH) {
  platform::Rect frame{0, 0, app.clientWidth, app.clientHeight};
  platform::AdjustWindowRect(&frame, platform::GetWindowStyle(window), true);
  *frameW = (frame.right - frame.left) - app.clientWidth;
  *frameH = (frame.bottom - frame.top) - app.clientHeight;
}

// The 4:3 outer width for an outer height, truncated towards zero.
int32_t WidthInClientShape(const AppState& app, int32_t height) {
  const float shape = static_cast<float>(app.clientWidth) / static_cast<float>(app.clientHeight);
  return static_cast<int32_t>(shape * static_cast<float>(height));
}

// Where a span of size starts when centred on the span from lo to hi, moved
// back onto the screen past 0 or the work area's far edge limit.
int32_t CentredStart(int32_t lo, int32_t hi, int32_t size, int32_t limit) {
  const int32_t start = lo + (hi - lo) / 2 - size / 2;
  if (start < 0) return 0;
  if (start + size >= limit) return limit - size;
  return start;
}

// The zoomed outer rectangle. First the classic one: the 4:3 outer size from
// the top of the screen down to the work area's bottom edge, at x; its width
// is the caller's WidthInClientShape of that edge, reckoned once. Where that leaves
// the work area (a screen narrower than 4:3, a panel at the top or the
// side), the window gets instead the largest client area of the logical
// screen's exact proportion whose window, frame and menu bar included, fits
// the work area, centred in it.
platform::Rect ZoomedRect(const AppState& app, const platform::Rect& work, int32_t x, int32_t width,
                          int32_t frameW, int32_t frameH) {
  if (work.top <= 0 && x >= work.left && x + width <= work.right) {
    return {x, 0, x + width, work.bottom};
  }
  const int32_t unit = std::gcd(app.clientWidth, app.clientHeight);
  const int32_t unitW = app.clientWidth / unit;
  const int32_t unitH = app.clientHeight / unit;
  const int32_t workW = work.right - work.left;
  const int32_t workH = work.bottom - work.top;
  const int32_t steps = std::max(1, std::min((workW - frameW) / unitW, (workH - frameH) / unitH));
  const int32_t outerW = steps * unitW + frameW;
  const int32_t outerH = steps * unitH + frameH;
  const int32_t left = work.left + (workW - outerW) / 2;
  const int32_t top = work.top + (workH - outerH) / 2;
  return {left, top, left + outerW, top + outerH};
}

// Zooms the window in for the frame it has now. Where the program may not
// place its window, it asks for the maximised state: the window system
// knows its panels and the program does not. The client size the program
// reckons in stays the same, so the scales stay 1: the picture is shown as
// large as fits and mouse positions come mapped back through it.
void ZoomIn(AppState& app, platform::WindowHandle window) {
  if (!platform::CanPlaceWindows()) {
    platform::MaximisePlatformWindow(window, true);
    app.scaleX = 1.0;
    app.scaleY = 1.0;
    return;
  }
  platform::Rect work;
  platform::Rect cur;
  platform::GetWorkArea(&work);
  const int32_t newW = WidthInClientShape(app, work.bottom);
  platform::GetWindowRect(window, &cur);
  const int32_t x = CentredStart(cur.left, cur.right, newW, work.right);
  int32_t frameW = 0;
  int32_t frameH = 0;
  FrameSize(window, app, &frameW, &frameH);
  const platform::Rect zoomed = ZoomedRect(app, work, x, newW, frameW, frameH);
  const int32_t outerW = zoomed.right - zoomed.left;
  const int32_t outerH = zoomed.bottom - zoomed.top;
  platform::SetWindowPosition(window, zoomed.left, zoomed.top, outerW, outerH);
  app.scaleX = static_cast<float>(outerW - frameW) / static_cast<float>(app.clientWidth);
  app.scaleY = static_cast<float>(outerH - frameH) / static_cast<float>(app.clientHeight);
}

}  // namespace

const platform::MenuDesc* FindMenuResource(int32_t menuId) {
  return menuId == kMainMenuId ? &kMainMenu : nullptr;
}

bool OnCommand(platform::WindowHandle window, uint32_t, uintptr_t wParam, intptr_t) {
  platform::MenuHandle menu = platform::GetWindowMenu(window);
  if (menu == nullptr) return false;
  const int32_t id = static_cast<int32_t>(wParam & 0xFFFF);
  if (id == kCommandQuit) {
    platform::PostQuitMessage(0);
    return true;
  }
  if (id == kCommandVersion) {
    char text[256];
    std::snprintf(text, sizeof text, "%s, Version %s", kProgramName, kProgramVersion);
    platform::ShowMessageBox(window, text, "バージョン情報", platform::MB_OK);
    return true;
  }
  if (id == kCommandHomePage) {
    platform::OpenWebAddress(kProgramHomePage);
    return true;
  }
  if (id == kCommandZoom) {
    AppState& app = GetAppState();
    SetWindowZoom(app, !app.zoomed);
    // As with the volumes, the window zooms either way and the mark follows
    // only a change the file keeps.
    const int32_t zoom = app.zoomed ? kZoomSetting.highest : kZoomSetting.lowest;
    if (StoreSetting(GetSettingsFile(), kZoomSetting, zoom)) {
      platform::CheckMenuItem(menu, kCommandZoom,
                              app.zoomed ? platform::MF_CHECKED : platform::MF_UNCHECKED);
    }
    return true;
  }
  if (id >= SeVolumeSteps[0].commandId && id <= SeVolumeSteps[kVolumeStepCount - 1].commandId) {
    ChooseVolume(menu, SeVolumeSteps, id, false);
    return true;
  }
  if (id >= BgmVolumeSteps[0].commandId && id <= BgmVolumeSteps[kVolumeStepCount - 1].commandId) {
    ChooseVolume(menu, BgmVolumeSteps, id, true);
    return true;
  }
  return false;
}

bool SetWindowZoom(AppState& app, bool on) {
  if (app.zoomed == on) return true;
  app.zoomed = on;
  platform::WindowHandle window = GetWindowHost().window;
  const int32_t W = app.clientWidth;
  const int32_t H = app.clientHeight;
  if (on) {
    ZoomIn(app, window);
  } else if (!platform::CanPlaceWindows()) {
    platform::MaximisePlatformWindow(window, false);
    app.scaleX = 1.0;
    app.scaleY = 1.0;
  } else {
    platform::Rect work;
    platform::Rect cur;
    platform::GetWindowRect(window, &cur);
    platform::GetWorkArea(&work);
    const int32_t x = CentredStart(cur.left, cur.right, W, work.right);
    const int32_t y = CentredStart(cur.top, cur.bottom, H, work.bottom);
    int32_t frameW = 0;
    int32_t frameH = 0;
    FrameSize(window, app, &frameW, &frameH);
    platform::SetWindowPosition(window, x, y, W + frameW, H + frameH);
    app.scaleX = 1.0;
    app.scaleY = 1.0;
  }
  return true;
}

bool RefitWindowZoom(AppState& app) {
  if (app.zoomed) ZoomIn(app, GetWindowHost().window);
  return true;
}

bool OnGetMinMaxInfo(platform::WindowHandle window, uint32_t, uintptr_t, intptr_t lParam) {
  const AppState& app = GetAppState();
  platform::Rect work;
  platform::GetWorkArea(&work);
  const int32_t maxW = WidthInClientShape(app, work.bottom);
  int32_t frameW = 0;
  int32_t frameH = 0;
  FrameSize(window, app, &frameW, &frameH);
  const platform::Rect maximised =
      ZoomedRect(app, work, work.right / 2 - maxW / 2, maxW, frameW, frameH);
  auto* info = reinterpret_cast<platform::MinMaxInfo*>(lParam);
  info->maxSize = {maximised.right - maximised.left, maximised.bottom - maximised.top};
  info->maxPosition = {maximised.left, maximised.top};
  return true;
}

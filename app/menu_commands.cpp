#include "app/menu_commands.h"

#include <cstdio>

#include "app/app_state.h"
#include "app/window_host.h"
#include "platform/program_info.h"
#include "sound/sound_table.h"
#include "store/settings_file.h"

const VolumeStep SeVolumeSteps[kVolumeStepCount] = {
    {210, 0},  {211, 10}, {212, 20}, {213, 30}, {214, 40},  {215, 50},
    {216, 60}, {217, 70}, {218, 80}, {219, 90}, {220, 100},
};

const VolumeStep BgmVolumeSteps[kVolumeStepCount] = {
    {230, 0},  {231, 10}, {232, 20}, {233, 30}, {234, 40},  {235, 50},
    {236, 60}, {237, 70}, {238, 80}, {239, 90}, {240, 100},
};

namespace {

const platform::MenuItemDesc kViewItems[] = {{"最大化(&M)", kCommandZoom}};
const platform::MenuItemDesc kSeItems[] = {
    {"0", 210},  {"10", 211}, {"20", 212}, {"30", 213}, {"40", 214},  {"50", 215},
    {"60", 216}, {"70", 217}, {"80", 218}, {"90", 219}, {"100", 220},
};
const platform::MenuItemDesc kBgmItems[] = {
    {"0", 230},  {"10", 231}, {"20", 232}, {"30", 233}, {"40", 234},  {"50", 235},
    {"60", 236}, {"70", 237}, {"80", 238}, {"90", 239}, {"100", 240},
};
const platform::MenuItemDesc kHelpItems[] = {
    {"バージョン情報(&A)...", kCommandVersion},
    {"ホームページ", kCommandHomePage},
};
const platform::MenuDropDownDesc kDropDowns[] = {
    {"表示(&W)", kViewItems, 1},
    {"SE音量(&S)", kSeItems, 11},
    {"BGM音量(&B)", kBgmItems, 11},
    {"ヘルプ(&H)", kHelpItems, 2},
};
const platform::MenuDesc kMainMenu = {kDropDowns, 4};

// Applies one volume step to its class, stores it and keeps exactly one mark.
void ChooseVolume(platform::MenuHandle menu, const VolumeStep (&steps)[kVolumeStepCount],
                  int32_t commandId, bool music) {
  for (const VolumeStep& step : steps) {
    if (step.commandId == commandId) {
      if (music) {
        SetMusicVolume(GetSoundTable(), step.volume);
        SetSettingInt(GetSettingsFile(), step.volume, "BGM");
      } else {
        SetEffectVolume(GetSoundTable(), step.volume);
        SetSettingInt(GetSettingsFile(), step.volume, "SE");
      }
      platform::CheckMenuItem(menu, step.commandId, MF_CHECKED);
    } else {
      platform::CheckMenuItem(menu, step.commandId, MF_UNCHECKED);
    }
  }
}

// Outer rectangle minus client rectangle for the window's style, menu included.
void FrameSize(platform::WindowHandle window, const AppState& app, int32_t* frameW, int32_t* frameH) {
  platform::Rect frame{0, 0, app.clientWidth, app.clientHeight};
  platform::AdjustWindowRect(&frame, platform::GetWindowStyle(window), true);
  *frameW = (frame.right - frame.left) - app.clientWidth;
  *frameH = (frame.bottom - frame.top) - app.clientHeight;
}

// The 4:3 outer width for an outer height, truncated towards zero.
int32_t AspectWidth(const AppState& app, int32_t height) {
  const float aspect = static_cast<float>(app.clientWidth) / static_cast<float>(app.clientHeight);
  return static_cast<int32_t>(aspect * static_cast<float>(height));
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
    platform::ShowMessageBox(window, text, "バージョン情報", MB_OK);
    return true;
  }
  if (id == kCommandHomePage) {
    platform::OpenWebAddress(kProgramHomePage);
    return true;
  }
  if (id == kCommandZoom) {
    AppState& app = GetAppState();
    if (app.zoomed) {
      SetWindowZoom(app, false);
      platform::CheckMenuItem(menu, kCommandZoom, MF_UNCHECKED);
    } else {
      SetWindowZoom(app, true);
      platform::CheckMenuItem(menu, kCommandZoom, MF_CHECKED);
    }
    SetSettingInt(GetSettingsFile(), app.zoomed ? 1 : 0, "ZOOM");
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
  platform::Rect work;
  platform::Rect cur;
  if (on) {
    platform::GetWorkArea(&work);
    const int32_t newH = work.bottom;
    const int32_t newW = AspectWidth(app, work.bottom);
    platform::GetWindowRect(window, &cur);
    int32_t x = cur.left + (cur.right - cur.left) / 2 - newW / 2;
    if (x < 0) {
      x = 0;
    } else if (x + newW >= work.right) {
      x = work.right - newW;
    }
    platform::SetWindowPosition(window, x, 0, newW, newH);
    int32_t frameW = 0;
    int32_t frameH = 0;
    FrameSize(window, app, &frameW, &frameH);
    app.scaleX = static_cast<float>(newW - frameW) / static_cast<float>(W);
    app.scaleY = static_cast<float>(newH - frameH) / static_cast<float>(H);
  } else {
    platform::GetWindowRect(window, &cur);
    int32_t x = cur.left + (cur.right - cur.left) / 2 - W / 2;
    int32_t y = cur.top + (cur.bottom - cur.top) / 2 - H / 2;
    platform::GetWorkArea(&work);
    if (x < 0) {
      x = 0;
    } else if (x + W >= work.right) {
      x = work.right - W;
    }
    if (y < 0) {
      y = 0;
    } else if (y + H >= work.bottom) {
      y = work.bottom - H;
    }
    int32_t frameW = 0;
    int32_t frameH = 0;
    FrameSize(window, app, &frameW, &frameH);
    platform::SetWindowPosition(window, x, y, W + frameW, H + frameH);
    app.scaleX = 1.0;
    app.scaleY = 1.0;
  }
  return true;
}

bool OnGetMinMaxInfo(platform::WindowHandle, uint32_t, uintptr_t, intptr_t lParam) {
  const AppState& app = GetAppState();
  platform::Rect work;
  platform::GetWorkArea(&work);
  const int32_t maxW = AspectWidth(app, work.bottom);
  auto* info = reinterpret_cast<platform::MinMaxInfo*>(lParam);
  info->maxSize = {maxW, work.bottom};
  info->maxPosition = {work.right / 2 - maxW / 2, 0};
  return true;
}

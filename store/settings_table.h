// The program's own settings, each written once: its key in section
// "SETTING" of the settings file, the value it has while the file holds
// none, and the values it may take. The start-up reader, the menu and its
// writer, and the model's typed reads and writes all take them from here.
#pragma once

#include <cstdint>

// What a number outside a setting's range stands for.
enum class OutOfRange {
  Nearest,  // the nearest limit: a volume of 250 is as loud as it goes
  Default,  // the default: a switch of 2 says nothing of on or off
};

struct SettingRow {
  const char* key;
  int32_t defaultValue;
  int32_t lowest;
  int32_t highest;
  OutOfRange outOfRange;
};

// The effect and music volumes, in percent.
inline constexpr SettingRow kEffectVolumeSetting{"SE", 80, 0, 100, OutOfRange::Nearest};
inline constexpr SettingRow kMusicVolumeSetting{"BGM", 70, 0, 100, OutOfRange::Nearest};
// The window zoom: the lowest value is off, the highest on.
inline constexpr SettingRow kZoomSetting{"ZOOM", 0, 0, 1, OutOfRange::Default};

// Every setting, for whatever handles them all alike.
inline constexpr const SettingRow* kSettingRows[] = {&kEffectVolumeSetting, &kMusicVolumeSetting,
                                                     &kZoomSetting};

// The value the program takes for a number read from the file or about to
// be stored.
constexpr int32_t LimitSetting(const SettingRow& row, int32_t value) {
  if (value >= row.lowest && value <= row.highest) return value;
  if (row.outOfRange == OutOfRange::Default) return row.defaultValue;
  return value < row.lowest ? row.lowest : row.highest;
}

constexpr bool DefaultsLieInTheirRanges() {
  for (const SettingRow* row : kSettingRows) {
    if (row->lowest > row->highest || LimitSetting(*row, row->defaultValue) != row->defaultValue)
      return false;
  }
  return true;
}
static_assert(DefaultsLieInTheirRanges());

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

struct SettingSpec {
  const char* key;
  int32_t defaultValue;
  int32_t lowest;
  int32_t highest;
  OutOfRange outOfRange;
};

// The effect and music volumes, in percent.
inline constexpr SettingSpec kEffectVolumeSetting{"SE", 80, 0, 100, OutOfRange::Nearest};
inline constexpr SettingSpec kMusicVolumeSetting{"BGM", 70, 0, 100, OutOfRange::Nearest};
// The window zoom: the lowest value is off, the highest on.
inline constexpr SettingSpec kZoomSetting{"ZOOM", 0, 0, 1, OutOfRange::Default};

// Every setting, for whatever handles them all alike.
inline constexpr const SettingSpec* kSettingSpecs[] = {&kEffectVolumeSetting, &kMusicVolumeSetting,
                                                       &kZoomSetting};

// The value the program takes for a number read from the file or about to
// be stored.
constexpr int32_t LimitSetting(const SettingSpec& spec, int32_t value) {
  if (value >= spec.lowest && value <= spec.highest) return value;
  if (spec.outOfRange == OutOfRange::Default) return spec.defaultValue;
  return value < spec.lowest ? spec.lowest : spec.highest;
}

constexpr bool DefaultsLieInTheirRanges() {
  for (const SettingSpec* spec : kSettingSpecs) {
    if (spec->lowest > spec->highest ||
        LimitSetting(*spec, spec->defaultValue) != spec->defaultValue)
      return false;
  }
  return true;
}
static_assert(DefaultsLieInTheirRanges());

// The settings file: the in-memory model of the INI file that keeps the
// effect volume, the music volume and the zoom, with its load and write.
#pragma once

#include <cstdint>

#include "store/data_path.h"
#include "store/settings_table.h"

inline constexpr int kSettingsNameChars = 256;
inline constexpr int kSettingsEntryCapacity = 32;
inline constexpr int kSettingsSectionCapacity = 32;
// The settings file's relative name, formatted with the program's short name.
inline constexpr const char* kSettingsPathFormat = "data\\%s.ini";
// The section that holds the program's own settings.
inline constexpr const char* kSettingsSectionName = "SETTING";

struct SettingsEntry {
  char key[kSettingsNameChars];    // key name, written by LoadSettings or FindSettingEntry
  char value[kSettingsNameChars];  // value text, as read from the file or set by the program
};

struct SettingsSection {
  char name[kSettingsNameChars];
  SettingsEntry entries[kSettingsEntryCapacity];  // the first entryCount are in use, in file order,
                                                  // then as added
  int32_t entryCount;
};

struct SettingsFile {
  bool loaded;                                         // set by a successful LoadSettings
  char path[kMaxPathChars];                            // full path of the file, set by LoadSettings
  SettingsSection sections[kSettingsSectionCapacity];  // the first sectionCount are in use, in file
                                                       // order, then as added
  int32_t sectionCount;
};

// The process's one settings model, created on the first call, not loaded.
SettingsFile& GetSettingsFile();

// Reads the whole file at the resolved relative path into the model. A
// missing file loads as an empty model. Fails when already loaded, when the
// path cannot be resolved, when the file exists but cannot be read, or when
// it breaks a limit: more than 32 sections or 32 keys in a section, a
// section name or key of 256 characters or more, a value of 255 or more.
bool LoadSettings(SettingsFile& settings, const char* relativePath);

// The entry of section "SETTING" with the key, adding the section and the
// entry (with an empty value) when missing. None when not loaded or when
// there is no room.
SettingsEntry* FindSettingEntry(SettingsFile& settings, const char* key);

// The key's value read as a decimal number, clamped to 32 bits. An empty
// value is replaced by the default in the model (not in the file); every
// refusal gives the default.
int32_t GetSettingInt(SettingsFile& settings, int32_t defaultValue, const char* key);

// Stores the value as decimal text and writes that key to the file with
// WriteSettingEntry. Fails as FindSettingEntry and WriteSettingEntry do;
// when the write fails the model keeps the value it had, which is the
// file's as far as this run knows.
bool SetSettingInt(SettingsFile& settings, int32_t value, const char* key);

// One setting of the table: the key read with GetSettingInt and its default,
// then limited to its range.
int32_t ReadSetting(SettingsFile& settings, const SettingRow& row);

// Stores the value, limited to the setting's range, with SetSettingInt.
bool StoreSetting(SettingsFile& settings, const SettingRow& row, int32_t value);

// Writes every section of the model back to the file, section by section.
// Fails only when not loaded or when a section's text would exceed 1023
// characters; the sections before that one are written by then. Errors of
// the file write itself are not reported; each section write replaces the
// file whole or leaves it as it was.
bool WriteSettings(SettingsFile& settings);

// Writes one entry of section "SETTING" into the file as it is now, which
// another copy of the program may have changed since it was loaded: the
// entry's key gets the model's value, the section's other keys are added
// only where the file lacks them, and every other line stays as the file
// holds it. Fails when not loaded, when the section is missing, when its
// text would exceed 1023 characters, and when the file is left as it was:
// its lock held past the wait, a file without a write bit, a failed write
// (a full disk), or a text the next start could not read.
bool WriteSettingEntry(SettingsFile& settings, const SettingsEntry& changed);

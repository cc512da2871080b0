#include "store/settings_file.h"

#include "store/data_path.h"
#include "store/ini_file.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// The list buffers handed to the section and key list reads; a result of
// kListChars - 2 means the list did not fit.
constexpr int32_t kListChars = 1024;
// Room for one section's text in WriteSettings: 1023 characters and a NUL.
constexpr size_t kSectionTextChars = 1024;
// WriteSettingEntry hands a whole section's keys to one key update, which
// refuses more than it can hold, so a larger section would never be written.
static_assert(kSettingsEntryCapacity <= kIniMaxKeysUpdated);

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Leading white space, an optional sign, then the digits up to the first
// other character; no digits give 0 and a number beyond 32 bits gives the
// nearest limit.
int32_t ParseDecimal(const char* text) {
  while (IsSpace(*text)) {
    ++text;
  }
  bool negative = false;
  if (*text == '+' || *text == '-') {
    negative = *text == '-';
    ++text;
  }
  // Counting in 64 bits and stopping at the first step past the limit
  // keeps any number of digits from overflowing.
  const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
  int64_t magnitude = 0;
  while (*text >= '0' && *text <= '9') {
    magnitude = magnitude * 10 + (*text - '0');
    if (magnitude > limit) {
      magnitude = limit;
      break;
    }
    ++text;
  }
  return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

// Copies a name known to be shorter than its field.
void CopyName(char (&field)[kSettingsNameChars], const char* name, size_t length) {
  memcpy(field, name, length);
  field[length] = '\0';
}

SettingsSection* FindSection(SettingsFile& settings, const char* name) {
  for (int32_t i = 0; i < settings.sectionCount; ++i) {
    if (strcmp(settings.sections[i].name, name) == 0) {
      return &settings.sections[i];
    }
  }
  return nullptr;
}

// Appends text of the given length if the section text then stays below
// kSectionTextChars characters.
bool AppendToSectionText(char (&text)[kSectionTextChars], size_t& length, const char* more,
                         size_t moreLength) {
  if (length + moreLength >= kSectionTextChars) {
    return false;
  }
  memcpy(text + length, more, moreLength);
  length += moreLength;
  text[length] = '\0';
  return true;
}

// One section's entries as the text of a section write, one "key = value"
// line each; false when it would exceed kSectionTextChars - 1 characters.
bool BuildSectionText(const SettingsSection& section, char (&text)[kSectionTextChars]) {
  size_t length = 0;
  text[0] = '\0';
  for (int32_t e = 0; e < section.entryCount; ++e) {
    if (e > 0 && !AppendToSectionText(text, length, "\n", 1)) {
      return false;
    }
    char line[kSectionTextChars];
    const SettingsEntry& entry = section.entries[e];
    const int lineLength = snprintf(line, sizeof line, "%s = %s", entry.key, entry.value);
    if (lineLength < 0 || static_cast<size_t>(lineLength) >= sizeof line ||
        !AppendToSectionText(text, length, line, static_cast<size_t>(lineLength))) {
      return false;
    }
  }
  return true;
}

// Reads the text as the model holds it: into model when one is given, else
// only to see whether it keeps the model's limits. False when it breaks one:
// a section list or key list too long for its buffer, more than 32 sections
// or 32 keys in a section, a section name or key of 256 characters or more,
// a value of 255 or more. A model is left with what was read up to there.
bool ReadSettingsText(IniText whole, SettingsFile* model) {
  char sectionList[kListChars];
  if (GetIniSectionNames(whole, sectionList, kListChars) == kListChars - 2) {
    return false;
  }

  int32_t sectionCount = 0;
  if (model != nullptr) {
    model->sectionCount = 0;
  }
  for (const char* name = sectionList; *name != '\0'; name += strlen(name) + 1) {
    const size_t nameLength = strlen(name);
    if (nameLength >= static_cast<size_t>(kSettingsNameChars) ||
        sectionCount >= kSettingsSectionCapacity) {
      return false;
    }
    SettingsSection* section = model != nullptr ? &model->sections[sectionCount] : nullptr;
    if (section != nullptr) {
      CopyName(section->name, name, nameLength);
      section->entryCount = 0;
    }
    const size_t start = FindIniSection(whole, name);
    const IniText text{whole.bytes + start, whole.size - start};

    char keyList[kListChars];
    if (GetIniKeyNames(text, name, keyList, kListChars) == kListChars - 2) {
      return false;
    }
    int32_t entryCount = 0;
    for (const char* key = keyList; *key != '\0'; key += strlen(key) + 1) {
      const size_t keyLength = strlen(key);
      if (keyLength >= static_cast<size_t>(kSettingsNameChars) ||
          entryCount >= kSettingsEntryCapacity) {
        return false;
      }
      char checkedValue[kSettingsNameChars];
      char* value = checkedValue;
      if (section != nullptr) {
        SettingsEntry& entry = section->entries[entryCount];
        CopyName(entry.key, key, keyLength);
        value = entry.value;
      }
      // A result of 255 means the value filled the field and may have
      // been cut, so values of 255 characters or more are refused.
      if (GetIniValue(text, name, key, value, kSettingsNameChars) == kSettingsNameChars - 1) {
        return false;
      }
      ++entryCount;
      if (section != nullptr) {
        section->entryCount = entryCount;
      }
    }
    ++sectionCount;
    if (model != nullptr) {
      model->sectionCount = sectionCount;
    }
  }
  return true;
}

// A write must leave a file that the next start can load: a text that would
// break the model's limits (such as a section list that the added section
// makes too long) is not written, and the file stays as it was.
bool LoadsAsSettings(IniText text) { return ReadSettingsText(text, nullptr); }

}  // namespace

SettingsFile& GetSettingsFile() {
  // About half a megabyte, so it lives on the heap; never destroyed. Not
  // zero-filled: sections and entries beyond the counts mean nothing and
  // are set up as they come into use, so the pages of the unused ones
  // are never touched and never become resident.
  static SettingsFile* settings = [] {
    SettingsFile* fresh = new SettingsFile;
    fresh->loaded = false;
    fresh->path[0] = '\0';
    fresh->sectionCount = 0;
    return fresh;
  }();
  return *settings;
}

bool LoadSettings(SettingsFile& settings, const char* relativePath) {
  if (settings.loaded) {
    return false;
  }
  if (!ResolveDataPath(relativePath, settings.path)) {
    return false;
  }

  IniFileBytes file;
  const IniReadResult read = ReadIniFile(settings.path, file);
  if (read == IniReadResult::Failed || !ReadSettingsText(file.Text(), &settings)) {
    return false;
  }

  settings.loaded = true;
  return true;
}

SettingsEntry* FindSettingEntry(SettingsFile& settings, const char* key) {
  if (!settings.loaded || key == nullptr) {
    return nullptr;
  }

  SettingsSection* section = FindSection(settings, kSettingsSectionName);
  if (section == nullptr) {
    if (settings.sectionCount >= kSettingsSectionCapacity) {
      return nullptr;
    }
    section = &settings.sections[settings.sectionCount++];
    CopyName(section->name, kSettingsSectionName, strlen(kSettingsSectionName));
    section->entryCount = 0;
  }

  for (int32_t i = 0; i < section->entryCount; ++i) {
    if (strcmp(section->entries[i].key, key) == 0) {
      return &section->entries[i];
    }
  }

  // The section stays added even when the key is refused here.
  const size_t keyLength = strnlen(key, kSettingsNameChars);
  if (section->entryCount >= kSettingsEntryCapacity ||
      keyLength >= static_cast<size_t>(kSettingsNameChars)) {
    return nullptr;
  }
  SettingsEntry& entry = section->entries[section->entryCount++];
  CopyName(entry.key, key, keyLength);
  entry.value[0] = '\0';
  return &entry;
}

int32_t GetSettingInt(SettingsFile& settings, int32_t defaultValue, const char* key) {
  if (!settings.loaded) {
    return defaultValue;
  }
  SettingsEntry* entry = FindSettingEntry(settings, key);
  if (entry == nullptr) {
    return defaultValue;
  }
  // The default goes into the model only; the file is written when a
  // setting is next set.
  if (entry->value[0] == '\0') {
    snprintf(entry->value, sizeof entry->value, "%d", static_cast<int>(defaultValue));
  }
  return ParseDecimal(entry->value);
}

bool SetSettingInt(SettingsFile& settings, int32_t value, const char* key) {
  if (!settings.loaded) {
    return false;
  }
  char text[16];
  snprintf(text, sizeof text, "%d", static_cast<int>(value));
  SettingsEntry* entry = FindSettingEntry(settings, key);
  if (entry == nullptr) {
    return false;
  }
  // A change the file does not keep is this run's alone: the model goes
  // back to what the file holds, so that a later write of another key, which
  // adds the keys the file lacks, does not store it after all.
  char kept[kSettingsNameChars];
  memcpy(kept, entry->value, sizeof kept);
  snprintf(entry->value, sizeof entry->value, "%s", text);
  if (WriteSettingEntry(settings, *entry)) {
    return true;
  }
  memcpy(entry->value, kept, sizeof kept);
  return false;
}

int32_t ReadSetting(SettingsFile& settings, const SettingRow& row) {
  return LimitSetting(row, GetSettingInt(settings, row.defaultValue, row.key));
}

bool StoreSetting(SettingsFile& settings, const SettingRow& row, int32_t value) {
  return SetSettingInt(settings, LimitSetting(row, value), row.key);
}

bool WriteSettings(SettingsFile& settings) {
  if (!settings.loaded) {
    return false;
  }
  for (int32_t s = 0; s < settings.sectionCount; ++s) {
    const SettingsSection& section = settings.sections[s];
    char text[kSectionTextChars];
    if (!BuildSectionText(section, text)) {
      return false;
    }
    // Each section write replaces the file whole or not at all; its own
    // failures are not reported to the caller.
    (void)WriteIniSection(settings.path, section.name, text, LoadsAsSettings);
  }
  return true;
}

bool WriteSettingEntry(SettingsFile& settings, const SettingsEntry& changed) {
  if (!settings.loaded) {
    return false;
  }
  const SettingsSection* section = FindSection(settings, kSettingsSectionName);
  if (section == nullptr) {
    return false;
  }
  // The section must still fit the limit a whole write would keep.
  char text[kSectionTextChars];
  if (!BuildSectionText(*section, text)) {
    return false;
  }
  // Another copy of the program may have changed other keys since we
  // read the file: only this one is ours to set. The model's other keys go
  // in only where the file lacks them, so a file made from the defaults
  // holds all of them.
  IniKeyValue keys[kSettingsEntryCapacity];
  for (int32_t e = 0; e < section->entryCount; ++e) {
    const SettingsEntry& entry = section->entries[e];
    keys[e] = IniKeyValue{entry.key, entry.value, &entry == &changed};
  }
  // The menu shows only what the file keeps, so a write that leaves the
  // file as it was (its lock held too long, no write bit, a full disk, a
  // text the next start could not read) is told.
  return WriteIniKeys(settings.path, section->name, keys, section->entryCount, LoadsAsSettings);
}

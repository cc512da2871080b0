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

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Leading white space, an optional sign, then the digits up to the first
// other character; no digits give 0 and a number beyond 32 bits gives the
// nearest limit.
int32_t ParseDecimal(const char* text)
{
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
void CopyName(char (&field)[kSettingsNameChars], const char* name, size_t length)
{
    memcpy(field, name, length);
    field[length] = '\0';
}

SettingsSection* FindSection(SettingsFile& settings, const char* name)
{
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
                         size_t moreLength)
{
    if (length + moreLength >= kSectionTextChars) {
        return false;
    }
    memcpy(text + length, more, moreLength);
    length += moreLength;
    text[length] = '\0';
    return true;
}

} // namespace

SettingsFile& GetSettingsFile()
{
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

bool LoadSettings(SettingsFile& settings, const char* relativePath)
{
    if (settings.loaded) {
        return false;
    }
    if (!ResolveDataPath(relativePath, settings.path)) {
        return false;
    }

    IniFileBytes file;
    const IniReadResult read = ReadIniFile(settings.path, file);
    if (read == IniReadResult::Failed) {
        return false;
    }
    const IniText whole = file.Text();

    char sectionList[kListChars];
    if (GetIniSectionNames(whole, sectionList, kListChars) == kListChars - 2) {
        return false;
    }

    settings.sectionCount = 0;
    for (const char* name = sectionList; *name != '\0'; name += strlen(name) + 1) {
        const size_t nameLength = strlen(name);
        if (nameLength >= static_cast<size_t>(kSettingsNameChars) ||
            settings.sectionCount >= kSettingsSectionCapacity) {
            return false;
        }
        SettingsSection& section = settings.sections[settings.sectionCount];
        CopyName(section.name, name, nameLength);
        section.entryCount = 0;
        const size_t start = FindIniSection(whole, name);
        const IniText text{whole.bytes + start, whole.size - start};

        char keyList[kListChars];
        if (GetIniKeyNames(text, name, keyList, kListChars) == kListChars - 2) {
            return false;
        }
        for (const char* key = keyList; *key != '\0'; key += strlen(key) + 1) {
            const size_t keyLength = strlen(key);
            if (keyLength >= static_cast<size_t>(kSettingsNameChars) ||
                section.entryCount >= kSettingsEntryCapacity) {
                return false;
            }
            SettingsEntry& entry = section.entries[section.entryCount];
            CopyName(entry.key, key, keyLength);
            // A result of 255 means the value filled the field and may have
            // been cut, so values of 255 characters or more are refused.
            if (GetIniValue(text, name, key, entry.value, sizeof entry.value) ==
                static_cast<int32_t>(sizeof entry.value) - 1) {
                return false;
            }
            ++section.entryCount;
        }
        ++settings.sectionCount;
    }

    settings.loaded = true;
    return true;
}

SettingsEntry* FindSettingEntry(SettingsFile& settings, const char* key)
{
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
    if (section->entryCount >= kSettingsEntryCapacity || keyLength >= static_cast<size_t>(kSettingsNameChars)) {
        return nullptr;
    }
    SettingsEntry& entry = section->entries[section->entryCount++];
    CopyName(entry.key, key, keyLength);
    entry.value[0] = '\0';
    return &entry;
}

int32_t GetSettingInt(SettingsFile& settings, int32_t defaultValue, const char* key)
{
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

bool SetSettingInt(SettingsFile& settings, int32_t value, const char* key)
{
    if (!settings.loaded) {
        return false;
    }
    char text[16];
    snprintf(text, sizeof text, "%d", static_cast<int>(value));
    SettingsEntry* entry = FindSettingEntry(settings, key);
    if (entry == nullptr) {
        return false;
    }
    snprintf(entry->value, sizeof entry->value, "%s", text);
    return WriteSettings(settings);
}

bool WriteSettings(SettingsFile& settings)
{
    if (!settings.loaded) {
        return false;
    }
    for (int32_t s = 0; s < settings.sectionCount; ++s) {
        const SettingsSection& section = settings.sections[s];
        char text[kSectionTextChars];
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
        // Each section write replaces the file whole or not at all; its own
        // failures are not reported to the caller.
        (void)WriteIniSection(settings.path, section.name, text);
    }
    return true;
}

// Fuzz target for the settings file: any bytes go through the INI readers on
// the buffer, through ReplaceIniSection, and as data/flipwell.ini through
// LoadSettings and a rewrite. Besides staying inside the text, the readers
// must agree with one another: lists are well formed and cut only as
// documented, a section read from its first header reads as in the whole
// text, a replaced section leaves every other section as it was, the model
// loads exactly when the lists keep its limits, and after a menu change the
// file loads: as the same model, or as before when the change would have
// broken a limit.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_folder.h"
#include "store/ini_file.h"
#include "store/settings_file.h"

namespace {

constexpr const char* kRelativePath = "data\\flipwell.ini";
constexpr const char* kFilePath = "data/flipwell.ini";
constexpr int32_t kListChars = 1024;  // what LoadSettings hands the list reads
constexpr int32_t kValueChars = 256;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// A name list as the readers give it, checked for its form.
struct NameList {
  std::vector<std::string> names;
  bool cut = false;
};

NameList CheckList(const char* list, int32_t size, int32_t result) {
  NameList out;
  if (size < 2) {
    FUZZ_CHECK(result == 0);
    return out;
  }
  FUZZ_CHECK(result >= 0 && result <= size - 2);
  FUZZ_CHECK(list[result] == '\0' && list[result + 1] == '\0');
  out.cut = result == size - 2;
  int32_t pos = 0;
  while (pos < result) {
    const size_t length = strnlen(list + pos, static_cast<size_t>(result - pos));
    FUZZ_CHECK(length > 0);
    std::string name(list + pos, length);
    FUZZ_CHECK(name.find('\n') == std::string::npos);
    // A cut may end the last name anywhere, after a blank or so that it
    // reads like an earlier name.
    const bool cutShort = out.cut && pos + static_cast<int32_t>(length) >= result;
    FUZZ_CHECK(!IsBlank(name.front()));
    if (!cutShort) {
      FUZZ_CHECK(!IsBlank(name.back()));
      for (const std::string& earlier : out.names) FUZZ_CHECK(earlier != name);
    }
    out.names.push_back(std::move(name));
    pos += static_cast<int32_t>(length) + 1;
  }
  return out;
}

NameList Sections(IniText text, int32_t size = kListChars) {
  std::vector<char> list(static_cast<size_t>(size) + 1, '\x7F');
  const int32_t result = GetIniSectionNames(text, list.data(), size);
  FUZZ_CHECK(list[static_cast<size_t>(size)] == '\x7F');
  return CheckList(list.data(), size, result);
}

NameList Keys(IniText text, const std::string& section, int32_t size = kListChars) {
  std::vector<char> list(static_cast<size_t>(size) + 1, '\x7F');
  const int32_t result = GetIniKeyNames(text, section.c_str(), list.data(), size);
  FUZZ_CHECK(list[static_cast<size_t>(size)] == '\x7F');
  return CheckList(list.data(), size, result);
}

// The value and whether it filled the field.
struct Value {
  std::string text;
  bool full = false;
};

Value ValueOf(IniText text, const std::string& section, const std::string& key,
              int32_t size = kValueChars) {
  std::vector<char> value(static_cast<size_t>(size) + 1, '\x7F');
  const int32_t result = GetIniValue(text, section.c_str(), key.c_str(), value.data(), size);
  FUZZ_CHECK(value[static_cast<size_t>(size)] == '\x7F');
  FUZZ_CHECK(result >= 0 && result <= size - 1);
  FUZZ_CHECK(value[static_cast<size_t>(result)] == '\0');
  FUZZ_CHECK(strlen(value.data()) == static_cast<size_t>(result));
  Value out{std::string(value.data(), static_cast<size_t>(result)), result == size - 1};
  FUZZ_CHECK(out.text.find('\n') == std::string::npos);
  if (!out.text.empty()) {
    FUZZ_CHECK(!IsBlank(out.text.front()));
    if (!out.full) FUZZ_CHECK(!IsBlank(out.text.back()));
  }
  return out;
}

// Everything the readers give for one text: sections, keys and values.
struct Contents {
  NameList sections;
  std::vector<NameList> keys;              // per section
  std::vector<std::vector<Value>> values;  // per section, per key
  bool cut = false;                        // some list was cut
};

Contents ReadContents(IniText text) {
  Contents out;
  out.sections = Sections(text);
  out.cut = out.sections.cut;
  for (const std::string& section : out.sections.names) {
    NameList keys = Keys(text, section);
    out.cut = out.cut || keys.cut;
    std::vector<Value> values;
    for (const std::string& key : keys.names) values.push_back(ValueOf(text, section, key));
    out.keys.push_back(std::move(keys));
    out.values.push_back(std::move(values));
  }
  return out;
}

void CheckReaders(IniText text, const Contents& whole) {
  // A smaller list buffer gives the same list, or a cut prefix of it.
  for (int32_t size : {0, 1, 2, 3, 40}) {
    const NameList small = Sections(text, size);
    if (!small.cut) {
      FUZZ_CHECK(small.names == whole.sections.names || size < 2);
    }
  }
  for (size_t s = 0; s < whole.sections.names.size(); ++s) {
    // A cut list may end in part of a name, which heads no section.
    if (whole.sections.cut && s + 1 == whole.sections.names.size()) break;
    const std::string& section = whole.sections.names[s];
    // The section read from its first header reads as in the whole text.
    const size_t start = FindIniSection(text, section.c_str());
    FUZZ_CHECK(start < text.size);
    FUZZ_CHECK(text.bytes[start] != '\n');
    const IniText tail{text.bytes + start, text.size - start};
    const NameList tailKeys = Keys(tail, section);
    FUZZ_CHECK(tailKeys.names == whole.keys[s].names && tailKeys.cut == whole.keys[s].cut);
    for (size_t k = 0; k < whole.keys[s].names.size(); ++k) {
      const std::string& key = whole.keys[s].names[k];
      const Value& value = whole.values[s][k];
      const Value fromTail = ValueOf(tail, section, key);
      FUZZ_CHECK(fromTail.text == value.text && fromTail.full == value.full);
      const Value small = ValueOf(text, section, key, 8);
      FUZZ_CHECK(value.text.compare(0, small.text.size(), small.text) == 0);
    }
  }
  FUZZ_CHECK(FindIniSection(text, "no such section\n") == text.size);
}

// The program's own section replaced: it reads as exactly what was written,
// and every other section reads as before.
void CheckReplace(IniText text, const Contents& before) {
  static const char kSectionText[] = "SE = 50\nBGM = 70\nZOOM = 0";
  std::string result;
  FUZZ_CHECK(ReplaceIniSection(text, kSettingsSectionName, kSectionText, result));
  const IniText replaced{result.data(), result.size()};
  const Contents after = ReadContents(replaced);
  if (before.cut || after.cut) return;

  std::vector<std::string> expected = before.sections.names;
  bool hadSection = false;
  for (const std::string& name : expected) hadSection = hadSection || name == kSettingsSectionName;
  if (!hadSection) expected.push_back(kSettingsSectionName);
  FUZZ_CHECK(after.sections.names == expected);
  for (size_t s = 0; s < after.sections.names.size(); ++s) {
    if (after.sections.names[s] == kSettingsSectionName) {
      FUZZ_CHECK((after.keys[s].names == std::vector<std::string>{"SE", "BGM", "ZOOM"}));
      FUZZ_CHECK(after.values[s][0].text == "50" && after.values[s][1].text == "70" &&
                 after.values[s][2].text == "0");
      continue;
    }
    FUZZ_CHECK(after.keys[s].names == before.keys[s].names);
    for (size_t k = 0; k < after.values[s].size(); ++k) {
      FUZZ_CHECK(after.values[s][k].text == before.values[s][k].text);
    }
  }
}

// Whether the model's limits allow these contents.
bool FitsTheModel(const Contents& contents) {
  if (contents.cut || contents.sections.names.size() > kSettingsSectionCapacity) return false;
  for (size_t s = 0; s < contents.sections.names.size(); ++s) {
    if (contents.sections.names[s].size() >= kSettingsNameChars) return false;
    if (contents.keys[s].names.size() > kSettingsEntryCapacity) return false;
    for (size_t k = 0; k < contents.keys[s].names.size(); ++k) {
      if (contents.keys[s].names[k].size() >= kSettingsNameChars) return false;
      if (contents.values[s][k].full) return false;
    }
  }
  return true;
}

void CheckModelHolds(const SettingsFile& model, const Contents& contents) {
  FUZZ_CHECK(model.sectionCount == static_cast<int32_t>(contents.sections.names.size()));
  for (int32_t s = 0; s < model.sectionCount; ++s) {
    const SettingsSection& section = model.sections[s];
    FUZZ_CHECK(contents.sections.names[s] == section.name);
    FUZZ_CHECK(section.entryCount == static_cast<int32_t>(contents.keys[s].names.size()));
    for (int32_t e = 0; e < section.entryCount; ++e) {
      FUZZ_CHECK(contents.keys[s].names[e] == section.entries[e].key);
      FUZZ_CHECK(contents.values[s][e].text == section.entries[e].value);
    }
  }
}

bool SameModel(const SettingsFile& a, const SettingsFile& b) {
  if (a.sectionCount != b.sectionCount) return false;
  for (int32_t s = 0; s < a.sectionCount; ++s) {
    const SettingsSection& x = a.sections[s];
    const SettingsSection& y = b.sections[s];
    if (strcmp(x.name, y.name) != 0 || x.entryCount != y.entryCount) return false;
    for (int32_t e = 0; e < x.entryCount; ++e) {
      if (strcmp(x.entries[e].key, y.entries[e].key) != 0 ||
          strcmp(x.entries[e].value, y.entries[e].value) != 0) {
        return false;
      }
    }
  }
  return true;
}

// The text with the model's section "SETTING" merged in as a menu change
// writes it, the effect volume changed; false when the merge itself refuses.
bool WithChangedSetting(IniText text, const SettingsFile& model, std::string& result) {
  for (int32_t s = 0; s < model.sectionCount; ++s) {
    const SettingsSection& section = model.sections[s];
    if (strcmp(section.name, kSettingsSectionName) != 0) continue;
    IniKeyValue keys[kSettingsEntryCapacity];
    for (int32_t e = 0; e < section.entryCount; ++e) {
      keys[e] = IniKeyValue{section.entries[e].key, section.entries[e].value,
                            strcmp(section.entries[e].key, kEffectVolumeSetting.key) == 0};
    }
    return UpdateIniKeys(text, section.name, keys, section.entryCount, result);
  }
  return false;
}

SettingsFile& FirstModel() {
  static SettingsFile* model = new SettingsFile{};
  return *model;
}

SettingsFile& SecondModel() {
  static SettingsFile* model = new SettingsFile{};
  return *model;
}

void CheckModel(const uint8_t* data, size_t size, IniText text, const Contents& contents) {
  WriteFuzzFile(kFilePath, data, size);
  SettingsFile& model = FirstModel();
  model = SettingsFile{};
  const bool loaded = LoadSettings(model, kRelativePath);
  FUZZ_CHECK(loaded == model.loaded);
  FUZZ_CHECK(loaded == FitsTheModel(contents));
  if (!loaded) {
    FUZZ_CHECK(!StoreSetting(model, kEffectVolumeSetting, 50));
    return;
  }
  CheckModelHolds(model, contents);

  // As start-up reads them: each read value lies in its range.
  for (const SettingRow* row : kSettingRows) {
    const int32_t value = ReadSetting(model, *row);
    FUZZ_CHECK(value >= row->lowest && value <= row->highest);
  }
  if (!StoreSetting(model, kEffectVolumeSetting, 50)) return;

  // The file loads after the write, whatever it did.
  SettingsFile& again = SecondModel();
  again = SettingsFile{};
  FUZZ_CHECK(LoadSettings(again, kRelativePath));
  if (SameModel(model, again)) return;
  // Otherwise the write was refused, and only because the file it would
  // have made breaks the model's limits.
  std::vector<uint8_t> after(size + 1);
  FUZZ_CHECK(ReadFuzzFile(kFilePath, after.data(), after.size()) == static_cast<long>(size));
  FUZZ_CHECK(memcmp(after.data(), data, size) == 0);
  std::string merged;
  if (WithChangedSetting(text, model, merged)) {
    FUZZ_CHECK(!FitsTheModel(ReadContents(IniText{merged.data(), merged.size()})));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  EnterFuzzFolder();
  mkdir("data", 0777);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const IniText text{reinterpret_cast<const char*>(data), size};
  const Contents contents = ReadContents(text);
  CheckReaders(text, contents);
  CheckReplace(text, contents);
  CheckModel(data, size, text, contents);
  return 0;
}

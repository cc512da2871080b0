/*
 * Checks how an INI settings file is loaded into a fixed-size model in memory, read from it, and
 * written back when a setting changes. A test usually puts text in the file, loads it into
 * settings_, changes a value, then compares the file's exact bytes or loads it again into a second
 * model. Reads may add missing keys to the model but leave the file alone; a set changes both, or
 * neither when the write fails. A model loads only once, so a test that goes through several files
 * makes a new one for each. Later tests let another copy of the program change the file between
 * the load and the set.
 */
#include "store/settings_file.h"

#include "platform/fake/fake_platform.h"
#include "store/file_replace.h"
#include "store/ini_file.h"
#include "tests/store/store_test_folder.h"

#include <climits>
#include <cstring>
#include <memory>
#include <string>

using store_test::FileSizeLimit;
using store_test::Fixture;
using store_test::FolderNames;
using store_test::ReadBytes;
using store_test::WriteBytes;

namespace {

// The loader gets the name with a backslash, while the tests open the file themselves through the
// slash spelling below. Both must name the same file, or LoadText would write one file and load
// another.
constexpr const char* kSettingsName = "data\\flipwell.ini";
constexpr const char* kSettingsPath = "data/flipwell.ini";

using Names = std::vector<std::string>;

}  // namespace

// Each test works on a model of its own, never the process's singleton.
class SettingsFileTest : public StoreFolderTest {
 protected:
  // The model starts out not loaded, which LoadSettings requires: it refuses a model that has been
  // loaded already.
  void SetUp() override {
    StoreFolderTest::SetUp();
    settings_ = std::make_unique<SettingsFile>();
  }

  // Puts a file in place of the settings file and loads it.
  bool LoadText(const std::string& text) {
    // The result is ignored because a test may call this several times, and from the second call
    // on the folder is already there.
    mkdir("data", 0777);
    WriteBytes(kSettingsPath, text);
    return LoadSettings(*settings_, kSettingsName);
  }

  bool LoadFixture(const char* name) { return LoadText(Fixture(std::string("settings/") + name)); }

  // Loads the file as it is now into a model of its own.
  std::unique_ptr<SettingsFile> Reload() {
    // A model apart from settings_ is needed because a second load into the same one is refused.
    // It also shows what the next start would see, whatever settings_ still holds.
    auto fresh = std::make_unique<SettingsFile>();
    EXPECT_TRUE(LoadSettings(*fresh, kSettingsName));
    return fresh;
  }

  // A missing file gives a text no test expects, so the comparison fails with a readable message.
  std::string File() { return ReadBytes(kSettingsPath).value_or("<no file>"); }

  static Names SectionNamesOf(const SettingsFile& settings) {
    Names names;
    for (int32_t i = 0; i < settings.sectionCount; ++i) {
      names.emplace_back(settings.sections[i].name);
    }
    return names;
  }

  static Names EntriesOf(const SettingsSection& section) {
    Names entries;
    for (int32_t i = 0; i < section.entryCount; ++i) {
      // Joined without blanks, so "SE=50" here is an entry of the model, while "SE = 50" is a line
      // of the file.
      entries.push_back(std::string(section.entries[i].key) + "=" + section.entries[i].value);
    }
    return entries;
  }

  std::unique_ptr<SettingsFile> settings_;
};

TEST_F(SettingsFileTest, NoFileGivesDefaultsAndTheFirstSetWritesFourLines) {
  // A missing file is no failure: the model counts as loaded, with no sections.
  ASSERT_TRUE(LoadSettings(*settings_, kSettingsName));
  EXPECT_EQ(settings_->sectionCount, 0);
  EXPECT_EQ(std::string(settings_->path), store_test::CurrentDirectory() + "/data/flipwell.ini");
  EXPECT_TRUE(FolderNames("data").empty()) << "the load makes the folder only";

  // A read of a missing key adds it to the model with the default given. The order of these three
  // calls is therefore the order of the entries below, and of the lines written later.
  EXPECT_EQ(GetSettingInt(*settings_, 80, "SE"), 80);
  EXPECT_EQ(GetSettingInt(*settings_, 70, "BGM"), 70);
  EXPECT_EQ(GetSettingInt(*settings_, 0, "ZOOM"), 0);
  ASSERT_EQ(settings_->sectionCount, 1);
  EXPECT_EQ(EntriesOf(settings_->sections[0]), (Names{"SE=80", "BGM=70", "ZOOM=0"}));
  EXPECT_TRUE(FolderNames("data").empty()) << "reading settings writes nothing";

  // One set writes three keys: the file lacks BGM and ZOOM too, so they go in with the defaults
  // that the reads above left in the model.
  EXPECT_TRUE(SetSettingInt(*settings_, 50, "SE"));
  EXPECT_EQ(File(), "[SETTING]\nSE = 50\nBGM = 70\nZOOM = 0\n");
  EXPECT_EQ(FolderNames("data"), (Names{"flipwell.ini"}));
}

// The reader and the writer of each setting of the table agree: what the
// writer stores reads back as the number the reader makes of the same text,
// within the range, and a file made afresh holds every default.
TEST_F(SettingsFileTest, EachSettingOfTheTableReadsBackAsTheWriterStoredIt) {
  for (const SettingRow* row : kSettingRows) {
    SCOPED_TRACE(row->key);
    // Both ends of the range, one step beyond each, and the extremes of the type. A row whose
    // lowest is INT32_MIN or highest is INT32_MAX would overflow in this list, so the table's
    // ranges must stay inside those.
    const int32_t values[] = {INT32_MIN,    row->lowest - 1,  row->lowest, row->defaultValue,
                              row->highest, row->highest + 1, INT32_MAX};
    for (const int32_t value : values) {
      SCOPED_TRACE(value);
      settings_ = std::make_unique<SettingsFile>();
      ASSERT_TRUE(
          LoadText("[SETTING]\n" + std::string(row->key) + " = " + std::to_string(value) + "\n"));
      // Outside the range only the bounds are checked here, so a reader may bring the number to
      // the nearest end or fall back to another number within the range. Inside it the number must
      // come back unchanged.
      const int32_t read = ReadSetting(*settings_, *row);
      EXPECT_GE(read, row->lowest);
      EXPECT_LE(read, row->highest);
      if (value >= row->lowest && value <= row->highest) {
        EXPECT_EQ(read, value);
      }

      // The writer gets the raw value, not the one read, so it must bring an out-of-range number
      // to the same result as the reader by itself.
      ASSERT_TRUE(StoreSetting(*settings_, *row, value));
      EXPECT_EQ(File(),
                "[SETTING]\n" + std::string(row->key) + " = " + std::to_string(read) + "\n");
      EXPECT_EQ(ReadSetting(*Reload(), *row), read);
    }
  }

  mkdir("data", 0777);
  // The loop left a file with the last row's value; without removing it the load below would not
  // start from defaults.
  ASSERT_EQ(remove(kSettingsPath), 0);
  settings_ = std::make_unique<SettingsFile>();
  ASSERT_TRUE(LoadSettings(*settings_, kSettingsName));
  for (const SettingRow* row : kSettingRows) {
    EXPECT_EQ(ReadSetting(*settings_, *row), row->defaultValue) << row->key;
  }
  // The reads above put every default into the model, so storing a single row is enough to write
  // them all to the new file.
  ASSERT_TRUE(StoreSetting(*settings_, *kSettingRows[0], kSettingRows[0]->defaultValue));
  std::unique_ptr<SettingsFile> stored = Reload();
  for (const SettingRow* row : kSettingRows) {
    // FindSettingEntry adds a key it does not find, with an empty value. A row missing from the
    // file would therefore show up as "" against its default, not as a null pointer.
    EXPECT_STREQ(FindSettingEntry(*stored, row->key)->value,
                 std::to_string(row->defaultValue).c_str());
  }
}

TEST_F(SettingsFileTest, ValuesReadAsDecimalNumbers) {
  struct Case {
    const char* value;
    int32_t number;
  };
  // Leading blanks and one sign are taken, then digits up to the first other character: "12abc"
  // gives 12, and "0x10" stops at the x and gives 0. Without a digit right after the sign the
  // result is 0, not the default. Numbers too large for the type stop at its nearest end.
  const Case cases[] = {
      {"abc", 0},
      {"12abc", 12},
      {"  \t42", 42},
      {"-17", -17},
      {"+5", 5},
      {"- 5", 0},
      {"0x10", 0},
      {"007", 7},
      {"2147483647", INT32_MAX},
      {"2147483648", INT32_MAX},
      {"99999999999999999999999", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"-2147483649", INT32_MIN},
      {"-99999999999999999999999", INT32_MIN},
  };
  ASSERT_TRUE(LoadSettings(*settings_, kSettingsName));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // The first pass adds SE to the empty model; later passes find the same entry and overwrite
    // its value.
    SettingsEntry* entry = FindSettingEntry(*settings_, "SE");
    ASSERT_NE(entry, nullptr);
    // Written straight into the model, so the file reader's own treatment of blanks has no part in
    // the result.
    strcpy(entry->value, c.value);
    EXPECT_EQ(GetSettingInt(*settings_, 80, "SE"), c.number);
    EXPECT_STREQ(entry->value, c.value) << "a value that is there stays as it is";
  }
}

TEST_F(SettingsFileTest, FileValuesAndAnEmptyValueTakingTheDefaultInTheModelOnly) {
  ASSERT_TRUE(LoadFixture("values.ini"));
  const std::string before = File();
  EXPECT_EQ(GetSettingInt(*settings_, 80, "SE"), 12);
  EXPECT_EQ(GetSettingInt(*settings_, 70, "BGM"), 70);
  // The default replaces the empty value as text, so a later read finds 70 whatever default it is
  // given. The file still has the empty value, as the last check shows.
  EXPECT_STREQ(FindSettingEntry(*settings_, "BGM")->value, "70");
  EXPECT_EQ(GetSettingInt(*settings_, 0, "ZOOM"), 1);
  EXPECT_EQ(File(), before);
}

TEST_F(SettingsFileTest, KeyInOtherLetterCaseIsAnotherKey) {
  ASSERT_TRUE(LoadFixture("lower_case_key.ini"));
  // The default comes back although the file has "se = 10", and the read adds SE as a second key.
  // The set then writes it below the old line, which stays.
  EXPECT_EQ(GetSettingInt(*settings_, 80, "SE"), 80);
  EXPECT_TRUE(SetSettingInt(*settings_, 30, "SE"));
  EXPECT_EQ(File(), "[SETTING]\nse = 10\nSE = 30\n");
}

TEST_F(SettingsFileTest, LimitsOfTheModel) {
  struct Case {
    const char* fixture;
    bool loads;
  };
  // Pairs on either side of a limit: 32 sections, 32 keys in a section, 255 characters for a
  // section name or a key, but only 254 for a value. Input over a limit fails the whole load; it
  // is not cut to fit.
  const Case cases[] = {
      {"thirty_two_sections.ini", true},
      {"thirty_three_sections.ini", false},
      {"thirty_two_keys.ini", true},
      {"thirty_three_keys.ini", false},
      {"section_name_255.ini", true},
      {"section_name_256.ini", false},
      {"key_255.ini", true},
      {"key_256.ini", false},
      {"value_254.ini", true},
      {"value_255.ini", false},
      {"section_list_cut.ini", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    settings_ = std::make_unique<SettingsFile>();
    EXPECT_EQ(LoadFixture(c.fixture), c.loads);
    EXPECT_EQ(settings_->loaded, c.loads);
  }

  settings_ = std::make_unique<SettingsFile>();
  ASSERT_TRUE(LoadFixture("value_254.ini"));
  // Proves that the longest value allowed arrives whole.
  EXPECT_EQ(strlen(FindSettingEntry(*settings_, "SE")->value), 254u);
}

TEST_F(SettingsFileTest, FailedLoadRefusesEverythingAndWritesNothing) {
  // After a failed load the model refuses to find, set or write anything, so a file that was only
  // partly understood is never overwritten.
  ASSERT_FALSE(LoadFixture("thirty_three_sections.ini"));
  const std::string before = File();
  EXPECT_FALSE(SetSettingInt(*settings_, 50, "SE"));
  // Reading still gives the caller's default, so callers need no check of their own for a failed
  // load.
  EXPECT_EQ(GetSettingInt(*settings_, 80, "SE"), 80);
  EXPECT_EQ(FindSettingEntry(*settings_, "SE"), nullptr);
  EXPECT_FALSE(WriteSettings(*settings_));
  EXPECT_EQ(File(), before);
  EXPECT_EQ(FolderNames("data"), (Names{"flipwell.ini"}));
}

TEST_F(SettingsFileTest, FileThatCannotBeReadFailsTheLoad) {
  struct Case {
    const char* what;
    void (*make)();
  };
  const Case cases[] = {
      {"larger than the limit",
       [] {
         const int fd = open(kSettingsPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
         ASSERT_GE(fd, 0);
         // Sets the size without writing the contents: one byte more than the reader accepts.
         ASSERT_EQ(ftruncate(fd, static_cast<off_t>(kIniMaxFileBytes + 1)), 0);
         close(fd);
       }},
      {"a folder", [] { ASSERT_EQ(mkdir(kSettingsPath, 0777), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code error;
    // Clears what the case before left, which may be a folder in the file's place. The error is
    // not looked at because the mkdir after it fails if anything remains.
    std::filesystem::remove_all("data", error);
    ASSERT_EQ(mkdir("data", 0777), 0);
    // An ASSERT inside the lambda leaves only the lambda, so this wrapper is what stops the test
    // when the file could not be made.
    ASSERT_NO_FATAL_FAILURE(c.make());
    settings_ = std::make_unique<SettingsFile>();
    EXPECT_FALSE(LoadSettings(*settings_, kSettingsName));
  }
}

TEST_F(SettingsFileTest, SecondLoadIsRefused) {
  ASSERT_TRUE(LoadSettings(*settings_, kSettingsName));
  // The refusal leaves the loaded model usable: the flag stays true.
  EXPECT_FALSE(LoadSettings(*settings_, kSettingsName));
  EXPECT_TRUE(settings_->loaded);
}

TEST_F(SettingsFileTest, CrlfFileReads) {
  ASSERT_TRUE(LoadFixture("crlf.ini"));
  EXPECT_EQ(SectionNamesOf(*settings_), (Names{"SETTING", "OTHER"}));
  // The carriage returns belong to the line ends: none may be left on a value or a section name.
  EXPECT_EQ(EntriesOf(settings_->sections[0]), (Names{"SE=40", "BGM=60"}));
  EXPECT_EQ(EntriesOf(settings_->sections[1]), (Names{"X=y z"}));
}

// As an editor that starts its files with a byte-order mark saves it.
TEST_F(SettingsFileTest, FileWithAByteOrderMarkReadsAndIsRewrittenWithItsMarkAndOneHeader) {
  // Were the mark taken as part of the first line, the header would not be recognised, and a set
  // would append a second [SETTING] at the end.
  ASSERT_TRUE(LoadFixture("byte_order_mark.ini"));
  EXPECT_EQ(SectionNamesOf(*settings_), (Names{"SETTING", "OTHER"}));
  EXPECT_EQ(GetSettingInt(*settings_, 80, "SE"), 30);
  EXPECT_EQ(GetSettingInt(*settings_, 70, "BGM"), 40);
  EXPECT_EQ(GetSettingInt(*settings_, 0, "ZOOM"), 1);

  EXPECT_TRUE(SetSettingInt(*settings_, 50, "SE"));
  // The mark and the untouched lines keep their bytes, carriage returns included; only the SE line
  // is made anew, and it ends in a plain line feed.
  EXPECT_EQ(File(),
            "\xEF\xBB\xBF[SETTING]\r\nSE = 50\nBGM = 40\r\nZOOM = 1\r\n\r\n[OTHER]\r\nX = y\r\n");
  const auto reloaded = Reload();
  EXPECT_EQ(SectionNamesOf(*reloaded), (Names{"SETTING", "OTHER"}));
  EXPECT_EQ(EntriesOf(reloaded->sections[0]), (Names{"SE=50", "BGM=40", "ZOOM=1"}));
}

TEST_F(SettingsFileTest, OtherSectionsAndKeysSurviveARewrite) {
  ASSERT_TRUE(
      LoadText("; kept\n[ALPHA]\na = 1\nb = two words\n[SETTING]\nSE = 10\nEXTRA = keep\n"
               "[OMEGA]\nz = last\n"));
  EXPECT_TRUE(SetSettingInt(*settings_, 20, "SE"));
  EXPECT_EQ(File(),
            "; kept\n[ALPHA]\na = 1\nb = two words\n[SETTING]\nSE = 20\nEXTRA = keep\n"
            "[OMEGA]\nz = last\n");

  const auto reloaded = Reload();
  EXPECT_EQ(SectionNamesOf(*reloaded), (Names{"ALPHA", "SETTING", "OMEGA"}));
  EXPECT_EQ(EntriesOf(reloaded->sections[1]), (Names{"SE=20", "EXTRA=keep"}));
}

TEST_F(SettingsFileTest, NewSectionIsAppendedAtTheEnd) {
  // The last line has no line feed, so one must be put in first, or the new header would be joined
  // to "A = 1".
  ASSERT_TRUE(LoadText("[OTHER]\nA = 1"));
  EXPECT_TRUE(SetSettingInt(*settings_, 50, "SE"));
  EXPECT_EQ(File(), "[OTHER]\nA = 1\n[SETTING]\nSE = 50\n");
}

TEST_F(SettingsFileTest, OddLinesReadSensiblyAndTheWriteChangesOnlyTheKeysLine) {
  ASSERT_TRUE(LoadFixture("odd_lines.ini"));
  EXPECT_EQ(SectionNamesOf(*settings_), (Names{"SETTING", "EXTRA"}));
  EXPECT_EQ(EntriesOf(settings_->sections[0]), (Names{"SE=30", "BGM=40", "ZOOM=1"}));
  // The line is split at the first equals sign; later ones belong to the value.
  EXPECT_EQ(EntriesOf(settings_->sections[1]), (Names{"path=a=b"}));

  // Only the line of the key that changed is rewritten: the file may hold
  // another copy's changes, and the rest is the player's.
  const std::string before = File();
  EXPECT_TRUE(SetSettingInt(*settings_, 50, "SE"));
  std::string expected = before;
  // Seven is the length of "SE = 30". If the fixture no longer had that text, find would give npos
  // and replace would throw.
  expected.replace(expected.find("SE = 30"), 7, "SE = 50");
  EXPECT_EQ(File(), expected);
}

TEST_F(SettingsFileTest, SectionTextBeyond1023CharactersFailsTheWrite) {
  // Four lines of 255 characters and three line feeds make exactly 1023.
  struct Case {
    size_t lastValueLength;
    bool writes;
  };
  // Each key and " = " take 4 characters, so a value of 251 makes a line of 255, and 4 * 255 + 3 =
  // 1023. One more character makes 1024 and is refused.
  const Case cases[] = {{251, true}, {252, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lastValueLength);
    settings_ = std::make_unique<SettingsFile>();
    // FIRST is spelled without blanks so that its rewrite shows.
    ASSERT_TRUE(LoadText("[FIRST]\nk=v\n[SETTING]\nSE = 1\n"));
    ASSERT_EQ(SectionNamesOf(*settings_), (Names{"FIRST", "SETTING"}));
    SettingsSection& section = settings_->sections[1];
    const char* keys[] = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; ++i) {
      const size_t length = i == 3 ? c.lastValueLength : 251;
      // Filled in directly, past the one entry that was loaded; entryCount is raised afterwards so
      // that the writer sees all four.
      strcpy(section.entries[i].key, keys[i]);
      memset(section.entries[i].value, 'v', length);
      section.entries[i].value[length] = '\0';
    }
    section.entryCount = 4;

    // The whole-model write goes section by section, not all or nothing: when SETTING is refused,
    // FIRST has already been rewritten.
    EXPECT_EQ(WriteSettings(*settings_), c.writes);
    // The sections before the failing one are written by then.
    const std::string file = File();
    EXPECT_EQ(file.rfind("[FIRST]\nk = v\n[SETTING]\n", 0), 0u) << file;
    // The old line is gone exactly when the write succeeded; on refusal the section keeps its
    // former text.
    EXPECT_EQ(file.find("SE = 1") == std::string::npos, c.writes) << file;
    if (c.writes) {
      // The extra 1 is the line feed that ends the section's last line, which the limit does not
      // count.
      EXPECT_EQ(file.size(), std::string("[FIRST]\nk = v\n[SETTING]\n").size() + 1023 + 1);
    }
  }
}

TEST_F(SettingsFileTest, ChangeThatWouldMakeTheFileUnreadableIsNotWritten) {
  // Each file loads; the change adds what would break a limit at the next
  // start, so the write is refused (and fails, as a failed write does) and
  // the file stays as it was.
  auto sections = [](size_t count, size_t nameLength) {
    // Names are told apart by their letter, from A on, so the cases below use D for a section
    // added after three of these.
    std::string text;
    for (size_t i = 0; i < count; ++i) {
      text += "[" + std::string(nameLength, static_cast<char>('A' + i)) + "]\nk = 1\n";
    }
    return text;
  };
  auto keys = [](const char* prefix, int count) {
    std::string text = "[SETTING]\n";
    for (int i = 0; i < count; ++i) {
      text += prefix + std::to_string(i) + " = 1\n";
    }
    return text;
  };
  struct Case {
    const char* what;
    std::string before;     // the file when it is loaded
    std::string otherCopy;  // what another copy writes before our change, if anything
    bool written;
  };
  // Each name counts its length plus one. Three of 253 and one of 250 give 3 * 254 + 251 = 1013,
  // and SETTING adds 8: 1021 still fits, while 1022 is refused. In the last case the file already
  // has SE as its 32nd key, so the set replaces a value and the count does not grow.
  const Case cases[] = {
      // Four names of 253 characters make a section list of 1016; with
      // "SETTING" it would be 1024, too long for the list buffer.
      {"section list too long with the new section",
       Fixture("settings/section_list_almost_full.ini"), "", false},
      {"section list of 1013 plus the new section",
       sections(3, 253) + "[" + std::string(250, 'D') + "]\n", "", true},
      {"section list of 1014 plus the new section",
       sections(3, 253) + "[" + std::string(251, 'D') + "]\n", "", false},
      // Both copies add the effect volume to a full section; the other
      // one's keys differ from ours, so the merge would hold 33.
      {"33 keys after the merge with another copy's", keys("K", 31), keys("L", 32), false},
      {"32 keys after the merge with another copy's", keys("K", 31), keys("K", 31) + "SE = 1\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settings_ = std::make_unique<SettingsFile>();
    ASSERT_TRUE(LoadText(c.before));
    if (!c.otherCopy.empty()) {
      // Replaces the file after the load, so the model no longer matches it and the set has to
      // merge.
      WriteBytes(kSettingsPath, c.otherCopy);
    }
    const std::string before = File();
    EXPECT_EQ(SetSettingInt(*settings_, 50, "SE"), c.written);
    // A change not written leaves the model as the file is: without a value.
    EXPECT_STREQ(FindSettingEntry(*settings_, "SE")->value, c.written ? "50" : "");
    EXPECT_EQ(File() != before, c.written);
    EXPECT_EQ(FolderNames("data"), (Names{"flipwell.ini"}));
    // Whatever happened, the next start loads the file.
    const auto reloaded = Reload();
    const SettingsSection* section = nullptr;
    for (int32_t i = 0; i < reloaded->sectionCount; ++i) {
      if (strcmp(reloaded->sections[i].name, "SETTING") == 0) {
        section = &reloaded->sections[i];
      }
    }
    if (c.written) {
      ASSERT_NE(section, nullptr);
      // A new key goes after the keys its section already has, so SE must be the last entry.
      EXPECT_STREQ(section->entries[section->entryCount - 1].key, "SE");
      EXPECT_STREQ(section->entries[section->entryCount - 1].value, "50");
    }
  }

  // The whole-model write is held to the same limit.
  settings_ = std::make_unique<SettingsFile>();
  ASSERT_TRUE(LoadFixture("section_list_almost_full.ini"));
  const std::string before = File();
  EXPECT_EQ(GetSettingInt(*settings_, 80, "SE"), 80);
  EXPECT_TRUE(WriteSettings(*settings_));
  EXPECT_EQ(File(), before);
}

TEST_F(SettingsFileTest, FullSectionOrKeyTooLongIsRefused) {
  // With 32 keys there is no room for another, so a find gives null, a read gives the default
  // without storing it, and a set fails. Keys already there still read: 31 comes from the file,
  // not the default 99.
  ASSERT_TRUE(LoadFixture("thirty_two_keys.ini"));
  EXPECT_EQ(FindSettingEntry(*settings_, "NEW"), nullptr);
  EXPECT_EQ(GetSettingInt(*settings_, 80, "NEW"), 80);
  EXPECT_FALSE(SetSettingInt(*settings_, 5, "NEW"));
  EXPECT_EQ(GetSettingInt(*settings_, 99, "K31"), 31);

  settings_ = std::make_unique<SettingsFile>();
  ASSERT_TRUE(LoadFixture("thirty_two_sections.ini"));
  // SE needs the section SETTING, which cannot be added to a model that already has 32.
  EXPECT_EQ(FindSettingEntry(*settings_, "SE"), nullptr);
  EXPECT_EQ(settings_->sectionCount, 32);

  settings_ = std::make_unique<SettingsFile>();
  ASSERT_TRUE(LoadText(""));
  const std::string longKey(256, 'K');
  EXPECT_EQ(FindSettingEntry(*settings_, longKey.c_str()), nullptr);
  // The section is added all the same; the key is not.
  ASSERT_EQ(settings_->sectionCount, 1);
  EXPECT_EQ(settings_->sections[0].entryCount, 0);
  // Dropping one character leaves 255, the longest key accepted.
  EXPECT_NE(FindSettingEntry(*settings_, longKey.substr(1).c_str()), nullptr);
}

TEST_F(SettingsFileTest, FailedFileWriteKeepsTheOldFileAndIsReported) {
  ASSERT_TRUE(LoadText("[SETTING]\nSE = 10\n"));
  const std::string before = File();
  {
    // The limit applies only inside this block, so the checks after it run without it.
    FileSizeLimit limit(8);
    EXPECT_FALSE(SetSettingInt(*settings_, 90, "SE"));
  }
  EXPECT_EQ(File(), before);
  EXPECT_EQ(FolderNames("data"), (Names{"flipwell.ini"}));
  EXPECT_STREQ(FindSettingEntry(*settings_, "SE")->value, "10")
      << "the model keeps the file's value";

  // Each step of the write refused in turn, on the fake.
  using platform::FileStep;
  // Whichever step is refused, the result must be the same: the set fails, the file and the model
  // keep 10, and no temporary is left in the folder.
  for (const FileStep step : {FileStep::Open, FileStep::Read, FileStep::Lock, FileStep::Create,
                              FileStep::Write, FileStep::Flush, FileStep::Rename}) {
    SCOPED_TRACE(static_cast<int>(step));
    // Clears the refusal of the step before and puts the clock back to 0, which the check of the
    // waiting time relies on.
    fake::ResetFake();
    fake::Fake().failFileSteps[step] = -1;
    EXPECT_FALSE(SetSettingInt(*settings_, 70, "SE"));
    // A refused lock is given up only after the whole wait, on the fake's clock.
    EXPECT_EQ(fake::Fake().now, step == FileStep::Lock ? kFileLockWaitMilliseconds : 0u);
    fake::ResetFake();
    EXPECT_EQ(File(), before);
    EXPECT_STREQ(FindSettingEntry(*settings_, "SE")->value, "10");
    EXPECT_EQ(FolderNames("data"), (Names{"flipwell.ini"}));
  }
}

TEST_F(SettingsFileTest, ChangeWritesItsKeyIntoTheFileAsAnotherCopyLeftIt) {
  // Both copies loaded the defaults' file; the other one then set the
  // music volume and added a section of its own.
  ASSERT_TRUE(LoadText("[SETTING]\nSE = 80\nBGM = 70\nZOOM = 0\n"));
  // Written after our load, so the model still has 70 for BGM while the file has 30. The set must
  // change SE alone and leave the other copy's 30 in place.
  WriteBytes(kSettingsPath, "[SETTING]\nSE = 80\nBGM = 30\nZOOM = 0\n[OTHER]\nx = 1\n");
  EXPECT_TRUE(SetSettingInt(*settings_, 50, "SE"));
  EXPECT_EQ(File(), "[SETTING]\nSE = 50\nBGM = 30\nZOOM = 0\n[OTHER]\nx = 1\n");
  // The model keeps this run's picture of the other keys.
  EXPECT_STREQ(FindSettingEntry(*settings_, "BGM")->value, "70");

  // A key the file lacks goes in with the model's value; one it has is
  // not overwritten by it.
  WriteBytes(kSettingsPath, "; by hand\n[SETTING]\nBGM = 30\n\n; next\n[OTHER]\nx = 1");
  EXPECT_TRUE(SetSettingInt(*settings_, 1, "ZOOM"));
  // SE was missing, so it goes in with the model's 50, but BGM keeps the file's 30 although the
  // model has 70. New lines go right after the section's last key, before the blank line and the
  // comment, and the last line still has no line feed.
  EXPECT_EQ(File(), "; by hand\n[SETTING]\nBGM = 30\nSE = 50\nZOOM = 1\n\n; next\n[OTHER]\nx = 1");
}

TEST_F(SettingsFileTest, ChangeThatWaitedForAnotherCopysWriteGoesIntoItsNewFile) {
  ASSERT_TRUE(LoadText("[SETTING]\nSE = 80\nBGM = 70\nZOOM = 0\n"));
  // The other copy sets the music volume while it holds the lock.
  store_test::ReplaceWhileLocked other(kSettingsPath, "[SETTING]\nSE = 80\nBGM = 30\nZOOM = 0\n",
                                       100);
  // The other copy must hold the lock before our set starts; otherwise ours could go first and be
  // replaced by its text.
  ASSERT_TRUE(other.Ready());
  // The set has to read the file once it has the lock, not before. Contents read earlier would
  // bring back BGM = 70 and lose the other copy's change.
  EXPECT_TRUE(SetSettingInt(*settings_, 50, "SE"));
  EXPECT_TRUE(other.Finish());
  EXPECT_EQ(File(), "[SETTING]\nSE = 50\nBGM = 30\nZOOM = 0\n");
  EXPECT_EQ(FolderNames("data"), (Names{"flipwell.ini"}));
}

TEST_F(SettingsFileTest, LinkedFileStaysALinkAndItsTargetIsWritten) {
  struct Case {
    const char* what;
    std::string link;  // what data/flipwell.ini points at
    std::string target;
  };
  const std::string absolute = store_test::CurrentDirectory() + "/keep/abs.ini";
  // Relative links are resolved from the folder they are in, hence the "../" for links in data.
  // The third case takes two steps, through hop.ini to flipwell.ini; the last leads to a file that
  // the set has to create.
  const Case cases[] = {
      {"relative link", "../keep/flipwell.ini", "keep/flipwell.ini"},
      {"absolute link", absolute, "keep/abs.ini"},
      {"link to a link", "../keep/hop.ini", "keep/flipwell.ini"},
      {"link to nothing yet", "../keep/new.ini", "keep/new.ini"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code error;
    std::filesystem::remove_all("data", error);
    std::filesystem::remove_all("keep", error);
    ASSERT_EQ(mkdir("data", 0777), 0);
    ASSERT_EQ(mkdir("keep", 0777), 0);
    // For the link to nothing the target stays absent: the load then counts as one without a file,
    // and the set writes the same text as in the other cases.
    if (c.target != "keep/new.ini") {
      WriteBytes(c.target, "[SETTING]\nSE = 10\n");
    }
    ASSERT_EQ(symlink("flipwell.ini", "keep/hop.ini"), 0);
    ASSERT_EQ(symlink(c.link.c_str(), kSettingsPath), 0);

    settings_ = std::make_unique<SettingsFile>();
    ASSERT_TRUE(LoadSettings(*settings_, kSettingsName));
    EXPECT_TRUE(SetSettingInt(*settings_, 50, "SE"));
    // Renaming a new file over the link would replace the link itself, so its text must be
    // unchanged and the new contents must be found in the target.
    EXPECT_EQ(std::filesystem::read_symlink(kSettingsPath, error).string(), c.link);
    EXPECT_EQ(ReadBytes(c.target).value_or("<none>"), "[SETTING]\nSE = 50\n");
    EXPECT_EQ(FolderNames("data"), (Names{"flipwell.ini"}));
    // Temporaries are made beside the target, not beside the link, so this folder is searched for
    // leftovers too.
    for (const std::string& name : FolderNames("keep")) {
      EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
    }
  }
}

TEST_F(SettingsFileTest, FileThePlayerCannotWriteIsLeftAsItWas) {
  ASSERT_TRUE(LoadText("[SETTING]\nSE = 10\n"));
  ASSERT_EQ(chmod(kSettingsPath, 0444), 0);
  // Root is not held back by the file's mode, so the set runs as another user. The mode alone
  // would not stop a writer that renames a new file into place either, since a rename asks for
  // permission on the folder and not on the file it replaces.
  const bool written = store_test::AsAnotherUser([this] {
    // As with a full disk, the change is not kept.
    return SetSettingInt(*settings_, 90, "SE");
  });
  EXPECT_FALSE(written);
  EXPECT_EQ(File(), "[SETTING]\nSE = 10\n");
  EXPECT_EQ(FolderNames("data"), (Names{"flipwell.ini"}));
}

/*
 * Checks the INI functions by their exact output, first on texts in memory and then on real files.
 * The reading tests go through helpers that pass a std::string by pointer and size, let the call
 * fill a fixed buffer and turn the result into a string or a list of names. The replacing and
 * updating tests compare the complete new text, so a byte changed outside the target section fails
 * as well. The file tests use relative paths in the fixture's folder and also look at what is left
 * beside the file.
 */
#include "store/ini_file.h"

#include "tests/store/store_test_folder.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using store_test::FileSizeLimit;
using store_test::FolderNames;
using store_test::ReadBytes;
using store_test::WriteBytes;

namespace {

// Hands over the string's pointer with its size, so NUL bytes inside the text count as text. Some
// callers pass a temporary string, which lasts only to the end of that statement, so the result
// must be used there and not kept.
IniText TextOf(const std::string& s) { return IniText{s.data(), s.size()}; }

// Splits a NUL-separated list as the reading calls give it.
std::vector<std::string> SplitList(const char* list) {
  // An empty name marks the end: "a\0b\0\0" gives {"a", "b"}, and a list that starts with NUL
  // gives no names. Without that closing NUL the loop would run past the buffer.
  std::vector<std::string> names;
  for (const char* name = list; *name != '\0'; name += strlen(name) + 1) {
    names.emplace_back(name);
  }
  return names;
}

std::vector<std::string> SectionNames(const std::string& text) {
  // Large enough for the name lists of these small texts. The returned length is dropped, so a cut
  // list would show only as wrong or absent names.
  char list[1024];
  GetIniSectionNames(TextOf(text), list, sizeof list);
  return SplitList(list);
}

std::vector<std::string> KeyNames(const std::string& text, const char* section) {
  char list[1024];
  GetIniKeyNames(TextOf(text), section, list, sizeof list);
  return SplitList(list);
}

// An absent key and a key with an empty value both come back as "", so a test that must tell them
// apart looks at KeyNames as well.
std::string Value(const std::string& text, const char* section, const char* key) {
  char value[256];
  GetIniValue(TextOf(text), section, key, value, sizeof value);
  return value;
}

using Names = std::vector<std::string>;

// Odd lines of every kind; NUL bytes included, so it is kept as an array.
const char kOddBytes[] =
    "; a comment\n"
    "orphan = before any section\n"
    "[ First ] trailing words\n"
    "a = 1\n"
    "no equals sign here\n"
    "; b = commented out\n"
    "  = no key\n"
    "[unclosed = 5\n"
    "b=2=3\n"
    "\n"
    "[]\n"
    "hidden = 9\n"
    "[Second]\n"
    "a = other\n"
    "[First]\n"
    "c =   spaced value \t\n"
    "a = 99\n"
    "[first]\n"
    "x = case matters\n"
    "[nul\0name]\n"
    "[Third]\n"
    "k\0ey = 1\n"
    "tail = end";
// The size is given because building from the pointer alone would stop at the NUL in
// "[nul\0name]". The - 1 drops the terminator that the literal adds, so the text really ends in
// "tail = end" with no line feed.
const std::string kOddText(kOddBytes, sizeof kOddBytes - 1);

}  // namespace

TEST(IniReadTest, SectionAndKeyListsFollowFileOrderOncePerName) {
  const std::string& text = kOddText;
  // "[unclosed = 5", "[]" and "[nul\0name]" add no name. "first" stands beside "First" because
  // letter case counts.
  EXPECT_EQ(SectionNames(text), (Names{"First", "Second", "first", "Third"}));
  // The second "[First]" adds its new key; its repeated "a" does not.
  EXPECT_EQ(KeyNames(text, "First"), (Names{"a", "b", "c"}));
  // "hidden" turns up in neither First nor Second: the "[]" line ends First although it names no
  // section that is listed.
  EXPECT_EQ(KeyNames(text, "Second"), (Names{"a"}));
  EXPECT_EQ(KeyNames(text, "first"), (Names{"x"}));
  // The key with a NUL in it is skipped, while "tail" counts even though its line has no line
  // feed.
  EXPECT_EQ(KeyNames(text, "Third"), (Names{"tail"}));
  EXPECT_EQ(KeyNames(text, "Missing"), Names{});
}

TEST(IniReadTest, SectionStartGivesTheSameKeysAndValues) {
  const std::string& text = kOddText;
  const size_t start = FindIniSection(TextOf(text), "First");
  // The offset is that of the opening bracket, and the blanks inside the header do not hinder the
  // match.
  EXPECT_EQ(text.compare(start, 9, "[ First ]"), 0);
  // The cut text begins at the first "[First]" and still holds the second one, so keys such as "c"
  // that come from the later occurrence must be found too.
  EXPECT_EQ(KeyNames(text.substr(start), "First"), KeyNames(text, "First"));
  EXPECT_EQ(Value(text.substr(start), "First", "c"), "spaced value");
  // Not found is reported as the text's size, so a substr from there is an empty text and not an
  // error.
  EXPECT_EQ(FindIniSection(TextOf(text), "Missing"), text.size());
  // "[nul\0name]" is no header, so it is not found either.
  EXPECT_EQ(FindIniSection(TextOf(text), "nul"), text.size());
}

TEST(IniReadTest, ValuesAreTrimmedAndTheFirstOccurrenceWins) {
  const std::string& text = kOddText;
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  };
  // "b=2=3" is split at its first equals sign. "a" gives 1, not the 99 of the second "[First]",
  // and "c" is read from that second occurrence with its blanks and tab removed. The last three
  // rows fail by letter case, by standing before any section and by an unknown section; each reads
  // as empty with length 0.
  const Case cases[] = {
      {"First", "a", "1"},      {"First", "b", "2=3"},          {"First", "c", "spaced value"},
      {"Second", "a", "other"}, {"first", "x", "case matters"}, {"Third", "tail", "end"},
      {"First", "A", ""},       {"First", "orphan", ""},        {"Nowhere", "a", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    char value[256];
    // The result is the length without the NUL, for example 3 for "2=3".
    EXPECT_EQ(GetIniValue(TextOf(text), c.section, c.key, value, sizeof value),
              static_cast<int32_t>(strlen(c.value)));
    EXPECT_STREQ(value, c.value);
  }
}

TEST(IniReadTest, CarriageReturnsBeforeLineFeedsDoNotCount) {
  const std::string text = "[S]\r\nk = v\r\nempty =\r\n[T]\r\n";
  EXPECT_EQ(SectionNames(text), (Names{"S", "T"}));
  // A key with nothing after its equals sign is still listed; this line, not the empty value
  // below, proves that it was found.
  EXPECT_EQ(KeyNames(text, "S"), (Names{"k", "empty"}));
  EXPECT_EQ(Value(text, "S", "k"), "v");
  EXPECT_EQ(Value(text, "S", "empty"), "");
}

TEST(IniReadTest, ByteOrderMarkAtTheStartIsNoPartOfTheFirstLine) {
  const std::string text = "\xEF\xBB\xBF[S]\nk = v\n[T]\n";
  EXPECT_EQ(SectionNames(text), (Names{"S", "T"}));
  EXPECT_EQ(KeyNames(text, "S"), (Names{"k"}));
  EXPECT_EQ(Value(text, "S", "k"), "v");
  // The offset counts the three bytes of the mark, so it fits the raw text that the caller holds.
  EXPECT_EQ(FindIniSection(TextOf(text), "S"), 3u);
  // Anywhere else the same bytes are text of their line.
  EXPECT_EQ(SectionNames("[A]\n\xEF\xBB\xBF[S]\nk = v\n"), (Names{"A"}));
  EXPECT_EQ(KeyNames("[A]\n\xEF\xBB\xBFk = v\n", "A"), (Names{"\xEF\xBB\xBFk"}));
}

TEST(IniReadTest, ListsThatDoNotFitAreCutAndSaySo) {
  // Names of 100 characters take 101 each with their NUL. A complete
  // list must leave two characters of the buffer free.
  struct Case {
    int names;
    int32_t listSize;
    int32_t result;
  };
  // Ten names take 10 * 101 = 1010 characters. A result equal to listSize - 2 is the sign of a cut
  // list, so a caller must treat 1010 of 1012 as cut even though the names would fit.
  const Case cases[] = {
      {10, 1013, 1010},  // 1010 + final NUL = 1011 of 1013
      {10, 1012, 1010},  // 1012 - 2 = 1010: looks cut, so it counts as cut
      {10, 1011, 1009},  // really cut
      {0, 1024, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listSize);
    std::string text;
    for (int i = 0; i < c.names; ++i) {
      // The last character alone makes the names differ, so none is dropped as a repeat and all
      // ten count towards the size.
      text += "[" + std::string(99, 'a') + static_cast<char>('0' + i) + "]\nk" + std::to_string(i) +
              "=1\n";
    }
    // Filled with 'x' so that a NUL found later was written by the call and was not there before.
    std::vector<char> list(static_cast<size_t>(c.listSize), 'x');
    EXPECT_EQ(GetIniSectionNames(TextOf(text), list.data(), c.listSize), c.result);
    // Cut or not, the buffer holds a list that ends in two NULs.
    const std::vector<std::string> names = SplitList(list.data());
    size_t end = 0;
    for (const auto& name : names) {
      end += name.size() + 1;
    }
    // After the loop, end is where the closing NUL must stand, 1010 for ten whole names. The check
    // stops the test before list[end] could read outside the buffer.
    ASSERT_LT(end, list.size());
    EXPECT_EQ(list[end], '\0');
    // Only a list reported as cut is held to a NUL in its very last character; with room to spare,
    // the bytes behind the closing NUL are left open.
    if (c.result == c.listSize - 2) {
      EXPECT_EQ(list[static_cast<size_t>(c.listSize) - 1], '\0');
    }
  }
}

TEST(IniReadTest, ValuesThatDoNotFitAreCutToTheBuffer) {
  const std::string text = "[S]\nk = " + std::string(300, 'v') + "\nshort = 12345\n";
  char value[256];
  // The result is the length stored, not the length in the text: 300 characters give 255. A value
  // of exactly 255 would give the same number, so the result alone does not show a cut.
  EXPECT_EQ(GetIniValue(TextOf(text), "S", "k", value, sizeof value), 255);
  EXPECT_EQ(strlen(value), 255u);
  char small[4];
  EXPECT_EQ(GetIniValue(TextOf(text), "S", "short", small, sizeof small), 3);
  EXPECT_STREQ(small, "123");
}

TEST(IniReadTest, NeverReadsPastTheEndOfTheBytes) {
  // Each text sits in a heap block of exactly its size with no NUL after
  // it, so the sanitiser sees any look beyond the end.
  const char* texts[] = {
      "[SETTING",
      "[SETTING]",
      "[SETTING]\nSE",
      "[SETTING]\nSE =",
      "[SETTING]\nSE = 5",
      "[SETTING]\r",
      "\n",
      ";",
      "[",
      "[]",
      "=",
      " ",
      "[SETTING]\nSE = 5\r",
  };
  for (const char* source : texts) {
    SCOPED_TRACE(source);
    // strlen leaves out the terminator, so the block allocated below has no spare byte behind the
    // text.
    const size_t size = strlen(source);
    std::unique_ptr<char[]> bytes(new char[size]);
    memcpy(bytes.get(), source, size);
    const IniText text{bytes.get(), size};
    char list[1024];
    char value[256];
    // The results of these reads are not compared; here only the memory they touch matters.
    GetIniSectionNames(text, list, sizeof list);
    GetIniKeyNames(text, "SETTING", list, sizeof list);
    GetIniValue(text, "SETTING", "SE", value, sizeof value);
    std::string result;
    // Replacing must succeed on malformed texts too, such as a header that is never closed.
    EXPECT_TRUE(ReplaceIniSection(text, "SETTING", "SE = 1", result));
  }
  // A null pointer with size 0 is a valid empty text, and its list is a single NUL at the start.
  const IniText empty{nullptr, 0};
  char list[4];
  EXPECT_EQ(GetIniSectionNames(empty, list, sizeof list), 0);
  EXPECT_EQ(list[0], '\0');
}

TEST(IniReplaceTest, ReplacesTheSectionAndKeepsEverythingElse) {
  struct Case {
    const char* what;
    std::string before;
    const char* sectionText;
    std::string after;
  };
  // The target is section "S" throughout. Lines that are written end in a plain line feed, even in
  // a text whose other lines end in "\r\n", and a last line without one is completed before a
  // header is appended. The header is written afresh as "[S]", which drops blanks and trailing
  // words. A comment between two entries goes with the section, but blank and comment lines after
  // its last entry are kept.
  const Case cases[] = {
      {"empty file", "", "SE = 50\nBGM = 70", "[S]\nSE = 50\nBGM = 70\n"},
      {"appended after a last line without a line feed", "[A]\nx = 1", "k = v",
       "[A]\nx = 1\n[S]\nk = v\n"},
      {"appended at the end", "; top\n[A]\nx = 1\n", "k = v", "; top\n[A]\nx = 1\n[S]\nk = v\n"},
      {"replaced in place, others byte for byte",
       "; top\r\n[A]\r\nx = 1\r\n[S]\nold = 1\nold2 = 2\n[B]\ny=2", "k = v",
       "; top\r\n[A]\r\nx = 1\r\n[S]\nk = v\n[B]\ny=2"},
      {"later occurrences dropped", "[S]\na = 1\n[A]\nx = 1\n[S]\nb = 2\n[B]\n", "k = v",
       "[S]\nk = v\n[A]\nx = 1\n[B]\n"},
      {"closing blank and comment lines stay with what follows",
       "[S]\na = 1\n; inside\nb = 2\n\n; about A\n[A]\n", "k = v",
       "[S]\nk = v\n\n; about A\n[A]\n"},
      {"header spelled with blanks", "[ S ] note\na = 1\n", "k = v", "[S]\nk = v\n"},
      {"other letter case is another section", "[s]\na = 1\n", "k = v", "[s]\na = 1\n[S]\nk = v\n"},
      {"empty text empties the section", "[S]\na = 1\n[A]\n", "", "[S]\n[A]\n"},
      {"section as the last line", "[A]\n[S]", "k = v", "[A]\n[S]\nk = v\n"},
      {"byte-order mark kept before the section it opens", "\xEF\xBB\xBF[S]\na = 1\n[A]\n", "k = v",
       "\xEF\xBB\xBF[S]\nk = v\n[A]\n"},
      {"byte-order mark kept when the section is appended", "\xEF\xBB\xBF[A]\nx = 1", "k = v",
       "\xEF\xBB\xBF[A]\nx = 1\n[S]\nk = v\n"},
      {"file of nothing but the mark", "\xEF\xBB\xBF", "k = v", "\xEF\xBB\xBF[S]\nk = v\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string result;
    ASSERT_TRUE(ReplaceIniSection(TextOf(c.before), "S", c.sectionText, result));
    EXPECT_EQ(result, c.after);
  }
}

TEST(IniReplaceTest, RefusesNamesThatWouldNotReadBack) {
  // Each name would come back as something else: "[]" names no section, outer blanks are trimmed
  // on reading, "a]b" would end at its bracket and a line feed would break the header in two.
  for (const char* name : {"", " S", "S ", "a]b", "a\nb"}) {
    SCOPED_TRACE(name);
    std::string result;
    EXPECT_FALSE(ReplaceIniSection(TextOf("[A]\n"), name, "k = v", result));
  }
}

TEST(IniUpdateKeysTest, SetsTheChangedKeyAddsMissingOnesAndKeepsEverythingElse) {
  // SE changed in this run; BGM and ZOOM are this run's older picture.
  const IniKeyValue keys[] = {{"SE", "50", true}, {"BGM", "70", false}, {"ZOOM", "0", false}};
  struct Case {
    const char* what;
    std::string before;
    std::string after;
  };
  // A changed key overwrites the file's value, so SE = 80 becomes 50, while an unchanged key is
  // written only where the file has no value for it: BGM stays 30, but "BGM =" becomes 70. Of a
  // repeated key only the first line is rewritten, because that is the one read. Absent keys are
  // added in the order of the array, after the last entry of the section's last occurrence.
  const Case cases[] = {
      {"empty file", "", "[S]\nSE = 50\nBGM = 70\nZOOM = 0\n"},
      {"another copy's values stay", "[S]\nSE = 80\nBGM = 30\nZOOM = 1\n",
       "[S]\nSE = 50\nBGM = 30\nZOOM = 1\n"},
      {"only the key's line is rewritten, byte for byte around it",
       "; top\r\n[ S ] note\r\nBGM=30\r\n  SE  =  80  \r\nZOOM = 0\r\n[A]\r\nx = 1",
       "; top\r\n[ S ] note\r\nBGM=30\r\nSE = 50\nZOOM = 0\r\n[A]\r\nx = 1"},
      {"missing keys after the section's last entry, before its closing comment",
       "[S]\nBGM = 30\n\n; about A\n[A]\nx = 1\n",
       "[S]\nBGM = 30\nSE = 50\nZOOM = 0\n\n; about A\n[A]\nx = 1\n"},
      {"the first line of a key is the one read and rewritten",
       "[S]\nSE = 1\n[A]\n[S]\nSE = 2\nBGM = 3\nZOOM = 4\n",
       "[S]\nSE = 50\n[A]\n[S]\nSE = 2\nBGM = 3\nZOOM = 4\n"},
      {"a key only in a later occurrence is rewritten there",
       "[S]\nBGM = 3\n[A]\n[S]\nSE = 2\nZOOM = 4", "[S]\nBGM = 3\n[A]\n[S]\nSE = 50\nZOOM = 4"},
      {"missing keys after the last occurrence", "[S]\nBGM = 3\n[A]\n[S]\nZOOM = 4\n[B]\n",
       "[S]\nBGM = 3\n[A]\n[S]\nZOOM = 4\nSE = 50\n[B]\n"},
      {"missing section at the end", "[A]\nx = 1",
       "[A]\nx = 1\n[S]\nSE = 50\nBGM = 70\nZOOM = 0\n"},
      {"section as the last line", "[A]\n[S]", "[A]\n[S]\nSE = 50\nBGM = 70\nZOOM = 0\n"},
      {"an empty value is filled in", "[S]\nSE = 1\nBGM =\nZOOM = 4\n",
       "[S]\nSE = 50\nBGM = 70\nZOOM = 4\n"},
      {"other letter case is another key", "[S]\nse = 1\nBGM = 3\nZOOM = 4\n",
       "[S]\nse = 1\nBGM = 3\nZOOM = 4\nSE = 50\n"},
      {"a byte-order mark stays in front and its header is found", "\xEF\xBB\xBF[S]\r\nBGM = 3\r\n",
       "\xEF\xBB\xBF[S]\r\nBGM = 3\r\nSE = 50\nZOOM = 0\n"},
      {"a file of nothing but the mark", "\xEF\xBB\xBF",
       "\xEF\xBB\xBF[S]\nSE = 50\nBGM = 70\nZOOM = 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string result;
    // The 3 is the length of keys and must grow with that array.
    ASSERT_TRUE(UpdateIniKeys(TextOf(c.before), "S", keys, 3, result));
    EXPECT_EQ(result, c.after);
  }
}

TEST(IniUpdateKeysTest, RefusesWhatWouldNotReadBack) {
  // Blanks around a key are trimmed on reading, "S=E" would be split at its equals sign, a leading
  // bracket or semicolon makes the line no entry, and a line feed gives two lines.
  const char* badKeys[] = {"", " SE", "SE ", "S=E", "[SE", ";SE", "S\nE"};
  for (const char* key : badKeys) {
    SCOPED_TRACE(key);
    const IniKeyValue keys[] = {{key, "1", true}};
    std::string result;
    EXPECT_FALSE(UpdateIniKeys(TextOf("[S]\n"), "S", keys, 1, result));
  }
  for (const char* value : {" 1", "1 ", "1\n2"}) {
    SCOPED_TRACE(value);
    const IniKeyValue keys[] = {{"SE", value, true}};
    std::string result;
    EXPECT_FALSE(UpdateIniKeys(TextOf("[S]\n"), "S", keys, 1, result));
  }
  std::string result;
  const IniKeyValue keys[] = {{"SE", "1", true}};
  // The section name is held to the same rule as in ReplaceIniSection, even when the keys
  // themselves are fine.
  EXPECT_FALSE(UpdateIniKeys(TextOf("[A]\n"), "a]b", keys, 1, result));
}

using IniFileTest = StoreFolderTest;

TEST_F(IniFileTest, ReadsWholeFilesUpToTheLimit) {
  struct Case {
    const char* what;
    size_t size;  // a file of this many zero bytes
    IniReadResult result;
  };
  const Case cases[] = {
      {"empty", 0, IniReadResult::Read},
      {"exactly the limit", kIniMaxFileBytes, IniReadResult::Read},
      {"one byte over", kIniMaxFileBytes + 1, IniReadResult::Failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int fd = open("big.ini", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0);
    // O_TRUNC has emptied the file of the case before; ftruncate then stretches it to the wanted
    // size with zero bytes, without writing them out.
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(c.size)), 0);
    close(fd);
    IniFileBytes contents;
    EXPECT_EQ(ReadIniFile("big.ini", contents), c.result);
    // A refused file must leave the size at 0, so no part of it can pass for contents.
    EXPECT_EQ(contents.size, c.result == IniReadResult::Read ? c.size : 0);
  }

  IniFileBytes contents;
  // Missing is kept apart from Failed: a section write may create a file that does not exist, but
  // must not replace one that it could not read.
  EXPECT_EQ(ReadIniFile("missing.ini", contents), IniReadResult::Missing);
  ASSERT_EQ(mkdir("folder.ini", 0777), 0);
  EXPECT_EQ(ReadIniFile("folder.ini", contents), IniReadResult::Failed);
  WriteBytes("plain", "x");
  // Here a parent in the path is a plain file, which counts as a failure and not as a missing
  // file.
  EXPECT_EQ(ReadIniFile("plain/below.ini", contents), IniReadResult::Failed);
}

TEST_F(IniFileTest, SectionWriteCreatesAndRewritesTheFile) {
  ASSERT_TRUE(WriteIniSection("f.ini", "SETTING", "SE = 50"));
  EXPECT_EQ(ReadBytes("f.ini"), "[SETTING]\nSE = 50\n");
  WriteBytes("f.ini", "; mine\n[SETTING]\nSE = 50\n[X]\ny = 1\n");
  ASSERT_TRUE(WriteIniSection("f.ini", "SETTING", "SE = 60\nBGM = 70"));
  EXPECT_EQ(ReadBytes("f.ini"), "; mine\n[SETTING]\nSE = 60\nBGM = 70\n[X]\ny = 1\n");
  // The listing shows that neither write left a second file behind.
  EXPECT_EQ(FolderNames("."), (Names{"f.ini"}));
}

TEST_F(IniFileTest, RewriteKeepsThePermissionsOfTheFile) {
  // The mask belongs to the whole process, so it is fixed to make 0666 come out as 0644 and put
  // back at the end.
  const mode_t mask = umask(022);
  ASSERT_TRUE(WriteIniSection("new.ini", "SETTING", "SE = 50"));
  struct stat info;
  ASSERT_EQ(stat("new.ini", &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u) << "a new file gets the usual permissions";

  // 0600 differs from what a new file would get under this mask, so it survives only if the
  // rewrite carries the old mode over.
  ASSERT_EQ(chmod("new.ini", 0600), 0);
  ASSERT_TRUE(WriteIniSection("new.ini", "SETTING", "SE = 60"));
  ASSERT_EQ(stat("new.ini", &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  umask(mask);
}

TEST_F(IniFileTest, FailedSectionWriteLeavesTheOldFileWhole) {
  const std::string old = "[SETTING]\nSE = 50\n";
  WriteBytes("f.ini", old);
  {
    // The new text has 18 bytes, so the write breaks off at 8. The block confines the limit to
    // this one call.
    FileSizeLimit limit(8);
    EXPECT_FALSE(WriteIniSection("f.ini", "SETTING", "SE = 60"));
  }
  EXPECT_EQ(ReadBytes("f.ini"), old);
  EXPECT_EQ(FolderNames("."), (Names{"f.ini"})) << "the temporary file must go";
}

TEST_F(IniFileTest, FileTooLargeToReadIsNotRewritten) {
  const int fd = open("f.ini", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, static_cast<off_t>(kIniMaxFileBytes + 1)), 0);
  close(fd);
  // Taking the unreadable file for an empty one would replace it with a single section; the
  // unchanged size below rules that out.
  EXPECT_FALSE(WriteIniSection("f.ini", "SETTING", "SE = 60"));
  struct stat info;
  ASSERT_EQ(stat("f.ini", &info), 0);
  EXPECT_EQ(static_cast<size_t>(info.st_size), kIniMaxFileBytes + 1);
}

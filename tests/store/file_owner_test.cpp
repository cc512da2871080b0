// Whoever runs the game, a file without any write bit is never replaced,
// root's run included.
#include "platform/fake/fake_platform.h"
#include "store/file_replace.h"
#include "store/record_file.h"
#include "store/settings_file.h"
#include "tests/store/store_test_folder.h"

#include <memory>
#include <string>

using store_test::FolderNames;
using store_test::ReadBytes;
using store_test::WriteBytes;

namespace {

struct Stat {
  uid_t user = 0;
  gid_t group = 0;
  mode_t mode = 0;
};

Stat StatOf(const char* path) {
  struct stat info {};
  EXPECT_EQ(stat(path, &info), 0) << path;
  return Stat{info.st_uid, info.st_gid, info.st_mode & 07777};
}

using Names = std::vector<std::string>;

class FileOwnerTest : public StoreFolderTest {};

}  // namespace

// As whoever runs the tests (root here, who could write anything): only
// the mode decides.
TEST_F(FileOwnerTest, FileWithoutAnyWriteBitIsNotReplacedForAnyUser) {
  struct Case {
    mode_t mode;
    bool replaced;
  };
  const Case cases[] = {
      {0444, false}, {0400, false}, {0555, false}, {0000, false},
      {0644, true},  {0600, true},  {0604, true},
  };
  for (const Case& c : cases) {
    WriteBytes("f.dat", "old");
    ASSERT_EQ(chmod("f.dat", c.mode), 0);
    // A process that may not read the file cannot replace it either.
    const bool readable = geteuid() == 0 || (c.mode & 0400) != 0;
    EXPECT_EQ(ReplaceFileContents("f.dat", reinterpret_cast<const unsigned char*>("new"), 3),
              c.replaced && readable)
        << std::oct << c.mode;
    EXPECT_EQ(ReadBytes("f.dat"), c.replaced && readable ? "new" : "old") << std::oct << c.mode;
    EXPECT_EQ(StatOf("f.dat").mode, c.mode);
    EXPECT_EQ(FolderNames("."), Names{"f.dat"}) << std::oct << c.mode;
    ASSERT_EQ(chmod("f.dat", 0600), 0);
  }
}

TEST_F(FileOwnerTest, ReadOnlySettingsAndRecordKeepTheirBytesAsAPlayersDo) {
  ASSERT_EQ(mkdir("data", 0777), 0);
  WriteBytes("data/flipwell.ini", "[SETTING]\nSE = 10\n");
  ASSERT_EQ(chmod("data/flipwell.ini", 0444), 0);
  auto settings = std::make_unique<SettingsFile>();
  ASSERT_TRUE(LoadSettings(*settings, "data\\flipwell.ini"));
  // As with a full disk: the change is not kept, and not reported.
  EXPECT_TRUE(SetSettingInt(*settings, 90, "SE"));
  EXPECT_EQ(ReadBytes("data/flipwell.ini"), "[SETTING]\nSE = 10\n");

  const int32_t old[kRecordEntryCount] = {3, 4, 5, 0, 0};
  ASSERT_TRUE(WriteRecordFile(old, "data\\flipwell.sav"));
  const std::string before = ReadBytes("data/flipwell.sav").value_or("");
  ASSERT_EQ(chmod("data/flipwell.sav", 0444), 0);
  const int32_t fresh[kRecordEntryCount] = {1, 2, 3, 4, 5};
  // The game's result cannot be saved: the caller shows the error box.
  EXPECT_FALSE(WriteRecordFile(fresh, "data\\flipwell.sav"));
  EXPECT_EQ(ReadBytes("data/flipwell.sav"), before);
  EXPECT_EQ(FolderNames("data"), (Names{"flipwell.ini", "flipwell.sav"}));
}

// Whoever runs the game, the files stay the player's: a file without any
// write bit is never replaced, root's run included; a replaced file keeps
// its owner, group and mode; a file or folder root creates goes to its
// folder's owner.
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

// nobody and nogroup on Debian: an ordinary user who is not the test's.
constexpr uid_t kPlayer = 65534;
constexpr gid_t kPlayerGroup = 65534;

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

class FileOwnerTest : public StoreFolderTest {
 protected:
  void TearDown() override {
    fake::ResetFake();
    StoreFolderTest::TearDown();
  }
};

#define SKIP_UNLESS_ROOT()                                                             \
  if (geteuid() != 0) {                                                                \
    GTEST_SKIP() << "needs root: only root may give a file to another user, and only " \
                    "root would write a file without any write bit";                   \
  }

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
  // As with a full disk: the change is not kept, and the menu is told.
  EXPECT_FALSE(SetSettingInt(*settings, 90, "SE"));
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

// Ownership through the back end: what it may set, and whether it says
// the process is root.
TEST_F(FileOwnerTest, ReplacedFileTakesTheOldOnesOwnerGroupAndModeWhereTheyMayBeSet) {
  SKIP_UNLESS_ROOT();
  struct Case {
    const char* what;
    bool ownerRefused;
    uid_t user;
    gid_t group;
  };
  const Case cases[] = {
      {"root gives it back", false, kPlayer, kPlayerGroup},
      {"owner may not be set", true, 0, 0},
  };
  for (const Case& c : cases) {
    fake::ResetFake();
    WriteBytes("f.dat", "old");
    ASSERT_EQ(chown("f.dat", kPlayer, kPlayerGroup), 0);
    ASSERT_EQ(chmod("f.dat", 0640), 0);
    if (c.ownerRefused) fake::Fake().failFileSteps[platform::FileStep::SetOwner] = -1;
    ASSERT_TRUE(ReplaceFileContents("f.dat", reinterpret_cast<const unsigned char*>("new"), 3))
        << c.what;
    EXPECT_EQ(ReadBytes("f.dat"), "new");
    const Stat after = StatOf("f.dat");
    EXPECT_EQ(after.user, c.user) << c.what;
    EXPECT_EQ(after.group, c.group) << c.what;
    EXPECT_EQ(after.mode, 0640u) << c.what;
  }
}

TEST_F(FileOwnerTest, NewFileTakesItsFoldersOwnerOnlyWhenTheProcessIsRoot) {
  SKIP_UNLESS_ROOT();
  ASSERT_EQ(mkdir("data", 0755), 0);
  ASSERT_EQ(chown("data", kPlayer, kPlayerGroup), 0);
  struct Case {
    bool superuser;
    uid_t user;
  };
  for (const Case& c : {Case{true, kPlayer}, Case{false, 0}}) {
    fake::ResetFake();
    fake::Fake().superuser = c.superuser;
    std::remove("data/new.dat");
    ASSERT_TRUE(
        ReplaceFileContents("data/new.dat", reinterpret_cast<const unsigned char*>("x"), 1));
    const Stat made = StatOf("data/new.dat");
    EXPECT_EQ(made.user, c.user) << "superuser " << c.superuser;
    EXPECT_EQ(made.group, c.superuser ? kPlayerGroup : 0) << "superuser " << c.superuser;
  }
}

// The whole story on the real disk: root runs the game in a player's
// folder, then the player runs it again.
TEST_F(FileOwnerTest, RunAsRootLeavesThePlayersFilesThePlayers) {
  SKIP_UNLESS_ROOT();
  ASSERT_EQ(chmod(".", 0777), 0);
  ASSERT_EQ(mkdir("data", 0755), 0);
  ASSERT_EQ(chown("data", kPlayer, kPlayerGroup), 0);
  WriteBytes("data/flipwell.ini", "[SETTING]\nSE = 10\n");
  ASSERT_EQ(chown("data/flipwell.ini", kPlayer, kPlayerGroup), 0);
  ASSERT_EQ(chmod("data/flipwell.ini", 0600), 0);
  WriteBytes("data/locked.sav", "untouched");
  ASSERT_EQ(chown("data/locked.sav", kPlayer, kPlayerGroup), 0);
  ASSERT_EQ(chmod("data/locked.sav", 0444), 0);

  auto settings = std::make_unique<SettingsFile>();
  ASSERT_TRUE(LoadSettings(*settings, "data\\flipwell.ini"));
  ASSERT_TRUE(SetSettingInt(*settings, 90, "SE"));
  EXPECT_EQ(ReadBytes("data/flipwell.ini"), "[SETTING]\nSE = 90\n");
  const Stat ini = StatOf("data/flipwell.ini");
  EXPECT_EQ(ini.user, kPlayer);
  EXPECT_EQ(ini.group, kPlayerGroup);
  EXPECT_EQ(ini.mode, 0600u);

  const int32_t entries[kRecordEntryCount] = {12, 0, 0, 0, 0};
  ASSERT_TRUE(WriteRecordFile(entries, "data\\flipwell.sav"));
  EXPECT_EQ(StatOf("data/flipwell.sav").user, kPlayer) << "made new by root";
  EXPECT_FALSE(WriteRecordFile(entries, "data\\locked.sav"));
  EXPECT_EQ(ReadBytes("data/locked.sav"), "untouched");
  EXPECT_EQ(StatOf("data/locked.sav").mode, 0444u);

  // The player's own run writes both files root left.
  EXPECT_TRUE(store_test::AsAnotherUser([] {
    auto mine = std::make_unique<SettingsFile>();
    const int32_t better[kRecordEntryCount] = {9, 12, 0, 0, 0};
    return LoadSettings(*mine, "data\\flipwell.ini") && SetSettingInt(*mine, 20, "SE") &&
           WriteRecordFile(better, "data\\flipwell.sav");
  }));
  EXPECT_EQ(ReadBytes("data/flipwell.ini"), "[SETTING]\nSE = 20\n");
  int32_t read[kRecordEntryCount] = {};
  ASSERT_TRUE(ReadRecordFile(read, "data\\flipwell.sav"));
  EXPECT_EQ(read[0], 9);
}

TEST_F(FileOwnerTest, DataFolderRootMakesInAPlayersFolderIsThePlayers) {
  SKIP_UNLESS_ROOT();
  ASSERT_EQ(mkdir("home", 0755), 0);
  ASSERT_EQ(chown("home", kPlayer, kPlayerGroup), 0);
  ASSERT_EQ(chdir("home"), 0);
  const int32_t entries[kRecordEntryCount] = {12, 0, 0, 0, 0};
  const bool written = WriteRecordFile(entries, "data\\flipwell.sav");
  const Stat folder = StatOf("data");
  const Stat file = StatOf("data/flipwell.sav");
  ASSERT_EQ(chdir(".."), 0);
  EXPECT_TRUE(written);
  EXPECT_EQ(folder.user, kPlayer);
  EXPECT_EQ(folder.group, kPlayerGroup);
  EXPECT_EQ(file.user, kPlayer);
}

// The start-up sweep of temporaries that a crash left: every data file's
// stale temporaries go in one listing of their folder, a temporary whose
// writer still holds its lock stays, and nothing of the player's is taken.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/fake/fake_platform.h"
#include "store/file_replace.h"
#include "tests/store/store_test_folder.h"

using store_test::FolderNames;
using store_test::WriteBytes;

namespace {

using Names = std::vector<std::string>;

class StaleTemporaryTest : public StoreFolderTest {
 protected:
  void SetUp() override {
    StoreFolderTest::SetUp();
    fake::Fake().onFileStep = [this](platform::FileStep step, const char* path) {
      if (step == platform::FileStep::ListFolder) listed_.push_back(path);
    };
  }
  void TearDown() override {
    fake::ResetFake();
    StoreFolderTest::TearDown();
  }

  // The folders listed, as the sweep named them.
  Names listed_;
};

TEST_F(StaleTemporaryTest, BothFilesAreSweptInOneListingAndThePlayersFilesStay) {
  ASSERT_EQ(mkdir("data", 0777), 0);
  WriteBytes("data/game.ini", "settings");
  WriteBytes("data/game.sav", "record");
  // Left by crashed writers of either file.
  WriteBytes("data/game.ini.tmp-999998-0", "half");
  WriteBytes("data/game.sav.tmp-999999-3", "half");
  // Another copy is writing this one now.
  WriteBytes("data/game.sav.tmp-999997-0", "half");
  store_test::ForeignLock writer("data/game.sav.tmp-999997-0");
  ASSERT_TRUE(writer.Locked());
  // The player's own, each only like a temporary: another file's, one
  // without the dash, a longer name, a folder, a link (and what it names).
  WriteBytes("data/other.sav.tmp-1-0", "player");
  WriteBytes("data/game.ini.tmp", "player");
  WriteBytes("data/mygame.ini.tmp-1-0", "player");
  ASSERT_EQ(mkdir("data/game.sav.tmp-2-0", 0777), 0);
  WriteBytes("data/notes.txt", "player");
  ASSERT_EQ(symlink("notes.txt", "data/game.ini.tmp-3-0"), 0);

  const std::string ini = folder_ + "/data/game.ini";
  const std::string sav = folder_ + "/data/game.sav";
  const char* paths[] = {ini.c_str(), sav.c_str()};
  EXPECT_TRUE(RemoveStaleTemporaries(paths, 2));

  EXPECT_EQ(listed_, Names{folder_ + "/data"});
  EXPECT_EQ(FolderNames("data"), (Names{"game.ini", "game.ini.tmp", "game.ini.tmp-3-0", "game.sav",
                                        "game.sav.tmp-2-0", "game.sav.tmp-999997-0",
                                        "mygame.ini.tmp-1-0", "notes.txt", "other.sav.tmp-1-0"}));
  EXPECT_EQ(store_test::ReadBytes("data/notes.txt"), "player");
}

// A data file that is a link has its temporaries beside the file it leads
// to, as its writer puts them there; that folder gets a listing of its own.
TEST_F(StaleTemporaryTest, ALinkedFileIsSweptBesideWhatItLeadsTo) {
  ASSERT_EQ(mkdir("data", 0777), 0);
  ASSERT_EQ(mkdir("elsewhere", 0777), 0);
  WriteBytes("elsewhere/kept.ini", "settings");
  ASSERT_EQ(symlink("../elsewhere/kept.ini", "data/game.ini"), 0);
  WriteBytes("data/game.sav", "record");
  WriteBytes("elsewhere/kept.ini.tmp-999998-0", "half");
  WriteBytes("data/game.sav.tmp-999999-0", "half");
  // Named after the link, not after any file a writer writes.
  WriteBytes("data/game.ini.tmp-999998-0", "player");

  const std::string ini = folder_ + "/data/game.ini";
  const std::string sav = folder_ + "/data/game.sav";
  const char* paths[] = {ini.c_str(), sav.c_str()};
  EXPECT_TRUE(RemoveStaleTemporaries(paths, 2));

  EXPECT_EQ(listed_, (Names{folder_ + "/data/../elsewhere", folder_ + "/data"}));
  EXPECT_EQ(FolderNames("elsewhere"), Names{"kept.ini"});
  EXPECT_EQ(FolderNames("data"), (Names{"game.ini", "game.ini.tmp-999998-0", "game.sav"}));
}

TEST_F(StaleTemporaryTest, MoreFilesThanOneSweepTakesSweepNothing) {
  ASSERT_EQ(mkdir("data", 0777), 0);
  WriteBytes("data/a.tmp-999999-0", "half");
  const std::string a = folder_ + "/data/a";
  std::vector<const char*> paths(kMaxSweptFiles + 1, a.c_str());
  EXPECT_FALSE(RemoveStaleTemporaries(paths.data(), paths.size()));
  EXPECT_TRUE(listed_.empty());
  EXPECT_EQ(FolderNames("data"), Names{"a.tmp-999999-0"});
}

}  // namespace

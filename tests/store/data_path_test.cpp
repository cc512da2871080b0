/*
 * Checks how ResolveDataPath turns a relative name, with either kind of slash, into a full path
 * under the current directory. On success the folders leading to the file exist but the file
 * itself is not created; the refusals that check the output find an empty string. The tests change
 * the process's current directory and compare against it, so the order of chdir calls matters.
 */
#include "store/data_path.h"

#include "tests/store/store_test_folder.h"

#include <string>

using store_test::CurrentDirectory;
using store_test::ReadBytes;
using store_test::WriteBytes;

namespace {

// stat follows symbolic links, so a link to a folder counts as a folder.
bool IsFolder(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// lstat does not follow links, so even a dangling link counts as existing.
bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

}  // namespace

using DataPathTest = StoreFolderTest;

TEST_F(DataPathTest, JoinsWithSlashAndCreatesFoldersButNotTheFile) {
  char path[kMaxPathChars];
  ASSERT_TRUE(ResolveDataPath("data\\flipwell.sav", path));
  const std::string cwd = CurrentDirectory();
  EXPECT_EQ(std::string(path), cwd + "/data/flipwell.sav");
  EXPECT_TRUE(IsFolder(cwd + "/data"));
  EXPECT_FALSE(Exists(cwd + "/data/flipwell.sav"));

  // Folders that exist already are fine, and every level is made.
  ASSERT_TRUE(ResolveDataPath("data\\a\\b/c\\file.ini", path));
  EXPECT_EQ(std::string(path), cwd + "/data/a/b/c/file.ini");
  EXPECT_TRUE(IsFolder(cwd + "/data/a/b/c"));
  EXPECT_FALSE(Exists(cwd + "/data/a/b/c/file.ini"));
}

TEST_F(DataPathTest, ComponentThatIsNotAFolderFails) {
  struct Case {
    const char* file;      // made as a regular file first
    const char* relative;  // then resolved
  };
  const Case cases[] = {
      {"data", "data\\flipwell.sav"},
      {"deep/inner", "deep\\inner\\more\\flipwell.ini"},
  };
  // The second case puts a regular file inside this folder, so it must exist before the loop.
  ASSERT_EQ(mkdir("deep", 0777), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relative);
    WriteBytes(c.file, "not a folder");
    char path[kMaxPathChars];
    EXPECT_FALSE(ResolveDataPath(c.relative, path));
    EXPECT_STREQ(path, "");
    EXPECT_EQ(ReadBytes(c.file), "not a folder");
  }
  EXPECT_FALSE(Exists("deep/inner/more"));
}

TEST_F(DataPathTest, ResultMustStayBelow260Characters) {
  // With a current directory of 20 characters the longest name is 260 - 1 - 20 - 3 = 236, and the
  // full path is 20 + 3 + 236 = 259.
  const size_t cwdLength = CurrentDirectory().size();
  // With "d\" in front, the full path is cwd + "/d/" + name.
  const size_t longestName = static_cast<size_t>(kMaxPathChars) - 1 - cwdLength - 3;
  char path[kMaxPathChars];

  // The refused name goes first, because the accepted one creates "d" and would hide a folder left
  // by the refusal.
  const std::string tooLong = "d\\" + std::string(longestName + 1, 'n');
  EXPECT_FALSE(ResolveDataPath(tooLong.c_str(), path));
  EXPECT_FALSE(Exists("d")) << "a refused path must not create folders";

  const std::string longest = "d\\" + std::string(longestName, 'n');
  ASSERT_TRUE(ResolveDataPath(longest.c_str(), path));
  EXPECT_EQ(strlen(path), static_cast<size_t>(kMaxPathChars) - 1);
  EXPECT_TRUE(IsFolder("d"));
}

TEST_F(DataPathTest, CurrentDirectoryTooLongFails) {
  // 259 characters fit the directory buffer but leave no room for the
  // name; 260 and more do not fit the buffer at all.
  for (const size_t length : {size_t{259}, size_t{260}, size_t{300}}) {
    SCOPED_TRACE(length);
    ASSERT_EQ(chdir(folder_.c_str()), 0);
    // A fatal failure inside the helper ends only the helper; this wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(EnterFolderOfLength(length));
    char path[kMaxPathChars];
    EXPECT_FALSE(ResolveDataPath("x", path));
    EXPECT_STREQ(path, "");
    EXPECT_TRUE(store_test::FolderNames(".").empty());
    // Step out of the long folder before its tree is removed, so the next length starts from an
    // empty base folder.
    ASSERT_EQ(chdir(folder_.c_str()), 0);
    // With an error_code, remove_all reports a failure there instead of throwing.
    std::error_code error;
    for (const auto& name : store_test::FolderNames(".")) {
      std::filesystem::remove_all(name, error);
    }
  }
}

TEST_F(DataPathTest, NullNameFails) {
  char path[kMaxPathChars];
  EXPECT_FALSE(ResolveDataPath(nullptr, path));
}

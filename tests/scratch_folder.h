// A fresh folder of a test's own under the temporary directory, made the
// current directory while the test runs. The tests share one process, so the
// old current directory comes back, and the folder goes with all in it, when
// the test is done with it.
#pragma once
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace testsupport {

class ScratchFolder {
 public:
  ScratchFolder() = default;
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() { Leave(); }

  // Makes <temporary directory>/<prefix>-XXXXXX and enters it; a fatal
  // failure of the test when it cannot.
  void Enter(const char* prefix) {
    // Held open rather than remembered by name: a test may go down into
    // folders deeper than any path buffer.
    oldDirectory_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(oldDirectory_, 0);
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    path_ = pattern;
    ASSERT_EQ(chdir(path_.c_str()), 0);
  }

  // Back to the old current directory, and the folder removed; once only.
  void Leave() {
    if (oldDirectory_ >= 0) {
      EXPECT_EQ(fchdir(oldDirectory_), 0);
      close(oldDirectory_);
      oldDirectory_ = -1;
    }
    if (!path_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(path_, ignored);
      path_.clear();
    }
  }

  // Empty unless entered.
  const std::string& Path() const { return path_; }

 private:
  int oldDirectory_ = -1;
  std::string path_;
};

}  // namespace testsupport

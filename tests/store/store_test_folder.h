// A fresh temporary folder as the current directory for each store test,
// and small file helpers for looking at what the store left behind.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/scratch_folder.h"

namespace store_test {

inline std::optional<std::string> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  ASSERT_TRUE(out) << path;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out) << path;
}

inline std::string Fixture(const std::string& name) {
  const std::optional<std::string> bytes =
      ReadBytes(std::string(FLIPWELL_SOURCE_DIR) + "/tests/data/" + name);
  EXPECT_TRUE(bytes.has_value()) << "missing fixture " << name;
  return bytes.value_or(std::string());
}

// The names in a folder, sorted, so a test can see that no temporary file
// was left behind.
inline std::vector<std::string> FolderNames(const std::string& path) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

inline std::string CurrentDirectory() { return std::filesystem::current_path().string(); }

// Makes writes past a few bytes of any file fail with EFBIG while alive,
// the nearest in-process thing to a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = SIG_DFL;
};

// Holds an exclusive flock on a file through an open of its own, as
// another process would.
class ForeignLock {
 public:
  explicit ForeignLock(const std::string& path) {
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    locked_ = fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) == 0;
  }
  ~ForeignLock() {
    if (fd_ >= 0) {
      close(fd_);
    }
  }
  ForeignLock(const ForeignLock&) = delete;
  ForeignLock& operator=(const ForeignLock&) = delete;
  bool Locked() const { return locked_; }

 private:
  int fd_ = -1;
  bool locked_ = false;
};

// Another copy's rewrite of a file, in a child process: it takes the file's
// lock, and a while after Ready puts a new file with the bytes in its place
// (a temporary renamed over it), so that whoever waited for the lock holds
// the old file. The lock goes when the child ends.
class ReplaceWhileLocked {
 public:
  ReplaceWhileLocked(const std::string& path, const std::string& bytes, int milliseconds) {
    int ends[2];
    if (pipe(ends) != 0) {
      return;
    }
    child_ = fork();
    if (child_ == 0) {
      close(ends[0]);
      const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0 || flock(fd, LOCK_EX) != 0 || write(ends[1], "L", 1) != 1) {
        _exit(1);
      }
      usleep(static_cast<useconds_t>(milliseconds) * 1000);
      const std::string temp = path + ".other";
      const int out = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      const bool written =
          out >= 0 && write(out, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
      _exit(written && close(out) == 0 && rename(temp.c_str(), path.c_str()) == 0 ? 0 : 1);
    }
    close(ends[1]);
    char word = 0;
    ready_ = child_ > 0 && read(ends[0], &word, 1) == 1 && word == 'L';
    close(ends[0]);
  }
  // True when the child replaced the file.
  bool Finish() {
    int status = 0;
    const bool ended = child_ > 0 && waitpid(child_, &status, 0) == child_;
    child_ = -1;
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  ~ReplaceWhileLocked() {
    if (child_ > 0) {
      Finish();
    }
  }
  ReplaceWhileLocked(const ReplaceWhileLocked&) = delete;
  ReplaceWhileLocked& operator=(const ReplaceWhileLocked&) = delete;
  bool Ready() const { return ready_; }

 private:
  pid_t child_ = -1;
  bool ready_ = false;
};

// Runs the check in a child process with the rights of an ordinary user
// (nobody, when the tests run as root, who may write anything) and gives its
// result. The current folder is opened to everyone for it.
template <typename Check>
bool AsAnotherUser(Check check) {
  EXPECT_EQ(chmod(".", 0777), 0);
  if (std::filesystem::exists("data")) {
    EXPECT_EQ(chmod("data", 0777), 0);
  }
  const pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
      _exit(3);
    }
    _exit(check() ? 0 : 1);
  }
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1) << "status " << status;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace store_test

// Each test runs in a fresh folder made with mkdtemp; the old current
// directory comes back afterwards, since the tests share one process.
class StoreFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(scratch_.Enter("flipwell-store"));
    folder_ = scratch_.Path();
  }

  void TearDown() override { scratch_.Leave(); }

  // Goes down through new folders until the current directory has
  // exactly the given number of characters.
  void EnterFolderOfLength(size_t length) {
    size_t current = store_test::CurrentDirectory().size();
    ASSERT_GE(length, current + 2);
    size_t remaining = length - current;
    while (remaining > 0) {
      // Each step costs a "/" and a name of at least one character,
      // so never leave exactly one character for the last step.
      const size_t step = remaining > 201 ? 101 : remaining;
      const std::string name(step - 1, 'd');
      ASSERT_EQ(mkdir(name.c_str(), 0777), 0);
      ASSERT_EQ(chdir(name.c_str()), 0);
      remaining -= step;
    }
    // A large buffer here, since the point may be a directory too long
    // for the store's own.
    char buffer[4096];
    ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
    ASSERT_EQ(strlen(buffer), length);
  }

  std::string folder_;
  testsupport::ScratchFolder scratch_;
};

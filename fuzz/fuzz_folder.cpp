/*
 * Gives a fuzz run a scratch folder as its current directory, then writes and reads whole files by
 * path. EnterFuzzFolder must come first, or relative paths land in the caller's directory.
 */
#include "fuzz/fuzz_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

std::string& FolderPath() {
  // Never destroyed, so the exit handler can still read it.
  static std::string* path = new std::string();
  return *path;
}

void RemoveFolder() {
  if (FolderPath().empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(FolderPath(), ignored);
}

}  // namespace

void EnterFuzzFolder() {
  struct stat info;
  const char* base =
      stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) && access("/dev/shm", W_OK) == 0
          ? "/dev/shm"
          : "/tmp";
  std::string pattern = std::string(base) + "/flipwell-fuzz-XXXXXX";
  // mkdtemp fills in the X characters in place, so pattern then holds the real folder name.
  if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) {
    std::perror("flipwell fuzz folder");
    std::abort();
  }
  FolderPath() = pattern;
  std::atexit(RemoveFolder);
}

void WriteFuzzFile(const char* path, const uint8_t* bytes, size_t size) {
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    std::perror(path);
    std::abort();
  }
  size_t written = 0;
  // write may take fewer bytes than asked; size 0 skips the loop and leaves an empty file.
  while (written < size) {
    const ssize_t n = write(fd, bytes + written, size - written);
    if (n <= 0) {
      std::perror(path);
      std::abort();
    }
    written += static_cast<size_t>(n);
  }
  close(fd);
}

long ReadFuzzFile(const char* path, uint8_t* bytes, size_t capacity) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  size_t got = 0;
  while (got < capacity) {
    const ssize_t n = read(fd, bytes + got, capacity - got);
    // End of file and a read error both end here, returning the bytes so far.
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  return static_cast<long>(got);
}

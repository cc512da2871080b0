// Files and folders through POSIX calls; the same on every back end, which
// only decides through FileStepFails which steps a test makes fail.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files.h"

namespace platform {

namespace {

// FileHandle::None is -1, so a call made on no file reaches the system as descriptor -1 and fails
// there with EBADF.
int Descriptor(FileHandle file) { return static_cast<int>(file); }
FileHandle Handle(int fd) { return static_cast<FileHandle>(fd); }

// A step the back end fails looks to the caller like an input/output error.
bool Fails(FileStep step, const char* path) {
  // errno is set because callers such as MakeFolder read it after a failure. Steps whose result
  // needs no errno, Lock and CreateHidden, ask FileStepFails directly.
  if (!FileStepFails(step, path)) return false;
  errno = EIO;
  return true;
}

// Link can only come out of an lstat, since stat has already followed the link. FIFOs, sockets and
// devices end up as Other.
PathKind KindOf(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return PathKind::Folder;
  if (S_ISREG(info.st_mode)) return PathKind::File;
  if (S_ISLNK(info.st_mode)) return PathKind::Link;
  return PathKind::Other;
}

}  // namespace

bool GetCurrentFolder(char* buffer, size_t size) {
  if (Fails(FileStep::CurrentFolder, nullptr)) return false;
  return getcwd(buffer, size) != nullptr;
}

PathKind QueryPath(const char* path, bool followLinks) {
  if (Fails(FileStep::QueryPath, path)) return PathKind::Failed;
  struct stat info;
  const int result = followLinks ? stat(path, &info) : lstat(path, &info);
  // Only ENOENT counts as missing; a folder that may not be searched gives Failed. A link that
  // leads nowhere is Missing when followed and Link when not.
  if (result != 0) return errno == ENOENT ? PathKind::Missing : PathKind::Failed;
  return KindOf(info);
}

FileResult MakeFolder(const char* path) {
  if (Fails(FileStep::MakeFolder, path)) return FileResult::Failed;
  // The umask cuts 0777 down. The parent must exist already, and Exists does not promise a folder:
  // a file or a link of that name gives it too.
  if (mkdir(path, 0777) == 0) return FileResult::Done;
  return errno == EEXIST ? FileResult::Exists : FileResult::Failed;
}

bool ReadLink(const char* path, char* buffer, size_t size) {
  if (Fails(FileStep::ReadLink, path) || size == 0) return false;
  const ssize_t length = readlink(path, buffer, size);
  // readlink cuts long text without an error and adds no NUL, so a full buffer may hold only part
  // of it. With size 8, seven characters fit and a length of 8 is refused.
  if (length < 0 || static_cast<size_t>(length) >= size) return false;
  buffer[length] = '\0';
  return true;
}

bool CanWriteFile(const char* path) {
  struct stat info;
  if (stat(path, &info) != 0 || (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  // The effective ids, as an open for writing would use.
  return faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0;
}

bool GetFileOwner(const char* path, FileOwner& owner) {
  struct stat info;
  if (stat(path, &info) != 0) return false;
  owner.user = static_cast<uint32_t>(info.st_uid);
  owner.group = static_cast<uint32_t>(info.st_gid);
  return true;
}

// The second try passes -1 for the user, which leaves it unchanged, so true may mean that only the
// group was set.
bool SetFileOwner(FileHandle file, const FileOwner& owner) {
  if (Fails(FileStep::SetOwner, nullptr)) return false;
  const int fd = Descriptor(file);
  if (fchown(fd, static_cast<uid_t>(owner.user), static_cast<gid_t>(owner.group)) == 0) return true;
  // Not root: the group still can be one of ours.
  return fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(owner.group)) == 0;
}

bool SetFolderOwner(const char* path, const FileOwner& owner) {
  if (Fails(FileStep::SetOwner, path)) return false;
  if (lchown(path, static_cast<uid_t>(owner.user), static_cast<gid_t>(owner.group)) == 0)
    return true;
  return lchown(path, static_cast<uid_t>(-1), static_cast<gid_t>(owner.group)) == 0;
}

FileResult OpenFileForReading(const char* path, FileHandle& file) {
  file = FileHandle::None;
  if (Fails(FileStep::Open, path)) return FileResult::Failed;
  // O_NONBLOCK keeps a FIFO from hanging the open; it does nothing for a
  // regular file.
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno == ENOENT ? FileResult::Missing : FileResult::Failed;
  struct stat info;
  // The type is asked of the open descriptor, not the path, so the answer holds for the very file
  // that is handed out even if the name changes meanwhile.
  if (fstat(fd, &info) != 0) {
    close(fd);
    return FileResult::Failed;
  }
  if (!S_ISREG(info.st_mode)) {
    close(fd);
    return FileResult::NotAFile;
  }
  file = Handle(fd);
  return FileResult::Done;
}

FileResult LockFile(FileHandle file, uint32_t waitMilliseconds) {
  const uint32_t start = LockWaitClock();
  for (;;) {
    const bool refused = FileStepFails(FileStep::Lock, nullptr);
    // LOCK_NB returns at once when the lock is held, which leaves the waiting to this loop and its
    // clock.
    if (!refused && flock(Descriptor(file), LOCK_EX | LOCK_NB) == 0) return FileResult::Done;
    // errno belongs to flock only when flock was called; after a refused try it would be stale. A
    // held lock or an interrupting signal leads to another try.
    if (!refused && errno != EWOULDBLOCK && errno != EINTR) return FileResult::Failed;
    // Unsigned subtraction survives the clock's wrap: from 0xFFFFFFF0 to 0x10 is 32 milliseconds.
    // The check follows the try, so a wait of 0 still tries once.
    if (LockWaitClock() - start >= waitMilliseconds) return FileResult::Busy;
    PauseLockWait(refused);
  }
}

bool IsSameFile(FileHandle file, const char* path) {
  struct stat open;
  struct stat named;
  // Inode numbers are unique only within one device, so both are compared. Once another file has
  // been renamed over path, the open one no longer matches.
  return fstat(Descriptor(file), &open) == 0 && lstat(path, &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

bool ReadFile(FileHandle file, void* bytes, size_t size, size_t& got) {
  got = 0;
  if (Fails(FileStep::Read, nullptr)) return false;
  // One read may bring less than was asked for, so it goes on until size or the end. For a 10-byte
  // file and size 16, the second read gives 0, and the result is true with got at 10.
  while (got < size) {
    const ssize_t n = read(Descriptor(file), static_cast<char*>(bytes) + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return true;
}

bool GetFileSize(FileHandle file, uint64_t& size) {
  struct stat info;
  if (fstat(Descriptor(file), &info) != 0 || info.st_size < 0) return false;
  size = static_cast<uint64_t>(info.st_size);
  return true;
}

bool CloseFile(FileHandle file) {
  // Linux frees the descriptor even when the close is interrupted, so EINTR
  // is no failure, and closing again could close someone else's.
  return file == FileHandle::None || close(Descriptor(file)) == 0 || errno == EINTR;
}

FileResult CreateHiddenFile(const char* folder, FileHandle& file) {
  file = FileHandle::None;
  if (Fails(FileStep::Create, folder)) return FileResult::Failed;
  if (FileStepFails(FileStep::CreateHidden, folder)) return FileResult::Unsupported;
#ifdef O_TMPFILE
  // O_EXCL must stay out here: with O_TMPFILE it would forbid LinkHiddenFile to name the file
  // later. Closed without a name, the file vanishes.
  const int fd = open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd >= 0) {
    file = Handle(fd);
    return FileResult::Done;
  }
  // A kernel that does not know O_TMPFILE sees a folder opened for writing and says EISDIR.
  if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return FileResult::Unsupported;
  return FileResult::Failed;
#else
  (void)folder;
  return FileResult::Unsupported;
#endif
}

FileResult CreateNewFile(const char* path, FileHandle& file) {
  file = FileHandle::None;
  if (Fails(FileStep::Create, path)) return FileResult::Failed;
  // O_EXCL so that we never write into a file that someone else made.
  const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno == EEXIST ? FileResult::Exists : FileResult::Failed;
  file = Handle(fd);
  return FileResult::Done;
}

bool WriteFile(FileHandle file, const void* bytes, size_t size) {
  if (Fails(FileStep::Write, nullptr)) return false;
  size_t written = 0;
  while (written < size) {
    const ssize_t n =
        write(Descriptor(file), static_cast<const char*>(bytes) + written, size - written);
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes counts as failure, since repeating it might never end. After false, part
    // of the bytes may already be in the file.
    if (n <= 0) return false;
    written += static_cast<size_t>(n);
  }
  return true;
}

bool FlushFile(FileHandle file) {
  if (Fails(FileStep::Flush, nullptr)) return false;
  return fsync(Descriptor(file)) == 0;
}

void CopyFileMode(const char* from, FileHandle file) {
  struct stat old;
  // fchmod ignores the umask, so the mode is taken over exactly: 0100640 & 07777 gives 0640.
  // Without a regular file at from, the mode from creation stays.
  if (stat(from, &old) == 0 && S_ISREG(old.st_mode)) {
    (void)fchmod(Descriptor(file), old.st_mode & 07777);
  }
}

FileResult LinkHiddenFile(FileHandle file, const char* path) {
  if (Fails(FileStep::Link, path)) return FileResult::Failed;
  // Through /proc, which needs no privilege; AT_EMPTY_PATH where /proc is
  // missing, which does.
  char procPath[64];
  std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", Descriptor(file));
  // The /proc entry is itself a symbolic link, so AT_SYMLINK_FOLLOW is needed to link the open
  // file rather than the entry. Unlike a rename, linkat never replaces an existing name.
  int result = linkat(AT_FDCWD, procPath, AT_FDCWD, path, AT_SYMLINK_FOLLOW);
  if (result != 0 && errno == ENOENT) {
    result = linkat(Descriptor(file), "", AT_FDCWD, path, AT_EMPTY_PATH);
  }
  if (result == 0) return FileResult::Done;
  return errno == EEXIST ? FileResult::Exists : FileResult::Failed;
}

FileResult LinkFile(const char* from, const char* to) {
  if (Fails(FileStep::Link, to)) return FileResult::Failed;
  if (link(from, to) == 0) return FileResult::Done;
  return errno == EEXIST ? FileResult::Exists : FileResult::Failed;
}

bool RenameFile(const char* from, const char* to) {
  if (Fails(FileStep::Rename, to)) return false;
  // Both names must lie on one file system; rename does not copy across.
  return rename(from, to) == 0;
}

bool RemoveFile(const char* path) {
  if (Fails(FileStep::Remove, path)) return false;
  // Only the name goes; a descriptor still open on the file keeps its data until closed.
  return unlink(path) == 0;
}

bool FlushFolder(const char* folder) {
  const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // Some file systems cannot sync a folder and say so with EINVAL.
  const bool synced = fsync(fd) == 0 || errno == EINVAL;
  // Closed before the results are joined, so a failed sync does not leak the descriptor.
  const bool closed = close(fd) == 0;
  return synced && closed;
}

bool ListFolder(const char* folder, void (*visit)(const char* name, void* context), void* context) {
  if (Fails(FileStep::ListFolder, folder)) return false;
  DIR* dir = opendir(folder);
  if (dir == nullptr) return false;
  while (const dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    // The name is bare, without the folder, and may be overwritten by the next readdir, so visit
    // must copy what it wants to keep.
    visit(entry->d_name, context);
  }
  closedir(dir);
  return true;
}

long CurrentProcessId() { return static_cast<long>(getpid()); }

}  // namespace platform

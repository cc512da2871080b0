// Files and folders: the current folder, making folders, files opened for
// reading with an exclusive lock, new files written beside the one they
// replace, flushed to disk and given its name. One POSIX implementation
// serves every back end; each back end says which steps fail (the fake, on a
// test's demand).
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

// An open file; None when there is none.
enum class FileHandle : intptr_t { None = -1 };

enum class FileResult {
  Done,
  Missing,      // nothing of that name
  Exists,       // the name is taken
  Busy,         // someone else holds the lock
  NotAFile,     // something other than a regular file
  Unsupported,  // the file system cannot do it
  Failed,
};

// The steps a back end may make fail, one per call below.
enum class FileStep {
  CurrentFolder,
  QueryPath,
  MakeFolder,
  ReadLink,
  Open,
  Lock,
  Read,
  Create,
  CreateHidden,  // failing it plays a file system that cannot make unnamed files
  Write,
  Flush,
  Link,
  Rename,
  Remove,
  ListFolder,
  SetOwner,  // failing it plays a process that may not give a file away
};

// Supplied by the back end: true when the step on path is to fail as if the
// disk had refused it. The real back end never fails a step; the fake fails
// the ones a test asks for.
bool FileStepFails(FileStep step, const char* path);

// Supplied by the back end: the clock a lock's wait is reckoned on, in
// milliseconds that wrap, and the pause between two tries of the lock.
// refused says that the back end refused the try itself (FileStepFails)
// rather than finding the lock taken on the disk. The real back end reads
// the monotonic clock and sleeps a millisecond; the fake reads its own clock
// and moves it on a millisecond, and sleeps only while another process
// really holds the lock, so that a lock it refuses costs no real time.
uint32_t LockWaitClock();
void PauseLockWait(bool refused);

// Supplied by the back end: whether this process runs with the rights of
// the superuser (root), who may write any file and give files to others.
// The real back end asks the system; the fake says what a test sets.
bool ProcessIsSuperuser();

// The current folder, NUL-terminated; false when it does not fit in size
// characters or cannot be told.
bool GetCurrentFolder(char* buffer, size_t size);

enum class PathKind { Missing, Folder, File, Link, Other, Failed };
// What path names; a symbolic link itself, or what it leads to when
// followLinks is set.
PathKind QueryPath(const char* path, bool followLinks);
// Done, or Exists when something has the name already.
FileResult MakeFolder(const char* path);
// The text of a symbolic link, NUL-terminated; false when it is none or
// does not fit.
bool ReadLink(const char* path, char* buffer, size_t size);
// Whether this process may write the file in place. A file without any
// write bit is read-only for every user, root too, although root's writes
// would go through: whoever made it so meant it.
bool CanWriteFile(const char* path);

// Who owns a file or folder.
struct FileOwner {
  uint32_t user = 0;
  uint32_t group = 0;
};
// The owner of the file or folder that path names, following links.
bool GetFileOwner(const char* path, FileOwner& owner);
// Gives the open file that owner and group, or the group alone where the
// process may not give it away (only root may); false when neither could
// be set.
bool SetFileOwner(FileHandle file, const FileOwner& owner);
// The same for a folder this process has just made, by its name; a link put
// in its place meanwhile is changed itself, not what it leads to.
bool SetFolderOwner(const char* path, const FileOwner& owner);

// Opens an existing regular file for reading, following links. A FIFO or
// device in its place gives NotAFile without waiting for a writer.
FileResult OpenFileForReading(const char* path, FileHandle& file);
// Takes the exclusive lock that the program's other opens take, trying for
// up to waitMilliseconds while someone else holds it (Busy after that).
FileResult LockFile(FileHandle file, uint32_t waitMilliseconds);
// Whether path itself (not what a link there leads to) is the open file.
bool IsSameFile(FileHandle file, const char* path);
// Reads up to size bytes on from the file's position; fewer only at its end.
bool ReadFile(FileHandle file, void* bytes, size_t size, size_t& got);
bool GetFileSize(FileHandle file, uint64_t& size);
// Closing also drops the lock.
bool CloseFile(FileHandle file);

// A new file without a name in the folder, for writing; Unsupported where
// the file system cannot make one.
FileResult CreateHiddenFile(const char* folder, FileHandle& file);
// A new file of that name for writing; Exists when the name is taken.
FileResult CreateNewFile(const char* path, FileHandle& file);
bool WriteFile(FileHandle file, const void* bytes, size_t size);
// Puts the file's data on the disk.
bool FlushFile(FileHandle file);
// Gives the file the permissions of the file at from, if there is one.
// After SetFileOwner, which may clear the set-id bits.
void CopyFileMode(const char* from, FileHandle file);
// Gives a hidden file the name; Exists when the name is taken.
FileResult LinkHiddenFile(FileHandle file, const char* path);
// Gives the file at from a second name; Exists when that name is taken.
FileResult LinkFile(const char* from, const char* to);
// Moves from over to in one step: to is the old file or the new one.
bool RenameFile(const char* from, const char* to);
bool RemoveFile(const char* path);
// Puts the folder's names on the disk, so a rename in it lasts.
bool FlushFolder(const char* folder);
// Calls visit with each name in the folder but "." and "..".
bool ListFolder(const char* folder, void (*visit)(const char* name, void* context), void* context);
// The same with a callable that takes the name, so that what it works on
// keeps its type.
template <typename Visit>
bool ListFolder(const char* folder, Visit& visit) {
  return ListFolder(
      folder, [](const char* name, void* context) { (*static_cast<Visit*>(context))(name); },
      &visit);
}
// This process's number, which tells its temporary names from others'.
long CurrentProcessId();

}  // namespace platform

#include "store/file_replace.h"

#include "platform/debug.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using platform::FileHandle;
using platform::FileResult;

namespace {

// Room for a data path plus the temporary suffix.
constexpr size_t kTempPathChars = kFilePathChars + 64;
// Names already taken (a stale temporary of an earlier crash with the same
// process id, or anything else in the way) are skipped this many times.
constexpr int kTempNameAttempts = 100;
// A file replaced or created by someone else between our open and our lock
// or our link is looked at again, this many times at most.
constexpr int kRaceAttempts = 8;
// As many links as the system follows in one path.
constexpr int kMaxLinks = 40;
constexpr const char* kTempInfix = ".tmp-";

// The folder part of path: "." for a bare name, "/" for the root.
bool FolderOf(const char* path, char (&folder)[kFilePathChars]) {
  const char* slash = strrchr(path, '/');
  if (slash == nullptr) {
    folder[0] = '.';
    folder[1] = '\0';
    return true;
  }
  size_t length = static_cast<size_t>(slash - path);
  if (length == 0) {
    length = 1;
  }
  if (length >= sizeof folder) {
    return false;
  }
  memcpy(folder, path, length);
  folder[length] = '\0';
  return true;
}

bool FormatTempPath(char (&tempPath)[kTempPathChars], const char* path, int attempt) {
  const int length = snprintf(tempPath, sizeof tempPath, "%s%s%ld-%d", path, kTempInfix,
                              platform::CurrentProcessId(), attempt);
  return length >= 0 && static_cast<size_t>(length) < sizeof tempPath;
}

void CloseQuietly(FileHandle& file) {
  (void)platform::CloseFile(file);
  file = FileHandle::None;
}

// A new file beside path for the new bytes, locked so that the clean-up of
// stale temporaries can tell it from one whose writer has gone. Hidden (no
// name) where the file system can; otherwise named, with the name in
// tempPath.
bool CreateBeside(const char* path, bool allowHidden, FileHandle& file, bool& hidden,
                  char (&tempPath)[kTempPathChars]) {
  char folder[kFilePathChars];
  if (!FolderOf(path, folder)) {
    return false;
  }
  hidden = false;
  tempPath[0] = '\0';
  FileResult created =
      allowHidden ? platform::CreateHiddenFile(folder, file) : FileResult::Unsupported;
  if (created == FileResult::Done) {
    hidden = true;
    if (platform::LockFile(file, 0) != FileResult::Done) {
      CloseQuietly(file);
      return false;
    }
    return true;
  }
  if (created != FileResult::Unsupported) {
    return false;
  }
  for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    if (!FormatTempPath(tempPath, path, attempt)) {
      return false;
    }
    created = platform::CreateNewFile(tempPath, file);
    if (created == FileResult::Exists) {
      continue;
    }
    if (created != FileResult::Done) {
      return false;
    }
    // A start-up's sweep may take a named temporary in the moment between
    // its making and its lock, and remove it; the name must still be ours
    // once locked, or another one is made. So the lock alone tells the sweep
    // whether a temporary's writer lives.
    const FileResult locked = platform::LockFile(file, 0);
    if (locked == FileResult::Done && platform::IsSameFile(file, tempPath)) {
      return true;
    }
    CloseQuietly(file);
    if (locked != FileResult::Done) {
      (void)platform::RemoveFile(tempPath);
      return false;
    }
  }
  return false;
}

// Gives a hidden file a temporary name beside path, for the rename over it.
bool NameHiddenFile(FileHandle file, const char* path, char (&tempPath)[kTempPathChars]) {
  for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    if (!FormatTempPath(tempPath, path, attempt)) {
      return false;
    }
    const FileResult linked = platform::LinkHiddenFile(file, tempPath);
    if (linked != FileResult::Exists) {
      return linked == FileResult::Done;
    }
  }
  return false;
}

enum class Placed {
  Done,
  Raced,       // someone created the file meanwhile
  LinkFailed,  // a hidden file could not be given a name
  Failed,
};

// Writes the bytes into a new file beside path and puts it in path's place:
// over the old file when replacing, else only where there is still none.
Placed PlaceNewFile(const char* path, bool replacing, bool allowHidden, const unsigned char* bytes,
                    size_t size) {
  FileHandle file = FileHandle::None;
  bool hidden = false;
  char tempPath[kTempPathChars];
  if (!CreateBeside(path, allowHidden, file, hidden, tempPath)) {
    return Placed::Failed;
  }
  // A replaced file keeps its owner, group and permissions, as far as this
  // process may set them. A file root makes goes to the folder's owner, so
  // that a run as root in a player's folder leaves files the player's own
  // runs may write.
  platform::FileOwner owner;
  char folder[kFilePathChars];
  if (replacing) {
    if (platform::GetFileOwner(path, owner)) {
      (void)platform::SetFileOwner(file, owner);
    }
    platform::CopyFileMode(path, file);
  } else if (platform::ProcessIsSuperuser() && FolderOf(path, folder) &&
             platform::GetFileOwner(folder, owner)) {
    (void)platform::SetFileOwner(file, owner);
  }

  Placed placed = Placed::Done;
  if (!platform::WriteFile(file, bytes, size) || !platform::FlushFile(file)) {
    placed = Placed::Failed;
  } else if (hidden && !replacing) {
    const FileResult linked = platform::LinkHiddenFile(file, path);
    placed = linked == FileResult::Done     ? Placed::Done
             : linked == FileResult::Exists ? Placed::Raced
                                            : Placed::LinkFailed;
  } else if (hidden && !NameHiddenFile(file, path, tempPath)) {
    tempPath[0] = '\0';
    placed = Placed::LinkFailed;
  } else if (replacing) {
    if (!platform::RenameFile(tempPath, path)) {
      placed = Placed::Failed;
    } else {
      tempPath[0] = '\0';
    }
  } else {
    const FileResult linked = platform::LinkFile(tempPath, path);
    placed = linked == FileResult::Done     ? Placed::Done
             : linked == FileResult::Exists ? Placed::Raced
                                            : Placed::Failed;
  }
  // The temporary's lock goes last, once its name is gone.
  if (tempPath[0] != '\0' && !platform::RemoveFile(tempPath) && placed == Placed::Done) {
    placed = Placed::Failed;
  }
  if (!platform::CloseFile(file) && placed == Placed::Done) {
    placed = Placed::Failed;
  }
  return placed;
}

// Whatever the file holds, these bytes.
class GivenBytes final : public RewriteContents {
 public:
  GivenBytes(const unsigned char* bytes, size_t size) : bytes_(bytes), size_(size) {}
  Rewrite Build(FileHandle /*old*/, const unsigned char*& bytes, size_t& size) override {
    bytes = bytes_;
    size = size_;
    return Rewrite::Write;
  }

 private:
  const unsigned char* bytes_;
  size_t size_;
};

// The files of one folder whose temporaries one listing of it sweeps.
struct TempSweep {
  const char* folder;
  const char* baseNames[kMaxSweptFiles];
  size_t count;
};

// Whether name is "<base>.tmp-*" for one of the sweep's files.
bool IsTemporaryOfSweep(const TempSweep& sweep, const char* name) {
  const size_t infixLength = strlen(kTempInfix);
  for (size_t i = 0; i < sweep.count; ++i) {
    const size_t baseLength = strlen(sweep.baseNames[i]);
    if (strncmp(name, sweep.baseNames[i], baseLength) == 0 &&
        strncmp(name + baseLength, kTempInfix, infixLength) == 0) {
      return true;
    }
  }
  return false;
}

void RemoveIfStale(const TempSweep& sweep, const char* name) {
  if (!IsTemporaryOfSweep(sweep, name)) {
    return;
  }
  char path[kTempPathChars];
  const int length = snprintf(path, sizeof path, "%s/%s", sweep.folder, name);
  if (length < 0 || static_cast<size_t>(length) >= sizeof path ||
      platform::QueryPath(path, false) != platform::PathKind::File) {
    return;
  }
  FileHandle file = FileHandle::None;
  if (platform::OpenFileForReading(path, file) != FileResult::Done) {
    return;
  }
  // Our lock means its writer is gone, whatever process now has the number
  // in its name: a writer locks its temporary before writing and checks that
  // the name is still its own. The name must still be the file we locked,
  // since a writer that just finished renamed it away.
  if (platform::LockFile(file, 0) == FileResult::Done && platform::IsSameFile(file, path)) {
    (void)platform::RemoveFile(path);
  }
  CloseQuietly(file);
}

// OpenLockedFile on a path whose links are already followed.
LockedOpen OpenLockedTarget(const char* target, FileHandle& file) {
  file = FileHandle::None;
  for (int attempt = 0; attempt < kRaceAttempts; ++attempt) {
    const FileResult opened = platform::OpenFileForReading(target, file);
    if (opened == FileResult::Missing) {
      return LockedOpen::Missing;
    }
    if (opened != FileResult::Done) {
      return LockedOpen::Failed;
    }
    const FileResult locked = platform::LockFile(file, kFileLockWaitMilliseconds);
    if (locked == FileResult::Done && platform::IsSameFile(file, target)) {
      return LockedOpen::Opened;
    }
    CloseQuietly(file);
    if (locked == FileResult::Busy) {
      // The box the caller may show says nothing of why; whoever started
      // the program learns which file and which lock.
      char line[kFilePathChars + 160];
      snprintf(line, sizeof line,
               "%s: another program has held the file's lock (flock) for longer than the %u ms "
               "wait; the file is left as it is",
               target, static_cast<unsigned>(kFileLockWaitMilliseconds));
      platform::OutputErrorLine(line);
      return LockedOpen::Locked;
    }
    if (locked != FileResult::Done) {
      return LockedOpen::Failed;
    }
    // Replaced while we waited: the new file is the one to lock.
  }
  return LockedOpen::Failed;
}

}  // namespace

bool FollowLinks(const char* path, char (&target)[kFilePathChars]) {
  if (path == nullptr || strlen(path) >= sizeof target) {
    return false;
  }
  snprintf(target, sizeof target, "%s", path);
  for (int links = 0; links <= kMaxLinks; ++links) {
    const platform::PathKind kind = platform::QueryPath(target, false);
    if (kind == platform::PathKind::Failed) {
      return false;
    }
    if (kind != platform::PathKind::Link) {
      return true;
    }
    char text[kFilePathChars];
    if (!platform::ReadLink(target, text, sizeof text)) {
      return false;
    }
    if (text[0] == '/') {
      snprintf(target, sizeof target, "%s", text);
      continue;
    }
    char folder[kFilePathChars];
    if (!FolderOf(target, folder)) {
      return false;
    }
    const int length = snprintf(target, sizeof target, "%s/%s", folder, text);
    if (length < 0 || static_cast<size_t>(length) >= sizeof target) {
      return false;
    }
  }
  return false;
}

LockedOpen OpenLockedFile(const char* path, FileHandle& file) {
  file = FileHandle::None;
  char target[kFilePathChars];
  if (!FollowLinks(path, target)) {
    return LockedOpen::Failed;
  }
  return OpenLockedTarget(target, file);
}

bool RewriteFile(const char* path, RewriteContents& contents) {
  char target[kFilePathChars];
  char folder[kFilePathChars];
  if (!FollowLinks(path, target) || !FolderOf(target, folder)) {
    return false;
  }
  bool allowHidden = true;
  for (int attempt = 0; attempt < kRaceAttempts; ++attempt) {
    FileHandle old = FileHandle::None;
    const LockedOpen opened = OpenLockedTarget(target, old);
    if (opened != LockedOpen::Opened && opened != LockedOpen::Missing) {
      return false;
    }
    // Writing in place would fail on a file we may not write, so a
    // replacement does too.
    if (opened == LockedOpen::Opened && !platform::CanWriteFile(target)) {
      CloseQuietly(old);
      return false;
    }
    const unsigned char* bytes = nullptr;
    size_t size = 0;
    const Rewrite step = contents.Build(old, bytes, size);
    Placed placed = Placed::Failed;
    if (step == Rewrite::Write) {
      placed = PlaceNewFile(target, opened == LockedOpen::Opened, allowHidden, bytes, size);
    }
    // The old file's lock is held until the new file has its name.
    const bool closed = platform::CloseFile(old);
    if (step == Rewrite::Keep) {
      return closed;
    }
    if (step == Rewrite::Fail) {
      return false;
    }
    if (placed == Placed::Done) {
      return closed && platform::FlushFolder(folder);
    }
    if (placed == Placed::LinkFailed && allowHidden) {
      // No way to name a hidden file here: write a named one instead.
      allowHidden = false;
      continue;
    }
    if (placed != Placed::Raced) {
      return false;
    }
  }
  return false;
}

bool ReplaceFileContents(const char* path, const unsigned char* bytes, size_t size) {
  if (path == nullptr || path[0] == '\0') {
    return false;
  }
  GivenBytes given(bytes, size);
  return RewriteFile(path, given);
}

bool RemoveStaleTemporaries(const char* const* paths, size_t count) {
  if (count > kMaxSweptFiles) {
    return false;
  }
  // Each file as its links lead to it; a file whose links cannot be followed
  // has no temporaries to look for.
  char targets[kMaxSweptFiles][kFilePathChars];
  char folders[kMaxSweptFiles][kFilePathChars];
  bool pending[kMaxSweptFiles] = {};
  for (size_t i = 0; i < count; ++i) {
    pending[i] = paths[i] != nullptr && FollowLinks(paths[i], targets[i]) &&
                 FolderOf(targets[i], folders[i]);
  }
  // One listing for each folder, with the names of all its files.
  for (size_t i = 0; i < count; ++i) {
    if (!pending[i]) {
      continue;
    }
    TempSweep sweep{folders[i], {}, 0};
    for (size_t j = i; j < count; ++j) {
      if (pending[j] && strcmp(folders[j], folders[i]) == 0) {
        const char* slash = strrchr(targets[j], '/');
        sweep.baseNames[sweep.count++] = slash != nullptr ? slash + 1 : targets[j];
        pending[j] = false;
      }
    }
    auto removeIfStale = [&sweep](const char* name) { RemoveIfStale(sweep, name); };
    (void)platform::ListFolder(sweep.folder, removeIfStale);
  }
  return true;
}

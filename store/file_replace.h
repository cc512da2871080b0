// Reading and replacing a data file under its lock, so that two copies of
// the program in one folder take turns and neither writes over what the
// other has just stored, and so that a crash, a full disk or a failed write
// never leaves a half-written file or a stray temporary behind.
#pragma once

#include "platform/files.h"

#include <cstddef>
#include <cstdint>

// How long a read or a rewrite waits for another copy's lock. A write holds
// it for the few milliseconds of one flush.
inline constexpr uint32_t kFileLockWaitMilliseconds = 1000;
// Room for a data file's path with the links to it followed.
inline constexpr size_t kFilePathChars = 1024;

// Follows symbolic links from path to the file they name (which need not
// exist) into target; a relative link is taken from its own folder. Fails
// after 40 links, as the system would, or when the path gets too long.
bool FollowLinks(const char* path, char (&target)[kFilePathChars]);

enum class LockedOpen {
  Opened,
  Missing,  // no file of that name (or a link to nothing)
  Locked,   // another open kept its lock for longer than the wait
  Failed,   // not a regular file, or it cannot be read
};

// Opens the file that path names and takes its exclusive lock, waiting for
// another holder. Once locked, the name is checked to still be this file:
// a writer replaces the file while holding the old one's lock, and a reader
// that waited on the old one must open the new one.
LockedOpen OpenLockedFile(const char* path, platform::FileHandle& file);

enum class Rewrite {
  Write,  // replace the file with the bytes given
  Keep,   // the file holds what it should; leave it as it is
  Fail,   // stop; the rewrite fails and the file stays as it is
};

// Builds the new contents from the locked file as it is now (None when there
// is no file) into bytes and size, which must stay valid until the rewrite
// returns. Build may be called more than once if another copy creates the
// file meanwhile.
class RewriteContents {
 public:
  virtual Rewrite Build(platform::FileHandle old, const unsigned char*& bytes, size_t& size) = 0;

 protected:
  ~RewriteContents() = default;
};

// Rewrites the file that path names, following links so that a link stays a
// link: takes the file's lock, hands it to build, and puts the new bytes
// into a file beside it that has no name until it is whole and on the disk.
// An existing file is replaced while locked; a missing one is created only
// if nobody made it meanwhile (else build runs again on theirs). A file this
// process may not write fails, as writing it in place would. On any failure
// the old file stays as it was and nothing of ours is left beside it.
bool RewriteFile(const char* path, RewriteContents& contents);

// Replaces the file's whole contents with the bytes, whatever it holds.
bool ReplaceFileContents(const char* path, const unsigned char* bytes, size_t size);

// Removes the temporaries ("<name>.tmp-*" beside the file that path names)
// that a rewrite cut short by a crash left behind. Its lock alone tells
// whether its writer still runs: a writer holds it from before its first
// byte until the name is gone, whichever process now has the number in the
// name. Called at start-up, before this process writes anything.
void RemoveStaleTemporaries(const char* path);

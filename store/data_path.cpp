#include "store/data_path.h"

#include "platform/files.h"
#include "platform/program_info.h"

#include <cstdio>
#include <cstring>

namespace {

// A folder root makes below a player's folder goes to that folder's owner,
// so that the player's own runs may make files in it.
void GiveToParentsOwner(char* path, size_t length) {
  if (!platform::ProcessIsSuperuser()) {
    return;
  }
  size_t slash = length;
  while (slash > 0 && path[slash - 1] != '/') {
    --slash;
  }
  // The folder's parent: what comes before its last slash, "/" for the root.
  const size_t parentLength = slash > 1 ? slash - 1 : slash;
  if (parentLength == 0) {
    return;
  }
  const char saved = path[parentLength];
  path[parentLength] = '\0';
  platform::FileOwner owner;
  const bool known = platform::GetFileOwner(path, owner);
  path[parentLength] = saved;
  if (known) {
    (void)platform::SetFolderOwner(path, owner);
  }
}

// Makes the folder named by the first length characters of path exist.
// The caller's buffer is cut there for the call and mended afterwards.
bool MakeFolderExist(char* path, size_t length) {
  const char saved = path[length];
  path[length] = '\0';
  bool ok = false;
  const platform::PathKind kind = platform::QueryPath(path, true);
  if (kind == platform::PathKind::Folder) {
    ok = true;
  } else if (kind == platform::PathKind::Missing) {
    // Another process may create the same folder between our look and
    // ours; that is fine as long as it ends up a folder.
    const platform::FileResult made = platform::MakeFolder(path);
    if (made == platform::FileResult::Done) {
      GiveToParentsOwner(path, length);
    }
    ok = made == platform::FileResult::Done ||
         (made == platform::FileResult::Exists &&
          platform::QueryPath(path, true) == platform::PathKind::Folder);
  }
  path[length] = saved;
  return ok;
}

}  // namespace

bool ResolveDataPath(const char* relativePath, char (&fullPath)[kMaxPathChars]) {
  fullPath[0] = '\0';
  if (relativePath == nullptr) {
    return false;
  }

  char currentDirectory[kMaxPathChars];
  if (!platform::GetCurrentFolder(currentDirectory, sizeof currentDirectory)) {
    return false;
  }

  const size_t directoryLength = strlen(currentDirectory);
  const size_t relativeLength = strlen(relativePath);
  // The joined path and its terminating NUL must fit in kMaxPathChars.
  if (directoryLength + 1 + relativeLength >= static_cast<size_t>(kMaxPathChars)) {
    return false;
  }

  char joined[kMaxPathChars];
  memcpy(joined, currentDirectory, directoryLength);
  joined[directoryLength] = '/';
  for (size_t i = 0; i < relativeLength; ++i) {
    joined[directoryLength + 1 + i] = relativePath[i] == '\\' ? '/' : relativePath[i];
  }
  const size_t joinedLength = directoryLength + 1 + relativeLength;
  joined[joinedLength] = '\0';

  // Every prefix that ends just before a "/" names a folder. The root
  // itself (the prefix of length 0) needs no check.
  for (size_t i = 1; i < joinedLength; ++i) {
    if (joined[i] == '/' && joined[i - 1] != '/' && !MakeFolderExist(joined, i)) {
      return false;
    }
  }

  memcpy(fullPath, joined, joinedLength + 1);
  return true;
}

void FormatDataFileName(const char* pattern, char (&relativePath)[kMaxPathChars]) {
  std::snprintf(relativePath, sizeof relativePath, pattern, kProgramShortName);
}

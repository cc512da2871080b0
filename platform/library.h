// Shared libraries loaded at run time: load, look up an entry point, release.
#pragma once

namespace platform {

struct LibraryObject;
using LibraryHandle = LibraryObject*;

// Null when the file is missing or cannot be loaded.
LibraryHandle LoadSharedLibrary(const char* path);
// Null when the library has no entry point of that name.
void* FindLibraryEntry(LibraryHandle library, const char* name);
void ReleaseSharedLibrary(LibraryHandle library);

}  // namespace platform

// Shared libraries loaded at run time: load, look up an entry point, release.
#pragma once
#include <cstddef>

namespace platform {

struct LibraryObject;
using LibraryHandle = LibraryObject*;

// Null when the file is missing, is not a whole shared object for this
// machine (see below), or cannot be loaded. A path with a folder in it is
// checked before the loader maps it; a bare name (libasound.so.2) is left to
// the loader's search of the system's libraries.
LibraryHandle LoadSharedLibrary(const char* path);
// Null when the library has no entry point of that name.
void* FindLibraryEntry(LibraryHandle library, const char* name);
void ReleaseSharedLibrary(LibraryHandle library);

// Whether the bytes, a whole file, are an ELF shared object of this
// machine's class, byte order and machine whose program headers and every
// segment they give file bytes for lie inside the file. The system loader
// maps a segment past a cut-off file's end and the program dies of SIGBUS
// at its first touch, so a file that fails this is never handed to it.
bool IsWholeSharedObject(const unsigned char* bytes, size_t size);

}  // namespace platform

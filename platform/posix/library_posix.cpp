// Shared libraries through the dynamic loader; the same on every back end.
#include <dlfcn.h>

#include "platform/library.h"

namespace platform {

LibraryHandle LoadSharedLibrary(const char* path) {
  // RTLD_LOCAL keeps a plug-in's symbols from resolving the program's own.
  return static_cast<LibraryHandle>(dlopen(path, RTLD_NOW | RTLD_LOCAL));
}

void* FindLibraryEntry(LibraryHandle library, const char* name) {
  if (library == nullptr) return nullptr;
  return dlsym(library, name);
}

void ReleaseSharedLibrary(LibraryHandle library) {
  if (library != nullptr) dlclose(library);
}

}  // namespace platform

// Shared libraries through the dynamic loader; the same on every back end.
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "platform/library.h"

namespace platform {

namespace {

#if UINTPTR_MAX == UINT64_MAX
using ElfHeader = Elf64_Ehdr;
using ProgramHeader = Elf64_Phdr;
constexpr unsigned char kElfClass = ELFCLASS64;
#else
using ElfHeader = Elf32_Ehdr;
using ProgramHeader = Elf32_Phdr;
constexpr unsigned char kElfClass = ELFCLASS32;
#endif

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char kElfByteOrder = ELFDATA2LSB;
#else
constexpr unsigned char kElfByteOrder = ELFDATA2MSB;
#endif

#if defined(__x86_64__)
constexpr uint16_t kElfMachine = EM_X86_64;
#elif defined(__i386__)
constexpr uint16_t kElfMachine = EM_386;
#elif defined(__aarch64__)
constexpr uint16_t kElfMachine = EM_AARCH64;
#elif defined(__arm__)
constexpr uint16_t kElfMachine = EM_ARM;
#elif defined(__riscv)
constexpr uint16_t kElfMachine = EM_RISCV;
#elif defined(__powerpc64__)
constexpr uint16_t kElfMachine = EM_PPC64;
#elif defined(__powerpc__)
constexpr uint16_t kElfMachine = EM_PPC;
#elif defined(__s390x__)
constexpr uint16_t kElfMachine = EM_S390;
#elif defined(__mips__)
constexpr uint16_t kElfMachine = EM_MIPS;
#elif defined(__loongarch__)
constexpr uint16_t kElfMachine = 258;  // EM_LOONGARCH, missing from older headers
#else
#error "Name this machine's ELF machine number here."
#endif

// Whether offset and count bytes after it lie inside a file of size bytes,
// without the sum overflowing.
bool InsideFile(uint64_t offset, uint64_t count, size_t size) {
  return offset <= size && count <= size - offset;
}

}  // namespace

bool IsWholeSharedObject(const unsigned char* bytes, size_t size) {
  if (bytes == nullptr || size < sizeof(ElfHeader)) return false;
  ElfHeader header;
  std::memcpy(&header, bytes, sizeof header);
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != kElfClass ||
      header.e_ident[EI_DATA] != kElfByteOrder || header.e_ident[EI_VERSION] != EV_CURRENT ||
      header.e_type != ET_DYN || header.e_machine != kElfMachine ||
      header.e_version != EV_CURRENT || header.e_phentsize != sizeof(ProgramHeader) ||
      header.e_phnum == 0 || header.e_phnum == PN_XNUM) {
    return false;
  }
  const uint64_t tableBytes = uint64_t{header.e_phnum} * sizeof(ProgramHeader);
  if (!InsideFile(header.e_phoff, tableBytes, size)) return false;
  for (uint16_t i = 0; i < header.e_phnum; ++i) {
    ProgramHeader segment;
    std::memcpy(&segment, bytes + header.e_phoff + uint64_t{i} * sizeof segment, sizeof segment);
    if (segment.p_filesz != 0 && !InsideFile(segment.p_offset, segment.p_filesz, size)) {
      return false;
    }
  }
  return true;
}

namespace {

// Reads the file through a read-only mapping of its current size, so that
// the check touches no byte beyond its end.
bool FileIsWholeSharedObject(const char* path) {
  // O_NONBLOCK keeps a FIFO in the plug-in's place from hanging the start.
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat info;
  bool whole = false;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    const size_t size = static_cast<size_t>(info.st_size);
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped != MAP_FAILED) {
      whole = IsWholeSharedObject(static_cast<const unsigned char*>(mapped), size);
      munmap(mapped, size);
    }
  }
  close(fd);
  return whole;
}

}  // namespace

LibraryHandle LoadSharedLibrary(const char* path) {
  if (path == nullptr) return nullptr;
  // A name without a folder is one of the system's own libraries, found by the
  // loader's search among what the system installed; a file named by its
  // path is mapped as it lies, so it is checked first.
  if (std::strchr(path, '/') != nullptr && !FileIsWholeSharedObject(path)) return nullptr;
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

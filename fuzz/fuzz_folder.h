// Shared by the store fuzz targets: a private working folder for the data
// files and plain whole-file reads and writes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_check.h"

// Makes a fresh folder (in /dev/shm when there is one, so that the store's
// flushes cost nothing) the current directory, and removes it at exit.
void EnterFuzzFolder();

// Writes the bytes as the whole file at path, creating or emptying it.
// Aborts when it cannot, since the target would then test nothing.
void WriteFuzzFile(const char* path, const uint8_t* bytes, size_t size);

// Reads up to capacity bytes of the file; the byte count, or -1 when it
// cannot be opened.
long ReadFuzzFile(const char* path, uint8_t* bytes, size_t capacity);

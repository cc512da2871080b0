// Replacing a data file's whole contents so that a crash, a full disk or a
// failed write never leaves a half-written file behind.
#pragma once

#include <cstddef>

// Writes the bytes to a new temporary file in the same folder as path,
// flushes it to disk, renames it over path and flushes the folder. On any
// failure the temporary file is removed and the old file at path, if there
// was one, stays as it was. The new file keeps the old file's permissions,
// or gets the usual ones for a new file.
bool ReplaceFileContents(const char* path, const unsigned char* bytes, size_t size);

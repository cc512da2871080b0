// DebugPrint: printf-style diagnostic lines of at most 255 characters.
#pragma once

void DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

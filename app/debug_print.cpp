#include "app/debug_print.h"

#include <cstdarg>
#include <cstdio>

#include "platform/debug.h"

void DebugPrint(const char* format, ...) {
  // 256 bytes: longer output is cut at 255 characters.
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  platform::OutputDebugText(line);
}

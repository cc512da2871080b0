// The diagnostic output: lines for the developer, never shown to the player.
#pragma once

namespace platform {

// Writes the text as it is (it carries its own line break) to standard error.
void OutputDebugText(const char* text);

}  // namespace platform

// The diagnostic output: lines for the developer, never shown to the player.
#pragma once

namespace platform {

// Hands the text (which carries its own line break) to the diagnostic
// output: Qt's logging, category "flipwell", at debug level and off unless
// turned on; the fake back end records it.
void OutputDebugText(const char* text);

}  // namespace platform

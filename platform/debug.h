// The diagnostic output: lines for the developer, never shown to the player.
#pragma once

namespace platform {

// Hands the text (which carries its own line break) to the diagnostic
// output: Qt's logging, category "flipwell", at debug level and off unless
// turned on; the fake back end records it.
void OutputDebugText(const char* text);

// One line for whoever started the program (the text carries no line
// break): standard error on the real back end, always; the fake records it.
// For what the player must learn beside a box, such as which file could
// not be written.
void OutputErrorLine(const char* text);

}  // namespace platform

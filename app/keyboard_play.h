// Keyboard play: the keys that move the focus over the cards and buttons,
// and the two that act on it as a left click at its centre would.
#pragma once
#include <cstdint>

// A key-down message other than Escape. The arrows, Tab and Shift+Tab move
// the focus; Enter and Space take a left press at the centre of the focused
// item, in client pixels, as the pump takes one from the mouse, so it acts
// in the next frame through the click's own path. Their auto-repeat does
// nothing: a held key is one press, as a held button is. True for these
// keys, false for any other (which is left to default processing).
bool OnPlayKey(uintptr_t virtualKey, intptr_t lParam);

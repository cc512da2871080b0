// LoadStartUpData: everything loaded or restored between creating the
// platform objects and showing the window.
#pragma once

struct GameFlow;

bool LoadStartUpData(GameFlow& flow);

// Hands the back end the pictures that LoadStartUpData will make textures
// of, so that it may decode them while the window and devices are made. It
// changes nothing of what LoadStartUpData does or reports.
void DecodeStartUpTexturesAhead();

// Hands the back end the sizes of the sounds LoadStartUpData will fill, so
// that it may make their memory ready while the window and devices are
// made. It too changes nothing of what LoadStartUpData does or reports.
void PrepareStartUpSoundsAhead();

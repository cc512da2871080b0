// LoadStartUpData: everything loaded or restored between creating the
// platform objects and showing the window.
#pragma once

struct GameFlow;

bool LoadStartUpData(GameFlow& flow);

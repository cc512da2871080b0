// LoadStartUpData: everything loaded or restored between creating the
// platform objects and showing the window.
#pragma once

struct GameFlow;

inline constexpr const char* kShortName = "flipwell";

bool LoadStartUpData(GameFlow& flow);

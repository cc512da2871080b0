// The numbered slots that start-up loads the pictures and sounds into, and
// that the game draws and plays them by.
#pragma once
#include <cstdint>

// Texture slots.
inline constexpr int32_t kCardSheetTexture = 0;    // faces and the back
inline constexpr int32_t kDigitTexture = 1;        // digits 0 to 9 and the dash
inline constexpr int32_t kButtonSheetTexture = 2;  // start, quit and finish buttons
inline constexpr int32_t kRankingTexture = 3;      // the ranking's row label and heading
inline constexpr int32_t kTurnLabelTexture = 4;    // the turn counter's label

// Sound slots.
inline constexpr int32_t kCardSound = 0;    // a card laid or turned over
inline constexpr int32_t kPairSound = 1;    // a pair taken
inline constexpr int32_t kResultSound = 2;  // the result shown
inline constexpr int32_t kMusicSound = 3;   // the music, looping

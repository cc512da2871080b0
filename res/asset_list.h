// Every picture and sound built into the executable, one row each: the name
// the code knows it by, its resource number, which is also its file's name
// in the folder of its type (bitmaps/400.bmp, waves/300.wav, icons/500.png),
// and the slot start-up loads it into.
//
// This list is read twice. res/CMakeLists.txt embeds the file of each row,
// so a new row is all a new asset needs. game/asset_slots.h makes of the
// rows the slots' names and start-up's loading list; it defines the row
// macros before it includes this file, which is why there is no include
// guard.
//
//   FLIPWELL_BITMAP(slot name, resource number, texture slot)
//   FLIPWELL_WAVE(slot name, resource number, sound slot, music: loops, one buffer)
//   FLIPWELL_ICON(name, resource number)
//
// Each row stays on one line, as the build reads it line by line.

// clang-format off
FLIPWELL_BITMAP(kCardSheetTexture,   400, 0)  // faces and the back
FLIPWELL_BITMAP(kDigitTexture,       401, 1)  // digits 0 to 9 and the dash
FLIPWELL_BITMAP(kButtonSheetTexture, 402, 2)  // start, quit and finish buttons
FLIPWELL_BITMAP(kRankingTexture,     403, 3)  // the ranking's row label and heading
FLIPWELL_BITMAP(kTurnLabelTexture,   404, 4)  // the turn counter's label

FLIPWELL_WAVE(kCardSound,   300, 0, false)  // a card laid or turned over
FLIPWELL_WAVE(kPairSound,   301, 1, false)  // a pair taken
FLIPWELL_WAVE(kResultSound, 303, 2, false)  // the result shown
FLIPWELL_WAVE(kMusicSound,  304, 3, true)   // the music, looping

FLIPWELL_ICON(kProgramIcon, 500)  // the window's icon
// clang-format on

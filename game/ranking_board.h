// RankingBoard: the five best games (lowest turn counts) shown on the title
// screen, the blink of the newest entry, and saving them to the record file.
#pragma once
#include <cstdint>

#include "game/asset_slots.h"

inline constexpr int32_t kRankingSize = 5;
inline constexpr int32_t kBlinkPeriod = 16;
// Where the board lies: the heading, then one row per place, each with its
// label, the place's digit and the entry (units digit's cell at kEntryUnitsX)
// or three dashes from kFirstDashX.
inline constexpr int32_t kHeadingX = 64;
inline constexpr int32_t kHeadingY = 16;
inline constexpr int32_t kFirstRowTop = 64;
inline constexpr int32_t kRowStep = 48;
inline constexpr int32_t kRowLabelX = 32;
inline constexpr int32_t kPlaceDigitX = 96;
inline constexpr int32_t kEntryUnitsX = 200;
inline constexpr int32_t kFirstDashX = 136;
// The ranking sheet: the row label's cell at the top, the heading's below it.
inline constexpr int32_t kRankingCellWidth = 512;
inline constexpr int32_t kRankingCellHeight = 32;
inline constexpr int32_t kHeadingCellY = 32;

struct RankingBoard {
  int32_t entries[kRankingSize] = {};  // ascending turn counts; 0 marks an empty place
  int32_t used = 0;                    // places in use, 0 to 5
  bool visible = false;                // drawn on the title screen only
  int32_t newest = -1;                 // entry made by the last finished game, -1 for none
  int32_t blinkCounter = 0;            // blink phase of the newest entry, 0 to 15
};

// Created empty on the first call.
RankingBoard& GetRankingBoard();

// Advances the blink and draws the heading and five rows when visible.
bool DrawRankingBoard();
// How many coming frames draw the board as the last one did: up to the
// blink's next turn, or kQuietForever (game_flow.h) while nothing on it blinks.
int32_t UnchangedBoardFrames();
// Moves the blink on as that many frames of DrawRankingBoard would.
void SkipBoardFrames(int32_t frames);
// Places in use of a ranking: one past its last non-zero entry.
int32_t CountUsedPlaces(const int32_t (&entries)[kRankingSize]);
// The ranking rule: ranking with a finished game's turn count entered behind
// any equal ones, into merged (which may be ranking itself); the place it
// took, or -1 when it does not make the list.
int32_t MergeResult(const int32_t (&ranking)[kRankingSize], int32_t turns,
                    int32_t (&merged)[kRankingSize]);
// Saves a finished game's result. When it makes this run's board, it is
// entered into the ranking that data\flipwell.sav holds now (which another
// copy of the program may have added to), and that is written; a missing or
// damaged file is written with the board and the result. The board then
// shows what the file holds, its newest entry the result's place. False when
// writing fails; the board then shows its own ranking with the result.
bool SaveResult(int32_t turns);

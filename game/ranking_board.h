// RankingBoard: the five best games (lowest turn counts) shown on the title
// screen, the blink of the newest entry, and saving them to the record file.
#pragma once
#include <cstdint>

inline constexpr int32_t kRankingSize = 5;
inline constexpr int32_t kRankingTexture = 3;
inline constexpr int32_t kBlinkPeriod = 16;
// Relative name of the record file, formatted with the program's short name.
inline constexpr const char* kRecordPathFormat = "data\\%s.sav";
inline constexpr const char* kProgramShortName = "flipwell";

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
// Enters a finished game's turn count behind any equal ones; false when it
// does not make the list.
bool InsertResult(int32_t turns);
// Writes the five entries to data\flipwell.sav; false when writing fails.
bool SaveRecords();

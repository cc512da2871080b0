#include "game/ranking_board.h"

#include <cstdio>

#include "game/turn_counter.h"
#include "gfx/sprite_queue.h"
#include "platform/program_info.h"
#include "store/record_file.h"

static_assert(kRankingSize == kRecordEntryCount, "the record file holds the board's entries");

RankingBoard& GetRankingBoard() {
  static RankingBoard* board = new RankingBoard();
  return *board;
}

bool DrawRankingBoard() {
  RankingBoard& board = GetRankingBoard();
  // The blink only runs while the board is seen.
  if (!board.visible) return true;
  if (board.newest != -1) {
    ++board.blinkCounter;
    if (board.blinkCounter >= kBlinkPeriod) board.blinkCounter = 0;
  }

  DrawShadowedSprite(0, kRankingTexture, static_cast<float>(kHeadingX),
                     static_cast<float>(kHeadingY), kLabelColour, 1.0f, 1.0f, 0.0f, 0, kHeadingCellY,
                     kRankingCellWidth, kRankingCellHeight);
  for (int32_t i = 0; i < kRankingSize; ++i) {
    const int32_t top = kFirstRowTop + kRowStep * i;
    if (i == board.newest && board.blinkCounter < kBlinkPeriod / 2) continue;
    DrawShadowedSprite(0, kRankingTexture, static_cast<float>(kRowLabelX), static_cast<float>(top),
                       kLabelColour, 1.0f, 1.0f, 0.0f, 0, 0, kRankingCellWidth, kRankingCellHeight);
    DrawShadowedSprite(0, kDigitTexture, static_cast<float>(kPlaceDigitX), static_cast<float>(top),
                       kLabelColour, 1.0f, 1.0f, 0.0f, kDigitSize * (i + 1), 0, kDigitSize,
                       kDigitSize);
    if (i < board.used) {
      // Entries are shown as unsigned numbers, as the file layer hands them over.
      WriteNumber(static_cast<uint32_t>(board.entries[i]), kEntryUnitsX, top);
    } else {
      for (int32_t dashX = kFirstDashX; dashX <= kEntryUnitsX; dashX += kDigitSize) {
        DrawShadowedSprite(0, kDigitTexture, static_cast<float>(dashX), static_cast<float>(top),
                           kNumberColour, 1.0f, 1.0f, 0.0f, kDashCellX, 0, kDigitSize,
                           kDigitSize);
      }
    }
  }
  return true;
}

bool InsertResult(int32_t turns) {
  RankingBoard& board = GetRankingBoard();
  board.newest = -1;
  for (int32_t i = 0; i < board.used && i < kRankingSize; ++i) {
    // Strictly greater: a result equal to earlier ones goes behind them.
    if (board.entries[i] <= turns) continue;
    board.newest = i;
    for (int32_t j = kRankingSize - 1; j > i; --j) board.entries[j] = board.entries[j - 1];
    board.entries[i] = turns;
    if (board.used < kRankingSize) ++board.used;
    return true;
  }
  if (board.used >= kRankingSize) return false;
  board.newest = board.used;
  board.entries[board.used] = turns;
  ++board.used;
  return true;
}

bool SaveRecords() {
  char path[260];
  std::snprintf(path, sizeof path, kRecordPathFormat, kProgramShortName);
  return WriteRecordFile(GetRankingBoard().entries, path);
}

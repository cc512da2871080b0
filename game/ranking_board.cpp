#include "game/ranking_board.h"

#include <cstdio>

#include "game/game_flow.h"
#include "game/turn_counter.h"
#include "gfx/sprite_queue.h"
#include "store/record_file.h"

static_assert(kRankingSize == kRecordEntryCount, "the record file holds the board's entries");

RankingBoard& GetRankingBoard() {
  static RankingBoard* board = new RankingBoard();
  return *board;
}

namespace {

// The blink only runs while the board is seen.
bool Blinking(const RankingBoard& board) {
  return board.visible && board.newest != -1;
}

void StepBlink(RankingBoard& board) {
  ++board.blinkCounter;
  if (board.blinkCounter >= kBlinkPeriod) board.blinkCounter = 0;
}

}  // namespace

bool DrawRankingBoard() {
  RankingBoard& board = GetRankingBoard();
  if (!board.visible) return true;
  if (Blinking(board)) StepBlink(board);

  DrawShadowedSprite(0, kRankingTexture, 64.0f, 16.0f, kLabelColour, 1.0f, 1.0f, 0.0f, 0, 32,
                     512, 32);
  for (int32_t i = 0; i < kRankingSize; ++i) {
    const int32_t top = 64 + 48 * i;
    if (i == board.newest && board.blinkCounter < kBlinkPeriod / 2) continue;
    DrawShadowedSprite(0, kRankingTexture, 32.0f, static_cast<float>(top), kLabelColour, 1.0f,
                       1.0f, 0.0f, 0, 0, 512, 32);
    DrawShadowedSprite(0, kDigitTexture, 96.0f, static_cast<float>(top), kLabelColour, 1.0f, 1.0f,
                       0.0f, kDigitSize * (i + 1), 0, kDigitSize, kDigitSize);
    if (i < board.used) {
      // Entries are shown as unsigned numbers, as the file layer hands them over.
      WriteNumber(static_cast<uint32_t>(board.entries[i]), 200, top);
    } else {
      for (int32_t dashX = 136; dashX <= 200; dashX += kDigitSize) {
        DrawShadowedSprite(0, kDigitTexture, static_cast<float>(dashX), static_cast<float>(top),
                           kNumberColour, 1.0f, 1.0f, 0.0f, kDashCellX, 0, kDigitSize,
                           kDigitSize);
      }
    }
  }
  return true;
}

int32_t UnchangedBoardFrames() {
  const RankingBoard& board = GetRankingBoard();
  if (!Blinking(board)) return kQuietForever;
  // The newest row is hidden in the first half of the period, shown in the
  // second; the frame that reaches the other half changes the picture.
  const int32_t half = kBlinkPeriod / 2;
  return board.blinkCounter < half ? half - 1 - board.blinkCounter
                                   : kBlinkPeriod - 1 - board.blinkCounter;
}

void SkipBoardFrames(int32_t frames) {
  RankingBoard& board = GetRankingBoard();
  if (!Blinking(board)) return;
  for (int32_t i = 0; i < frames; ++i) StepBlink(board);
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

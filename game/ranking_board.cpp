#include "game/ranking_board.h"

#include <cstring>

#include "game/game_flow.h"
#include "game/turn_counter.h"
#include "gfx/sprite_queue.h"
#include "store/data_path.h"
#include "store/record_file.h"

static_assert(kRankingSize == kRecordEntryCount, "the record file holds the board's entries");

RankingBoard& GetRankingBoard() {
  static RankingBoard* board = new RankingBoard();
  return *board;
}

namespace {

// The blink only runs while the board is seen.
bool Blinking(const RankingBoard& board) { return board.visible && board.newest != -1; }

void StepBlink(RankingBoard& board) {
  ++board.blinkCounter;
  if (board.blinkCounter >= kBlinkPeriod) board.blinkCounter = 0;
}

}  // namespace

bool DrawRankingBoard() {
  RankingBoard& board = GetRankingBoard();
  if (!board.visible) return true;
  if (Blinking(board)) StepBlink(board);

  DrawShadowedSprite(0, kRankingTexture, static_cast<float>(kHeadingX),
                     static_cast<float>(kHeadingY), kLabelColour, 1.0f, 1.0f, 0.0f, 0,
                     kHeadingCellY, kRankingCellWidth, kRankingCellHeight);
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
                           kNumberColour, 1.0f, 1.0f, 0.0f, kDashCellX, 0, kDigitSize, kDigitSize);
      }
    }
  }
  return true;
}

int32_t CountUsedPlaces(const int32_t (&entries)[kRankingSize]) {
  int32_t used = 0;
  for (int32_t i = 0; i < kRankingSize; ++i) {
    if (entries[i] != 0) used = i + 1;
  }
  return used;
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

int32_t MergeResult(const int32_t (&ranking)[kRankingSize], int32_t turns,
                    int32_t (&merged)[kRankingSize]) {
  int32_t entries[kRankingSize];
  std::memcpy(entries, ranking, sizeof entries);
  const int32_t used = CountUsedPlaces(entries);
  int32_t place = used < kRankingSize ? used : -1;
  for (int32_t i = 0; i < used; ++i) {
    // Strictly greater: a result equal to earlier ones goes behind them.
    if (entries[i] > turns) {
      place = i;
      break;
    }
  }
  if (place != -1) {
    for (int32_t j = kRankingSize - 1; j > place; --j) entries[j] = entries[j - 1];
    entries[place] = turns;
  }
  std::memcpy(merged, entries, sizeof entries);
  return place;
}

bool SaveResult(int32_t turns) {
  RankingBoard& board = GetRankingBoard();
  char path[kMaxPathChars];
  FormatDataFileName(kRecordPathFormat, path);
  // What a missing or damaged file gets, and the board after a failed write.
  int32_t withResult[kRankingSize];
  const int32_t place = MergeResult(board.entries, turns, withResult);
  int32_t entries[kRankingSize];
  std::memcpy(entries, withResult, sizeof entries);
  int32_t newest = place;
  // A result that missed this run's board is not entered into the file's.
  const bool saved =
      UpdateRecordFile(entries, path, [place, turns, &newest](int32_t(&onDisk)[kRankingSize]) {
        newest = place == -1 ? -1 : MergeResult(onDisk, turns, onDisk);
      });
  if (!saved) {
    std::memcpy(entries, withResult, sizeof entries);
    newest = place;
  }
  std::memcpy(board.entries, entries, sizeof entries);
  board.used = CountUsedPlaces(board.entries);
  board.newest = newest;
  return saved;
}

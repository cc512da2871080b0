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

namespace {

// Enters turns into a ranking with used places in use, behind any equal
// entries; the place it took, or -1 when it does not make the list.
int32_t InsertInto(int32_t (&entries)[kRankingSize], int32_t& used, int32_t turns) {
  for (int32_t i = 0; i < used && i < kRankingSize; ++i) {
    // Strictly greater: a result equal to earlier ones goes behind them.
    if (entries[i] <= turns) continue;
    for (int32_t j = kRankingSize - 1; j > i; --j) entries[j] = entries[j - 1];
    entries[i] = turns;
    if (used < kRankingSize) ++used;
    return i;
  }
  if (used >= kRankingSize) return -1;
  entries[used] = turns;
  return used++;
}

// The last game's result, entered again into the ranking on disk.
struct SavedResult {
  bool pending;  // the last game made this run's board
  int32_t turns;
  int32_t newest;  // its place in the merged ranking
};

void MergeResult(int32_t (&entries)[kRankingSize], void* context) {
  SavedResult& result = *static_cast<SavedResult*>(context);
  result.newest = -1;
  if (!result.pending) return;
  int32_t used = CountUsedPlaces(entries);
  result.newest = InsertInto(entries, used, result.turns);
}

}  // namespace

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

bool InsertResult(int32_t turns) {
  RankingBoard& board = GetRankingBoard();
  board.newest = InsertInto(board.entries, board.used, turns);
  return board.newest != -1;
}

bool SaveRecords() {
  RankingBoard& board = GetRankingBoard();
  char path[kMaxPathChars];
  FormatDataFileName(kRecordPathFormat, path);
  const bool pending = board.newest >= 0 && board.newest < kRankingSize;
  SavedResult result{pending, pending ? board.entries[board.newest] : 0, board.newest};
  int32_t entries[kRankingSize];
  std::memcpy(entries, board.entries, sizeof entries);
  if (!UpdateRecordFile(entries, MergeResult, &result, path)) return false;
  // What the file holds now is what the title screen shows.
  std::memcpy(board.entries, entries, sizeof entries);
  board.used = CountUsedPlaces(board.entries);
  board.newest = result.newest;
  return true;
}

// The turn counter and the ranking board: their pictures, the blink, the
// order of results, and saving the board.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "game/ranking_board.h"
#include "game/turn_counter.h"
#include "store/record_file.h"
#include "tests/game/game_test_fixture.h"

namespace gametest {
namespace {

// Draws the ranking board and the turn counter, compares the sprite commands they leave with the
// expected picture, and feeds results to SaveResult to check the order and the saved record. Board
// and counter are shared globals that the tests set up in place. DrawPanels refreshes `sprites`,
// and DigitsAt and RowShown read only that copy, so a change to the board or counter shows up only
// after another DrawPanels.
class PanelsTest : public GameFixture {
 protected:
  // Both panels are asked to draw, and their `visible` flags decide what appears. The exact sprite
  // totals in the tests hold only while the other panel is hidden.
  void DrawPanels() {
    DrawRankingBoard();
    DrawTurnCounter();
    CaptureSprites();
    sprites = Drawn();
  }
  // The digit strip's sprites whose top is `top`, as (x, digit) pairs; a dash is digit 10.
  std::vector<std::pair<float, int32_t>> DigitsAt(float top) const {
    std::vector<std::pair<float, int32_t>> found;
    for (const SpriteCommand& s : sprites) {
      // The colour keeps out the rank digits, which share the texture and the row's top but are
      // drawn in 0xFFFFC80E.
      if (s.texture == 1 && s.y == top && s.colour == 0xFFDDDDDDu) {
        // Digit cells are 32 texels wide, so a left edge of 96 is digit 3 and one of 320 is the
        // dash.
        found.push_back({s.x, s.source.left / 32});
      }
    }
    return found;
  }
  bool RowShown(int32_t row) const {
    for (const SpriteCommand& s : sprites) {
      // The heading uses texture 3 as well, but from source top 32. Row 2 is looked for at 64 + 96
      // = 160.
      if (s.texture == 3 && s.source.top == 0 && s.y == 64.0f + 48.0f * row) return true;
    }
    return false;
  }
  void SetBoard(std::initializer_list<int32_t> entries) {
    RankingBoard& board = GetRankingBoard();
    // This replaces the whole board, so `visible` and `newest` have to be set after SetBoard, not
    // before.
    board = RankingBoard{};
    for (int32_t value : entries) board.entries[board.used++] = value;
  }
  std::vector<SpriteCommand> sprites;
};

using Digits = std::vector<std::pair<float, int32_t>>;

TEST_F(PanelsTest, CounterWritesUpToThreeDigitsLeftOfItsLabel) {
  struct Case {
    int32_t count;
    Digits digits;
  };
  // Digits come ones first, each 32 further left: 40 gives 0 at 448, then 4 at 416. A count of 0
  // writes no digit at all.
  const Case cases[] = {
      {0, {}},
      {7, {{448, 7}}},
      {40, {{448, 0}, {416, 4}}},
      {999, {{448, 9}, {416, 9}, {384, 9}}},
  };
  TurnCounter& counter = GetTurnCounter();
  counter.visible = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    counter.count = c.count;
    DrawPanels();
    EXPECT_EQ(DigitsAt(384), c.digits);
    const SpriteCommand& label = sprites.back();
    EXPECT_EQ(label.texture, 4);
    EXPECT_EQ(label.x, 480.0f);
    EXPECT_EQ(label.y, 384.0f);
    EXPECT_EQ(label.colour, 0xFFFFC80Eu);
    EXPECT_EQ(label.source.right, 128);
    EXPECT_EQ(label.source.bottom, 32);
    // The exact total rules out leading zeros and sprites that the digit filter would pass over.
    EXPECT_EQ(sprites.size(), c.digits.size() + 1);
  }
  // The count is still 999 here, so the empty picture comes from the flag alone.
  counter.visible = false;
  DrawPanels();
  EXPECT_TRUE(sprites.empty());
}

TEST_F(PanelsTest, EmptyBoardShowsHeadingRanksAndThreeDashesPerRow) {
  GetRankingBoard().visible = true;
  DrawPanels();
  ASSERT_FALSE(sprites.empty());
  const SpriteCommand& heading = sprites[0];
  EXPECT_EQ(heading.texture, 3);
  EXPECT_EQ(heading.x, 64.0f);
  EXPECT_EQ(heading.y, 16.0f);
  EXPECT_EQ(heading.source.top, 32);
  EXPECT_EQ(heading.source.right, 512);
  EXPECT_EQ(heading.colour, 0xFFFFC80Eu);
  for (int32_t row = 0; row < 5; ++row) {
    SCOPED_TRACE(row);
    const float top = 64.0f + 48.0f * row;
    EXPECT_TRUE(RowShown(row));
    EXPECT_TRUE(DrawnAt(3, 32.0f, top));
    bool rankShown = false;
    for (const SpriteCommand& s : sprites) {
      if (s.texture == 1 && s.x == 96.0f && s.y == top) {
        // Row 0 shows rank 1, cut from left edge 32, and row 4 shows rank 5, from 160.
        rankShown = s.source.left == 32 * (row + 1) && s.colour == 0xFFFFC80Eu;
      }
    }
    EXPECT_TRUE(rankShown);
    EXPECT_EQ(DigitsAt(top), (Digits{{136, 10}, {168, 10}, {200, 10}}));
  }
  // The heading, then five sprites for each of five rows: the row's own, its rank and three
  // dashes, 26 in all.
  EXPECT_EQ(sprites.size(), 1u + 5u * 5u);
}

TEST_F(PanelsTest, BoardWritesEntriesAsUnsignedNumbersEndingAtTheColumn) {
  SetBoard({7, 123, 0});
  GetRankingBoard().visible = true;
  GetRankingBoard().entries[3] = -1;  // as a hand-edited file might give
  // SetBoard counted three entries. The fourth has to be counted too, since places beyond `used`
  // show dashes, as the row at 256 does.
  GetRankingBoard().used = 4;
  DrawPanels();
  EXPECT_EQ(DigitsAt(64), (Digits{{200, 7}}));
  EXPECT_EQ(DigitsAt(112), (Digits{{200, 3}, {168, 2}, {136, 1}}));
  EXPECT_TRUE(DigitsAt(160).empty());  // a zero inside the used places shows nothing
  const Digits tenDigits = DigitsAt(208);
  ASSERT_EQ(tenDigits.size(), 10u);  // 4294967295
  // The ones digit comes first, so the last pair is the leading 4, at 200 - 288 = -88, beyond the
  // left edge.
  EXPECT_EQ(tenDigits.back(), (std::pair<float, int32_t>{200 - 32 * 9, 4}));
  EXPECT_EQ(DigitsAt(256).size(), 3u);
}

TEST_F(PanelsTest, NewestRowIsMissingEightFramesAndPresentEight) {
  SetBoard({12, 20});
  RankingBoard& board = GetRankingBoard();
  board.visible = true;
  board.newest = 0;
  std::string pattern;
  // Draws 1 to 7 miss the row, 8 to 15 show it, 16 to 23 miss it, 24 to 31 show it, 32 to 39 miss
  // it, and draw 40 shows it again.
  for (int k = 0; k < 40; ++k) {
    DrawPanels();
    pattern += RowShown(0) ? '#' : '.';
    EXPECT_TRUE(RowShown(1));
  }
  // The counter starts at 0 and is advanced before the row is drawn.
  EXPECT_EQ(pattern, std::string(7, '.') + std::string(8, '#') + std::string(8, '.') +
                         std::string(8, '#') + std::string(8, '.') + "#");
  // The phase holds while the board is hidden.
  const int32_t phase = board.blinkCounter;
  board.visible = false;
  DrawPanels();
  EXPECT_TRUE(sprites.empty());
  EXPECT_EQ(board.blinkCounter, phase);
}

TEST_F(PanelsTest, NoRowBlinksWithoutANewestEntry) {
  SetBoard({12, 20, 30, 40, 50});
  GetRankingBoard().visible = true;
  for (int k = 0; k < 20; ++k) {
    DrawPanels();
    for (int32_t row = 0; row < 5; ++row) EXPECT_TRUE(RowShown(row));
  }
  // The counter moves only for a marked row; twenty visible draws without a mark leave it at 0.
  EXPECT_EQ(GetRankingBoard().blinkCounter, 0);
}

TEST_F(PanelsTest, ResultsAreEnteredBehindEqualOnes) {
  struct Case {
    std::vector<int32_t> board;
    int32_t turns;
    bool made;
    std::vector<int32_t> entries;  // all five
    int32_t used;
    int32_t newest;
  };
  // A result of 30 goes behind both 30s to index 3 and pushes 55 off the end. A result of 55 would
  // stand behind the last 55, where there is no sixth place, so it is not entered.
  const Case cases[] = {
      {{26, 30, 30, 41, 55}, 30, true, {26, 30, 30, 30, 41}, 5, 3},
      {{26, 30, 30, 41, 55}, 55, false, {26, 30, 30, 41, 55}, 5, -1},
      {{26, 30, 30, 41, 55}, 80, false, {26, 30, 30, 41, 55}, 5, -1},
      {{26, 30, 30, 41, 55}, 26, true, {26, 26, 30, 30, 41}, 5, 1},
      {{26, 30, 30, 41, 55}, 10, true, {10, 26, 30, 30, 41}, 5, 0},
      {{30, 40}, 50, true, {30, 40, 50, 0, 0}, 3, 2},
      {{30, 40}, 35, true, {30, 35, 40, 0, 0}, 3, 1},
      {{}, 999, true, {999, 0, 0, 0, 0}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.turns << " into " << c.board.size() << " entries");
    RankingBoard& board = GetRankingBoard();
    board = RankingBoard{};
    for (int32_t value : c.board) board.entries[board.used++] = value;
    board.newest = 4;  // a stale mark from an earlier game
    // With no file to merge into, the board's own ranking takes the result.
    std::remove((workDir_ + "/data/flipwell.sav").c_str());
    // True is expected for 55 and 80 as well: the return value tells of the saving, and `newest`
    // tells whether the result found a place.
    ASSERT_TRUE(SaveResult(c.turns));
    EXPECT_EQ(board.newest != -1, c.made);
    EXPECT_EQ(std::vector<int32_t>(board.entries, board.entries + 5), c.entries);
    EXPECT_EQ(board.used, c.used);
    EXPECT_EQ(board.newest, c.newest);
  }
}

TEST_F(PanelsTest, SaveWritesTheBoardToTheRecordFileBelowTheWorkingFolder) {
  SetBoard({26, 31});
  ASSERT_TRUE(SaveResult(40));
  std::ifstream file(workDir_ + "/data/flipwell.sav", std::ios::binary);
  ASSERT_TRUE(file.good());
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.size(), 24u);
  int32_t entries[kRecordEntryCount] = {};
  // The reader gets the relative name with a backslash, while the stream above used the full path;
  // both have to reach the same file.
  ASSERT_TRUE(ReadRecordFile(entries, "data\\flipwell.sav"));
  EXPECT_EQ(std::vector<int32_t>(entries, entries + 5), (std::vector<int32_t>{26, 31, 40, 0, 0}));
}

TEST_F(PanelsTest, SaveFailsWhenTheDataFolderCannotBeMade) {
  // A plain file takes the folder's name. The temporary stream closes at the end of this
  // statement, so the file is in place before the save.
  std::ofstream(workDir_ + "/data") << "not a folder";
  SetBoard({26});
  EXPECT_FALSE(SaveResult(30));
  // The board shows the result all the same.
  const RankingBoard& board = GetRankingBoard();
  EXPECT_EQ(std::vector<int32_t>(board.entries, board.entries + 5),
            (std::vector<int32_t>{26, 30, 0, 0, 0}));
  EXPECT_EQ(board.newest, 1);
}

}  // namespace
}  // namespace gametest

// The card table on its own: drawing, the flip animation, the hit test and
// the bookkeeping of face-up and removed cards.
#include "game/card_table.h"

#include <array>

#include "app/app_state.h"
#include "tests/game/game_test_fixture.h"

namespace gametest {
namespace {

// A source rectangle's left, top, right and bottom, to compare in one go.
using Edges = std::array<int32_t, 4>;
Edges EdgesOf(const platform::SpriteRect& rect) {
  return {rect.left, rect.top, rect.right, rect.bottom};
}

class CardTableTest : public GameFixture {
 protected:
  // Queues and draws like one game frame would, keeping the sprites.
  void DrawOnly() {
    DrawCardTable();
    CaptureSprites();
    sprites = Drawn();
  }
  std::vector<SpriteCommand> sprites;
};

TEST_F(CardTableTest, DrawsBackOrFaceFromTheSheetCentredOnTheCard) {
  ASSERT_TRUE(AddCard(3, 13, 100, 200));  // king of clubs
  ASSERT_TRUE(AddCard(0, 1, 300, 41));    // ace of hearts
  GetCardTable().cards[0].faceDown = false;

  DrawOnly();
  ASSERT_EQ(sprites.size(), 2u);
  const SpriteCommand& king = sprites[0];
  EXPECT_EQ(king.texture, 0);
  EXPECT_EQ(king.layer, 0);
  EXPECT_EQ(king.colour, 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(king.x, 75.0f);
  EXPECT_FLOAT_EQ(king.y, 163.0f);
  EXPECT_EQ(EdgesOf(king.source), (Edges{600, 225, 650, 300}));
  EXPECT_EQ(king.scaleX, 1.0f);
  EXPECT_EQ(king.scaleY, 1.0f);
  EXPECT_EQ(king.rotation, 0.0f);

  const SpriteCommand& back = sprites[1];
  EXPECT_EQ(EdgesOf(back.source), (Edges{0, 375, 50, 450}));
  EXPECT_FLOAT_EQ(back.x, 275.0f);
  EXPECT_FLOAT_EQ(back.y, 4.0f);
}

TEST_F(CardTableTest, AddCardRefusesTheFiftyThirdCard) {
  for (int32_t i = 0; i < 52; ++i)
    ASSERT_TRUE(AddCard(i / 13, static_cast<uint8_t>(i % 13 + 1), i, i));
  EXPECT_FALSE(AddCard(0, 1, 5, 5));
  EXPECT_EQ(GetCardTable().cardCount, 52);
  EXPECT_EQ(GetCardTable().cards[51].x, 51);
}

// A flip queued before the frame's drawing: what each frame shows, and when
// the card changes its side.
TEST_F(CardTableTest, FlipNarrowsTheOldSideThenWidensTheNewOneOverTwelveFrames) {
  ASSERT_TRUE(AddCard(1, 5, 200, 100));
  ASSERT_TRUE(QueueFlip(0));
  struct Expected {
    float width;
    bool back;
  };
  const Expected frames[] = {
      {1.0f, true},         {1.0f, true},         {5.0f / 6.0f, true},  {4.0f / 6.0f, true},
      {3.0f / 6.0f, true},  {2.0f / 6.0f, true},  {1.0f / 6.0f, true},  {0.0f, false},
      {1.0f / 6.0f, false}, {2.0f / 6.0f, false}, {3.0f / 6.0f, false}, {4.0f / 6.0f, false},
      {1.0f, false},        {1.0f, false},
  };
  for (size_t k = 0; k < std::size(frames); ++k) {
    SCOPED_TRACE(k);
    DrawOnly();
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_FLOAT_EQ(sprites[0].scaleX, frames[k].width);
    EXPECT_FLOAT_EQ(sprites[0].x, 200.0f - frames[k].width * 25.0f);
    EXPECT_EQ(sprites[0].source.top, frames[k].back ? 375 : 75);
    // The entry is gone at the end of the twelfth frame, not earlier.
    EXPECT_EQ(GetCardTable().flipCount, k < 11 ? 1 : 0);
  }
  EXPECT_FALSE(GetCardTable().cards[0].faceDown);
}

TEST_F(CardTableTest, SqueezedLeftEdgeIsWorkedOutInSinglePrecision) {
  ASSERT_TRUE(AddCard(0, 2, 81, 41));
  ASSERT_TRUE(QueueFlip(0));
  DrawOnly();
  DrawOnly();
  DrawOnly();  // drawn with the width of step 1
  const float width = 1.0f - 1.0f / 6.0f;
  EXPECT_EQ(sprites[0].scaleX, width);
  EXPECT_EQ(sprites[0].x, 81.0f - width * 50.0f * 0.5f);
}

TEST_F(CardTableTest, FlipOfAFaceUpCardShowsTheFaceForSixStepsAndEndsFaceDown) {
  ASSERT_TRUE(AddCard(2, 12, 200, 100));
  GetCardTable().cards[0].faceDown = false;
  ASSERT_TRUE(QueueFlip(0));
  std::vector<int32_t> tops;
  for (int k = 0; k < 13; ++k) {
    DrawOnly();
    tops.push_back(sprites[0].source.top);
  }
  const std::vector<int32_t> expected = {150, 150, 150, 150, 150, 150, 150,
                                         375, 375, 375, 375, 375, 375};
  EXPECT_EQ(tops, expected);
  EXPECT_TRUE(GetCardTable().cards[0].faceDown);
  EXPECT_EQ(GetCardTable().cards[0].widthScale, 1.0f);
}

TEST_F(CardTableTest, TwoFlipsQueuedTogetherAdvanceInStepAndEndInTheSameFrame) {
  ASSERT_TRUE(AddCard(0, 3, 28, 41));
  ASSERT_TRUE(AddCard(1, 9, 81, 41));
  ASSERT_TRUE(AddCard(2, 3, 134, 41));
  CardTable& table = GetCardTable();
  table.cards[0].faceDown = false;
  table.cards[2].faceDown = false;
  ASSERT_TRUE(QueueFlip(0));
  ASSERT_TRUE(QueueFlip(2));
  for (int k = 0; k < 12; ++k) {
    SCOPED_TRACE(k);
    DrawOnly();
    ASSERT_EQ(sprites.size(), 3u);
    EXPECT_EQ(sprites[0].scaleX, sprites[2].scaleX);
    EXPECT_EQ(sprites[0].source.top == 375, sprites[2].source.top == 375);
    EXPECT_EQ(sprites[1].scaleX, 1.0f);
    EXPECT_EQ(table.flipCount, k < 11 ? 2 : 0);
  }
  EXPECT_TRUE(table.cards[0].faceDown);
  EXPECT_TRUE(table.cards[2].faceDown);
  EXPECT_EQ(table.cards[0].widthScale, 1.0f);
  EXPECT_EQ(table.cards[2].widthScale, 1.0f);
}

TEST_F(CardTableTest, QueueFlipRefusesAThirdFlipAndCardsThatAreNotThere) {
  ASSERT_TRUE(AddCard(0, 1, 28, 41));
  ASSERT_TRUE(AddCard(0, 2, 81, 41));
  EXPECT_FALSE(QueueFlip(2));
  EXPECT_FALSE(QueueFlip(-1));
  ASSERT_TRUE(QueueFlip(0));
  ASSERT_TRUE(QueueFlip(1));
  EXPECT_FALSE(QueueFlip(0));
  EXPECT_EQ(GetCardTable().flipCount, 2);
}

// Hit test against one card at rest centred on (100, 200): it covers
// x 75 to 124 and y 163 to 237.
TEST_F(CardTableTest, HitBoxIsTheRestingPictureHalfOpenOnTheRightAndBottom) {
  struct Case {
    int32_t x, y;
    bool hit;
  };
  const Case cases[] = {
      {75, 163, true},   {124, 237, true},  {100, 200, true},  {74, 200, false},
      {125, 200, false}, {100, 162, false}, {100, 238, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    GetCardTable() = CardTable{};
    ASSERT_TRUE(AddCard(0, 1, 100, 200));
    PressEdgeAt(c.x, c.y);
    EXPECT_EQ(PickCard(), c.hit ? 0 : -1);
    EXPECT_EQ(GetCardTable().flipCount, c.hit ? 1 : 0);
  }
}

TEST_F(CardTableTest, GapsBetweenGridNeighboursHitNothing) {
  // Cells 0, 1 and 12 of the deal's grid.
  ASSERT_TRUE(AddCard(0, 1, 28, 41));
  ASSERT_TRUE(AddCard(0, 2, 81, 41));
  ASSERT_TRUE(AddCard(0, 3, 28, 119));
  const int32_t gapXs[] = {53, 54, 55};
  for (int32_t x : gapXs) {
    PressEdgeAt(x, 41);
    EXPECT_EQ(PickCard(), -1) << x;
  }
  const int32_t gapYs[] = {79, 80, 81};
  for (int32_t y : gapYs) {
    PressEdgeAt(28, y);
    EXPECT_EQ(PickCard(), -1) << y;
  }
  PressEdgeAt(56, 41);
  EXPECT_EQ(PickCard(), 1);
  GetCardTable().flipCount = 0;
  PressEdgeAt(28, 82);
  EXPECT_EQ(PickCard(), 2);
}

TEST_F(CardTableTest, ClickPositionIsDividedByTheZoomAndTruncated) {
  ASSERT_TRUE(AddCard(0, 1, 100, 200));
  GetAppState().scaleX = 2.0;
  GetAppState().scaleY = 1.5;
  PressEdgeAt(149, 300);  // logical 74.5 -> 74: just left of the card
  EXPECT_EQ(PickCard(), -1);
  PressEdgeAt(151, 356);  // logical 75, 237.33 -> 237
  EXPECT_EQ(PickCard(), 0);
}

// Zoomed scales are client size / logical size in single precision, which
// binary cannot hold exactly. Each click below lands on the first or last
// pixel of a card of the dealt grid; divided in double precision it would
// land one pixel short and on the other side of the edge.
TEST_F(CardTableTest, ZoomedClickOnACardEdgeIsConvertedInSinglePrecision) {
  struct Case {
    int32_t clientWidth, clientHeight;  // the zoomed client area
    int32_t x, y;                       // the click, client pixels
    int32_t card;                       // the cell hit, or -1
  };
  const Case cases[] = {
      {1356, 1017, 59, 339, 24},  // logical y 160: the top row of cell 24
      {1164, 873, 873, 291, 33},  // logical 480, 160: the top-left corner of cell 33
      {1024, 768, 344, 66, 4},    // logical x 215: the left column of cell 4
      {1024, 768, 45, 376, -1},   // logical y 235: just below cell 24
      {768, 576, 636, 49, -1},    // logical x 530: just right of cell 9
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.clientWidth << " x " << c.clientHeight << " at " << c.x << ", " << c.y);
    GetCardTable() = CardTable{};
    for (int32_t n = 0; n < 52; ++n)
      ASSERT_TRUE(AddCard(0, 1, 28 + 53 * (n % 12), 41 + 78 * (n / 12)));
    GetAppState().scaleX = static_cast<float>(c.clientWidth) / 640.0f;
    GetAppState().scaleY = static_cast<float>(c.clientHeight) / 480.0f;
    PressEdgeAt(c.x, c.y);
    EXPECT_EQ(PickCard(), c.card);
  }
}

TEST_F(CardTableTest, ClickIsTakenOnlyOnItsEdgeAndNeverDuringAFlip) {
  ASSERT_TRUE(AddCard(0, 1, 28, 41));
  ASSERT_TRUE(AddCard(0, 2, 81, 41));
  PressEdgeAt(28, 41);
  ASSERT_EQ(PickCard(), 0);
  // A second click while the flip runs is dropped, not kept for later.
  PressEdgeAt(81, 41);
  EXPECT_EQ(PickCard(), -1);
  for (int k = 0; k < 12; ++k) DrawOnly();
  ASSERT_EQ(GetCardTable().flipCount, 0);
  ClearPressEdge();
  EXPECT_EQ(PickCard(), -1);
  EXPECT_TRUE(GetCardTable().cards[1].faceDown);
  // Face-up cards never react.
  PressEdgeAt(28, 41);
  EXPECT_EQ(PickCard(), -1);
  EXPECT_EQ(GetCardTable().flipCount, 0);
}

TEST_F(CardTableTest, FaceUpCardsAreCountedAndFoundInTableOrder) {
  EXPECT_EQ(CountFaceUp(), 0);
  EXPECT_EQ(FindFaceUp(0), -1);
  for (int32_t i = 0; i < 5; ++i) ASSERT_TRUE(AddCard(0, static_cast<uint8_t>(i + 1), i * 53, 41));
  CardTable& table = GetCardTable();
  table.cards[3].faceDown = false;
  EXPECT_EQ(CountFaceUp(), 1);
  EXPECT_EQ(FindFaceUp(0), 3);
  EXPECT_EQ(FindFaceUp(1), -1);
  table.cards[1].faceDown = false;
  EXPECT_EQ(CountFaceUp(), 2);
  EXPECT_EQ(FindFaceUp(0), 1);
  EXPECT_EQ(FindFaceUp(1), 3);
}

TEST_F(CardTableTest, RemovingACardKeepsTheOthersInPlaceAndLeavesAHole) {
  for (int32_t i = 0; i < 4; ++i)
    ASSERT_TRUE(AddCard(i, static_cast<uint8_t>(i + 1), 28 + 53 * i, 41));
  EXPECT_FALSE(RemoveCard(4));
  EXPECT_FALSE(RemoveCard(-1));
  ASSERT_TRUE(RemoveCard(1));
  const CardTable& table = GetCardTable();
  ASSERT_EQ(table.cardCount, 3);
  EXPECT_EQ(table.cards[0].x, 28);
  EXPECT_EQ(table.cards[1].x, 134);
  EXPECT_EQ(table.cards[1].rank, 3);
  EXPECT_EQ(table.cards[2].x, 187);

  DrawOnly();
  ASSERT_EQ(sprites.size(), 3u);
  EXPECT_FLOAT_EQ(sprites[1].x, 109.0f);

  PressEdgeAt(81, 41);  // where the removed card lay
  EXPECT_EQ(PickCard(), -1);
  EXPECT_EQ(table.flipCount, 0);
}

}  // namespace
}  // namespace gametest

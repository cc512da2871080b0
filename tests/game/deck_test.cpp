// The deck and the deal on their own: the order of a fresh deck, the random
// draw, and the flying card frame by frame.
#include "game/deck.h"

#include <cstdlib>
#include <set>

#include "platform/fake/fake_platform.h"
#include "tests/game/game_test_fixture.h"

namespace gametest {
namespace {

class DeckTest : public GameFixture {
 protected:
  // One frame of the panels that take part in a deal: the table, then the deal.
  void DealFrame() {
    DrawCardTable();
    ASSERT_TRUE(AnimateDeal());
    CaptureSprites();
    sprites = Drawn();
  }
  void StartDeal() {
    ResetDeck();
    GetDeck().dealing = true;
    GetDeck().dealFrame = 0;
  }
  std::vector<SpriteCommand> sprites;
};

TEST_F(DeckTest, FreshDeckRunsSuitBySuitAceToKing) {
  ASSERT_TRUE(ResetDeck());
  const Deck& deck = GetDeck();
  ASSERT_EQ(deck.count, 52);
  EXPECT_FALSE(deck.dealing);
  for (int32_t i = 0; i < 52; ++i) {
    EXPECT_EQ(deck.cards[i].suit, i / 13) << i;
    EXPECT_EQ(deck.cards[i].rank, i % 13 + 1) << i;
  }
}

TEST_F(DeckTest, ResetStopsARunningDeal) {
  StartDeal();
  GetDeck().count = 7;
  ResetDeck();
  EXPECT_FALSE(GetDeck().dealing);
  EXPECT_EQ(GetDeck().count, 52);
}

TEST_F(DeckTest, DrawTakesTheCardAtRandModCountAndClosesTheGap) {
  ResetDeck();
  std::srand(4242);
  const int r = std::rand();
  std::srand(4242);
  DeckCard card;
  ASSERT_TRUE(DrawRandomCard(card));
  const int32_t index = r % 52;
  EXPECT_EQ(card.suit, index / 13);
  EXPECT_EQ(card.rank, index % 13 + 1);
  const Deck& deck = GetDeck();
  EXPECT_EQ(deck.count, 51);
  if (index < 51) {
    EXPECT_EQ(deck.cards[index].suit, (index + 1) / 13);
    EXPECT_EQ(deck.cards[index].rank, (index + 1) % 13 + 1);
  }
  ASSERT_EQ(fake::Fake().debugLines.size(), 1u);
  static const char* const kLetters[] = {"H", "S", "D", "C"};
  EXPECT_EQ(fake::Fake().debugLines[0],
            std::string(kLetters[card.suit]) + " " + std::to_string(card.rank + 1) + "\n");
}

TEST_F(DeckTest, DiagnosticLineNamesTheSuitAndTheRankPlusOne) {
  struct Case {
    int32_t suit;
    uint8_t rank;
    const char* line;
  };
  const Case cases[] = {{0, 1, "H 2\n"}, {1, 13, "S 14\n"}, {2, 10, "D 11\n"}, {3, 11, "C 12\n"}};
  for (const Case& c : cases) {
    fake::Fake().debugLines.clear();
    Deck& deck = GetDeck();
    deck.count = 1;
    deck.cards[0] = {c.suit, c.rank};
    DeckCard card;
    ASSERT_TRUE(DrawRandomCard(card));
    ASSERT_EQ(fake::Fake().debugLines.size(), 1u);
    EXPECT_EQ(fake::Fake().debugLines[0], c.line);
  }
}

TEST_F(DeckTest, DrawFromAnEmptyDeckFailsAndChangesNothing) {
  Deck& deck = GetDeck();
  deck.count = 0;
  DeckCard card{2, 7};
  EXPECT_FALSE(DrawRandomCard(card));
  EXPECT_EQ(deck.count, 0);
  EXPECT_EQ(card.suit, 2);
  EXPECT_EQ(card.rank, 7);
  EXPECT_TRUE(fake::Fake().debugLines.empty());
}

TEST_F(DeckTest, IdleDealDrawsAndChangesNothing) {
  ResetDeck();
  EXPECT_TRUE(AnimateDeal());
  EXPECT_EQ(GetSpriteQueue().count, 0);
  EXPECT_EQ(GetDeck().count, 52);
  EXPECT_EQ(GetCardTable().cardCount, 0);
  EXPECT_TRUE(FrameSounds().empty());
}

TEST_F(DeckTest, WholeDealLaysEveryCardOnceIntoItsCell) {
  std::srand(99);
  StartDeal();
  int frames = 0;
  while (GetDeck().dealing && frames < 1000) {
    DealFrame();
    ++frames;
  }
  EXPECT_EQ(frames, 156);
  const CardTable& table = GetCardTable();
  ASSERT_EQ(table.cardCount, 52);
  EXPECT_EQ(GetDeck().count, 0);
  std::set<int32_t> seen;
  for (int32_t n = 0; n < 52; ++n) {
    const TableCard& card = table.cards[n];
    EXPECT_TRUE(card.faceDown);
    EXPECT_EQ(card.x, 28 + 53 * (n % 12)) << n;
    EXPECT_EQ(card.y, 41 + 78 * (n / 12)) << n;
    seen.insert(card.suit * 13 + card.rank - 1);
  }
  EXPECT_EQ(seen.size(), 52u);
  EXPECT_EQ(*seen.begin(), 0);
  EXPECT_EQ(*seen.rbegin(), 51);
  EXPECT_EQ(fake::Fake().debugLines.size(), 52u);
}

// The third card (cell 2, centre 134, 41) flies in frames 6, 7 and 8. At a
// third of the way the exact x, 258, is 257.99998 in single precision.
TEST_F(DeckTest, FlyingCardIsShownAtThirdsOfTheWayInSinglePrecision) {
  StartDeal();
  for (int k = 0; k < 6; ++k) DealFrame();
  ASSERT_EQ(GetCardTable().cardCount, 2);
  struct Pos {
    float x, y;
  };
  const Pos flying[] = {{295, 393}, {257 - 25, 300 - 37}, {196 - 25, 170 - 37}};
  for (const Pos& p : flying) {
    DealFrame();
    // The two lying cards, the pile, then the flying card on top.
    ASSERT_EQ(sprites.size(), 4u);
    EXPECT_EQ(sprites[2].x, 295.0f);
    EXPECT_EQ(sprites[2].y, 393.0f);
    EXPECT_EQ(sprites[3].x, p.x);
    EXPECT_EQ(sprites[3].y, p.y);
    EXPECT_EQ(sprites[3].source.top, 375);
    EXPECT_EQ(sprites[3].source.left, 0);
    EXPECT_EQ(sprites[3].colour, 0xFFFFFFFFu);
  }
  EXPECT_EQ(GetCardTable().cardCount, 3);
  DealFrame();
  ASSERT_EQ(sprites.size(), 5u);
  EXPECT_EQ(sprites[2].x, 109.0f);
  EXPECT_EQ(sprites[2].y, 4.0f);
}

TEST_F(DeckTest, FailsTheFrameWhenTheTableIsFull) {
  StartDeal();
  for (int32_t i = 0; i < 52; ++i) ASSERT_TRUE(AddCard(0, 1, 0, 0));
  DrawCardTable();
  EXPECT_TRUE(AnimateDeal());
  EXPECT_TRUE(AnimateDeal());
  EXPECT_FALSE(AnimateDeal());
}

}  // namespace
}  // namespace gametest

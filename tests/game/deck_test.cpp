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

// Single-precision arithmetic done by hand: a positive value m * 2^-25 is
// held as its integer m, and rounding keeps 24 significant bits, ties to
// even. Every value of the flight is such a multiple, and computing them in
// integers keeps the expected positions free of the compiler's floating-point
// choices (a fused multiply-add moves some of them by a pixel).
int64_t RoundToSingle(int64_t m) {
  int bits = 0;
  while ((m >> bits) != 0) ++bits;
  if (bits <= 24) return m;
  const int drop = bits - 24;
  int64_t kept = m >> drop;
  const int64_t rest = m & ((int64_t{1} << drop) - 1);
  const int64_t half = int64_t{1} << (drop - 1);
  if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
  return kept << drop;
}

// The flying card's centre on one axis: target * t + from * (1 - t), each
// operation rounded to single precision, truncated towards zero.
int32_t FlightCoordinate(int32_t target, int32_t from, int dealFrame) {
  // t = dealFrame / 3 in single precision: 0, 0x3EAAAAAB and 0x3F2AAAAB.
  const int64_t t[3] = {0, 11184811, 22369622};
  const int64_t one = int64_t{1} << 25;
  const int64_t oneMinusT = RoundToSingle(one - t[dealFrame]);
  const int64_t sum =
      RoundToSingle(RoundToSingle(target * t[dealFrame]) + RoundToSingle(from * oneMinusT));
  return static_cast<int32_t>(sum >> 25);
}

// Every one of the deal's 156 frames: the lying cards, the pile, and the
// flying card at 0, 1/3 and 2/3 of the way to its cell in single precision
// (cell 2 at a third of the way: the exact x, 258, is 257.99998).
TEST_F(DeckTest, FlyingCardIsShownAtThirdsOfTheWayInSinglePrecision) {
  StartDeal();
  EXPECT_EQ(FlightCoordinate(134, 320, 1), 257);
  for (int frame = 0; frame < 156; ++frame) {
    const int32_t n = frame / 3;
    const int dealFrame = frame % 3;
    SCOPED_TRACE(testing::Message() << "frame " << frame << ", cell " << n);
    DealFrame();
    // The lying cards, the pile, then the flying card on top.
    ASSERT_EQ(sprites.size(), static_cast<size_t>(n) + 2);
    if (dealFrame == 0 && n > 0) {
      // The card that flew in the last three frames lies in its cell.
      EXPECT_EQ(sprites[n - 1].x, CellOf(n - 1).left);
      EXPECT_EQ(sprites[n - 1].y, CellOf(n - 1).top);
    }
    EXPECT_EQ(sprites[n].x, 295.0f);
    EXPECT_EQ(sprites[n].y, 393.0f);
    const SpriteCommand& flying = sprites[n + 1];
    const int32_t px = FlightCoordinate(28 + 53 * (n % 12), 320, dealFrame);
    const int32_t py = FlightCoordinate(41 + 78 * (n / 12), 430, dealFrame);
    EXPECT_EQ(flying.x, static_cast<float>(px - 25));
    EXPECT_EQ(flying.y, static_cast<float>(py - 37));
    EXPECT_EQ(flying.source.left, 0);
    EXPECT_EQ(flying.source.top, 375);
    EXPECT_EQ(flying.colour, 0xFFFFFFFFu);
  }
  EXPECT_FALSE(GetDeck().dealing);
  ASSERT_EQ(GetCardTable().cardCount, 52);
  DealFrame();
  ASSERT_EQ(sprites.size(), 52u);
  EXPECT_EQ(sprites[51].x, CellOf(51).left);
  EXPECT_EQ(sprites[51].y, CellOf(51).top);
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

#include "game/card_table.h"

#include "app/app_state.h"
#include "app/input_state.h"
#include "gfx/sprite_queue.h"

CardTable& GetCardTable() {
  static CardTable* table = new CardTable();
  return *table;
}

bool AddCard(int32_t suit, uint8_t rank, int32_t x, int32_t y) {
  CardTable& table = GetCardTable();
  if (table.cardCount >= kMaxTableCards) return false;
  TableCard& card = table.cards[table.cardCount];
  card.faceDown = true;
  card.suit = suit;
  card.rank = rank;
  card.x = x;
  card.y = y;
  card.widthScale = 1.0f;
  ++table.cardCount;
  return true;
}

namespace {

void DrawCard(const TableCard& card) {
  int32_t srcX = kCardBackX;
  int32_t srcY = kCardBackY;
  if (!card.faceDown) {
    srcX = (card.rank - 1) * kCardWidth;
    srcY = card.suit * kCardHeight;
  }
  // The picture stays centred on x while a flip squeezes it; the left edge is
  // worked out in single precision like every other screen position.
  const float left =
      static_cast<float>(card.x) - card.widthScale * static_cast<float>(kCardWidth) * 0.5f;
  const float top = static_cast<float>(card.y - kCardHalfHeight);
  DrawShadowedSprite(0, kCardSheetTexture, left, top, kCardColour, card.widthScale, 1.0f, 0.0f,
                     srcX, srcY, kCardWidth, kCardHeight);
}

// Returns true when the entry has finished and must be removed.
bool StepFlip(CardTable& table, FlipEntry& flip) {
  TableCard& card = table.cards[flip.cardIndex];
  const int32_t f = flip.frame;
  if (f < kFlipHalf) {
    card.faceDown = flip.wasFaceDown;
    card.widthScale = 1.0f - static_cast<float>(f) / static_cast<float>(kFlipHalf);
  } else {
    card.faceDown = !flip.wasFaceDown;
    card.widthScale = static_cast<float>(f - kFlipHalf) / static_cast<float>(kFlipHalf);
  }
  ++flip.frame;
  if (flip.frame < kFlipSteps) return false;
  card.widthScale = 1.0f;
  return true;
}

}  // namespace

bool DrawCardTable() {
  CardTable& table = GetCardTable();
  for (int32_t i = 0; i < table.cardCount; ++i) DrawCard(table.cards[i]);

  // Each entry queued before this step advances exactly once, also the one
  // that moves up when the entry ahead of it ends.
  const int32_t queued = table.flipCount;
  int32_t slot = 0;
  for (int32_t done = 0; done < queued; ++done) {
    if (!StepFlip(table, table.flips[slot])) {
      ++slot;
      continue;
    }
    for (int32_t j = slot + 1; j < table.flipCount; ++j) table.flips[j - 1] = table.flips[j];
    --table.flipCount;
  }
  return true;
}

int32_t CountFaceUp() {
  const CardTable& table = GetCardTable();
  int32_t count = 0;
  for (int32_t i = 0; i < table.cardCount; ++i) {
    if (!table.cards[i].faceDown) ++count;
  }
  return count;
}

int32_t FindFaceUp(int32_t n) {
  const CardTable& table = GetCardTable();
  int32_t seen = 0;
  for (int32_t i = 0; i < table.cardCount; ++i) {
    if (table.cards[i].faceDown) continue;
    if (seen == n) return i;
    ++seen;
  }
  return -1;
}

int32_t PickCard() {
  CardTable& table = GetCardTable();
  // A click during a flip is dropped, not kept for later.
  if (table.flipCount > 0) return -1;
  const MouseButtonState& left = GetMouseState().left;
  if (!left.pressEdge) return -1;

  const LogicalPoint press = LogicalPressPoint(left, GetAppState());
  for (int32_t i = 0; i < table.cardCount; ++i) {
    const TableCard& card = table.cards[i];
    if (!card.faceDown) continue;
    if (press.x < card.x - kCardHalfWidth || press.x >= card.x + kCardHalfWidth) continue;
    if (press.y < card.y - kCardHalfHeight || press.y >= card.y - kCardHalfHeight + kCardHeight) {
      continue;
    }
    QueueFlip(i);
    return i;
  }
  return -1;
}

bool RemoveCard(int32_t index) {
  CardTable& table = GetCardTable();
  if (index < 0 || index >= table.cardCount) return false;
  for (int32_t i = index + 1; i < table.cardCount; ++i) table.cards[i - 1] = table.cards[i];
  --table.cardCount;
  return true;
}

bool QueueFlip(int32_t index) {
  CardTable& table = GetCardTable();
  // The game never queues more than two flips or one for a card that is not
  // there; refusing such a call keeps the entries and the cards they point
  // at inside their arrays.
  if (table.flipCount >= kMaxFlips) return false;
  if (index < 0 || index >= table.cardCount) return false;
  FlipEntry& flip = table.flips[table.flipCount];
  flip.wasFaceDown = table.cards[index].faceDown;
  flip.cardIndex = index;
  flip.frame = 0;
  ++table.flipCount;
  return true;
}

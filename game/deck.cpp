#include "game/deck.h"

#include <cstdlib>

#include "app/debug_print.h"
#include "game/card_table.h"
#include "gfx/sprite_queue.h"
#include "sound/sound_table.h"

Deck& GetDeck() {
  static Deck* deck = new Deck();
  return *deck;
}

bool ResetDeck() {
  Deck& deck = GetDeck();
  deck.count = 0;
  for (int32_t suit = 0; suit < 4; ++suit) {
    for (int32_t rank = 1; rank <= 13; ++rank) {
      deck.cards[deck.count].suit = suit;
      deck.cards[deck.count].rank = static_cast<uint8_t>(rank);
      ++deck.count;
    }
  }
  deck.dealing = false;
  return true;
}

bool DrawRandomCard(DeckCard& card) {
  Deck& deck = GetDeck();
  if (deck.count < 1) return false;
  const int32_t index = std::rand() % deck.count;
  card = deck.cards[index];
  static const char* const kSuitLetters[4] = {"H", "S", "D", "C"};
  const char* letter = (card.suit >= 0 && card.suit < 4) ? kSuitLetters[card.suit] : "?";
  // The developer's trace of the deal; the number is the rank plus one.
  DebugPrint("%s %d\n", letter, card.rank + 1);
  for (int32_t i = index + 1; i < deck.count; ++i) deck.cards[i - 1] = deck.cards[i];
  --deck.count;
  return true;
}

namespace {

void DrawCardBack(float x, float y) {
  DrawShadowedSprite(0, kCardSheetTexture, x, y, kCardColour, 1.0f, 1.0f, 0.0f, kCardBackX,
                     kCardBackY, kCardWidth, kCardHeight);
}

}  // namespace

bool AnimateDeal() {
  Deck& deck = GetDeck();
  if (!deck.dealing) return true;

  // Nothing leaves the table during a deal, so the next card goes to the cell
  // numbered by the cards already lying there.
  const int32_t n = GetCardTable().cardCount;
  const int32_t targetX = kGridLeft + kGridStepX * (n % kGridColumns);
  const int32_t targetY = kGridTop + kGridStepY * (n / kGridColumns);

  DrawCardBack(static_cast<float>(kPileLeft), static_cast<float>(kPileTop));

  // The flying card is shown at t = 0, 1/3 and 2/3 of the way, all in single
  // precision, so it never shows in its own cell.
  const float t = static_cast<float>(deck.dealFrame) / static_cast<float>(kDealFramesPerCard);
  const float oneMinusT = 1.0f - t;
  const float towardsX = static_cast<float>(targetX) * t;
  const float fromX = static_cast<float>(kDeckPointX) * oneMinusT;
  const float towardsY = static_cast<float>(targetY) * t;
  const float fromY = static_cast<float>(kDeckPointY) * oneMinusT;
  const int32_t px = static_cast<int32_t>(towardsX + fromX);
  const int32_t py = static_cast<int32_t>(towardsY + fromY);
  DrawCardBack(static_cast<float>(px - kCardHalfWidth), static_cast<float>(py - kCardHalfHeight));

  ++deck.dealFrame;
  if (deck.dealFrame < kDealFramesPerCard) return true;
  deck.dealFrame = 0;

  // The sound goes with every second card: the first, the third, ... the 51st.
  if (deck.count % 2 == 0) PlaySoundSlot(kCardSound);

  DeckCard card;
  if (!DrawRandomCard(card)) return false;
  if (!AddCard(card.suit, card.rank, targetX, targetY)) return false;
  if (deck.count == 0) deck.dealing = false;
  return true;
}

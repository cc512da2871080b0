// Deck: the cards not dealt yet, and the deal that flies them one by one from
// the pile into the twelve-column grid of the card table.
#pragma once
#include <cstdint>

#include "game/card_table.h"

struct DeckCard {
  int32_t suit = 0;  // 0 hearts, 1 spades, 2 diamonds, 3 clubs
  uint8_t rank = 0;  // 1 ace to 13 king
};

inline constexpr int32_t kDeckSize = 52;
inline constexpr int32_t kGridColumns = 12;
// Centre of the grid's first cell and the distance between cells.
inline constexpr int32_t kGridLeft = 28;
inline constexpr int32_t kGridTop = 41;
inline constexpr int32_t kGridStepX = 53;
inline constexpr int32_t kGridStepY = 78;
// The pile, where every flying card starts, and the top-left corner it is drawn at.
inline constexpr int32_t kDeckPointX = 320;
inline constexpr int32_t kDeckPointY = 430;
inline constexpr int32_t kPileLeft = kDeckPointX - kCardHalfWidth;
inline constexpr int32_t kPileTop = kDeckPointY - kCardHalfHeight;
// Frames each card is shown flying before it lands.
inline constexpr int32_t kDealFramesPerCard = 3;

struct Deck {
  DeckCard cards[kDeckSize];  // the first count are undealt
  int32_t count = 0;          // set by ResetDeck before any other use
  bool dealing = false;       // set by the game flow to start a deal, cleared when it ends
  int32_t dealFrame = 0;      // frames shown of the card now flying, 0 to 2
};

// Created on the first call.
Deck& GetDeck();

// Refills the deck hearts ace to king, spades, diamonds, clubs, and stops any deal.
bool ResetDeck();
// Takes a card at random (rand() mod count) and writes a diagnostic line;
// false, with nothing changed, on an empty deck.
bool DrawRandomCard(DeckCard& card);
// One frame of the deal: draws the pile and the flying card, and lays a card
// on the table every third frame. False when a card cannot be taken or laid.
bool AnimateDeal();

// CardTable: the cards dealt and still in play, how they are drawn, the
// twelve-step flip animation, and the hit test of a fresh left click.
#pragma once
#include <cstdint>

#include "game/asset_slots.h"

// One card lying on the table.
struct TableCard {
  bool faceDown = true;     // shows its back; a card is laid face down
  int32_t suit = 0;         // 0 hearts, 1 spades, 2 diamonds, 3 clubs
  uint8_t rank = 0;         // 1 ace to 13 king
  int32_t x = 0;            // horizontal centre, logical pixels
  int32_t y = 0;            // vertical reference: the picture spans y - 37 to y + 38
  float widthScale = 1.0f;  // horizontal scale of the picture, animated by a flip
};

// One flip in progress, written by QueueFlip and advanced by DrawCardTable.
struct FlipEntry {
  bool wasFaceDown = false;  // the card's side when the flip was queued
  int32_t cardIndex = 0;     // index into CardTable::cards
  int32_t frame = 0;         // steps done so far, 0 to 11
};

inline constexpr int32_t kMaxTableCards = 52;
inline constexpr int32_t kMaxFlips = 2;
inline constexpr int32_t kFlipSteps = 12;
// Steps that squeeze the old side away; the rest open the new side.
inline constexpr int32_t kFlipHalf = kFlipSteps / 2;

// The card sheet (kCardSheetTexture): faces of 50 x 75 pixels, one row per
// suit, and the back that every face-down card shows.
inline constexpr int32_t kCardWidth = 50;
inline constexpr int32_t kCardHeight = 75;
// A card lies kCardHalfWidth either side of its x and from kCardHalfHeight
// above its y to the rest of its height (one pixel more) below.
inline constexpr int32_t kCardHalfWidth = kCardWidth / 2;
inline constexpr int32_t kCardHalfHeight = kCardHeight / 2;
inline constexpr int32_t kCardBackX = 0;
inline constexpr int32_t kCardBackY = 375;
inline constexpr uint32_t kCardColour = 0xFFFFFFFF;

struct CardTable {
  TableCard cards[kMaxTableCards];  // the first cardCount are in play, in the order laid
  int32_t cardCount = 0;
  FlipEntry flips[kMaxFlips];  // the first flipCount run, in the order queued
  int32_t flipCount = 0;
};

// Created empty on the first call.
CardTable& GetCardTable();

// Lays a card face down with its centre at (x, y); false when the table is full.
bool AddCard(int32_t suit, uint8_t rank, int32_t x, int32_t y);
// Queues every card's sprite, then advances each running flip by one step.
bool DrawCardTable();
int32_t CountFaceUp();
// The table index of the n-th face-up card (from 0) in table order, or -1.
int32_t FindFaceUp(int32_t n);
// Queues the flip of the face-down card under this frame's left click and
// returns its index; -1 when no pick is taken.
int32_t PickCard();
// Closes the gap; later cards keep their places on screen. False for an
// index outside the table.
bool RemoveCard(int32_t index);
// Starts turning the card over; the card changes only from the next flip
// step on. False, with nothing queued, for an index outside the table or
// when two flips already run.
bool QueueFlip(int32_t index);

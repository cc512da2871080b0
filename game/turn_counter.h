// TurnCounter: the turns of the current game, drawn at the lower right during
// play and in the middle on the result screen; also the digit writer that the
// ranking board shares.
#pragma once
#include <cstdint>

#include "game/asset_slots.h"

inline constexpr int32_t kMaxTurns = 999;
inline constexpr int32_t kCounterPlayX = 384;
inline constexpr int32_t kCounterPlayY = 384;
inline constexpr int32_t kDigitSize = 32;
inline constexpr int32_t kDashCellX = 320;
// The counter's field from its left edge: the units digit's cell, then the
// label, of kTurnLabelWidth x kTurnLabelHeight.
inline constexpr int32_t kCounterUnitsOffset = 64;
inline constexpr int32_t kTurnLabelOffset = 96;
inline constexpr int32_t kTurnLabelWidth = 128;
inline constexpr int32_t kTurnLabelHeight = 32;
inline constexpr uint32_t kNumberColour = 0xFFDDDDDD;
inline constexpr uint32_t kLabelColour = 0xFFFFC80E;

struct TurnCounter {
  int32_t count = 0;          // turns of the current game, 0 to 999
  bool visible = false;       // the panel is drawn
  int32_t x = kCounterPlayX;  // left edge of the three-digit field, logical pixels
  int32_t y = kCounterPlayY;  // top edge, logical pixels
};

// Created on the first call.
TurnCounter& GetTurnCounter();

// Draws the count and the label when visible.
bool DrawTurnCounter();

// Draws value in light grey digits, the units digit's cell with its left edge
// at unitsX and each further digit 32 pixels further left; 0 draws nothing.
void WriteNumber(uint32_t value, int32_t unitsX, int32_t top);
// How many digits WriteNumber draws for value.
int32_t DigitCount(uint32_t value);

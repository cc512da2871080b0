/*
 * Splits numbers into decimal digits and queues each as a shadowed sprite. The turn counter draws
 * its count this way, then its label, both placed from the shared counter's position.
 */
#include "game/turn_counter.h"

#include "gfx/sprite_queue.h"

TurnCounter& GetTurnCounter() {
  static TurnCounter* counter = new TurnCounter();
  return *counter;
}

int32_t DigitCount(uint32_t value) {
  int32_t digits = 0;
  for (; value > 0; value /= 10) ++digits;
  return digits;
}

// Takes digits off the low end, so 305 draws 5 at unitsX, 0 at unitsX - 32 and 3 at unitsX - 64,
// with no leading zeros.
void WriteNumber(uint32_t value, int32_t unitsX, int32_t top) {
  for (int32_t j = 0; value > 0; ++j, value /= 10) {
    const int32_t digit = static_cast<int32_t>(value % 10);
    DrawShadowedSprite(0, kDigitTexture, static_cast<float>(unitsX - kDigitSize * j),
                       static_cast<float>(top), kNumberColour, 1.0f, 1.0f, 0.0f, kDigitSize * digit,
                       0, kDigitSize, kDigitSize);
  }
}

bool DrawTurnCounter() {
  const TurnCounter& counter = GetTurnCounter();
  if (!counter.visible) return true;
  WriteNumber(static_cast<uint32_t>(counter.count), counter.x + kCounterUnitsOffset, counter.y);
  DrawShadowedSprite(0, kTurnLabelTexture, static_cast<float>(counter.x + kTurnLabelOffset),
                     static_cast<float>(counter.y), kLabelColour, 1.0f, 1.0f, 0.0f, 0, 0,
                     kTurnLabelWidth, kTurnLabelHeight);
  return true;
}

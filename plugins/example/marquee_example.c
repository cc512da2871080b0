/* An example menu-bar plug-in: it draws a short line of its own text, with a
 * small built-in pixel font, into the item the program gives it. Copy the
 * built library to data/Marquee.dll below the folder the game starts in. */
#include <stdint.h>
#include <string.h>

#include "marquee.h"

#define EXPORT __attribute__((visibility("default")))

static const char kText[] = "HAVE A GOOD GAME";
static int32_t gMaxBytes = 0;
static int32_t gItemId = 0;

/* 5 x 7 glyphs, one byte per row, the top five bits used. */
typedef struct Glyph {
  char letter;
  uint8_t rows[7];
} Glyph;

static const Glyph kGlyphs[] = {
    {'A', {0x70, 0x88, 0x88, 0xF8, 0x88, 0x88, 0x88}},
    {'D', {0xF0, 0x88, 0x88, 0x88, 0x88, 0x88, 0xF0}},
    {'E', {0xF8, 0x80, 0x80, 0xF0, 0x80, 0x80, 0xF8}},
    {'G', {0x70, 0x88, 0x80, 0xB8, 0x88, 0x88, 0x78}},
    {'H', {0x88, 0x88, 0x88, 0xF8, 0x88, 0x88, 0x88}},
    {'M', {0x88, 0xD8, 0xA8, 0xA8, 0x88, 0x88, 0x88}},
    {'O', {0x70, 0x88, 0x88, 0x88, 0x88, 0x88, 0x70}},
    {'V', {0x88, 0x88, 0x88, 0x88, 0x88, 0x50, 0x20}},
};

static const uint8_t* FindGlyph(char letter) {
  for (size_t i = 0; i < sizeof kGlyphs / sizeof kGlyphs[0]; ++i) {
    if (kGlyphs[i].letter == letter) return kGlyphs[i].rows;
  }
  return NULL;
}

static size_t TextLength(void) {
  size_t length = strlen(kText);
  /* The program says how many bytes of text it wants at most. */
  if (gMaxBytes > 0 && length > (size_t)gMaxBytes) length = (size_t)gMaxBytes;
  return length;
}

EXPORT void MQ_SetTextMaxBytes(int32_t maxBytes) { gMaxBytes = maxBytes; }

EXPORT void MQ_Initialize(void* window, int32_t reserved, int32_t itemId, int32_t value) {
  (void)window;
  (void)reserved;
  (void)value;
  gItemId = itemId;
}

EXPORT void MQ_Cleanup(void) { gItemId = 0; }

EXPORT void MQ_InitMenuItem(MqMeasureItem* item) {
  if (item == NULL) return;
  item->width = (uint32_t)(TextLength() * 6 + 12);
  item->height = 20;
}

EXPORT void MQ_DrawMenuItem(MqDrawItem* item) {
  if (item == NULL || item->pixels == NULL || item->stride < item->width * 4) return;
  const uint32_t ink = (item->state & MQ_ITEM_SELECTED) ? 0xFFFFFFFFu : 0xFF1E6B35u;
  const int32_t top = (item->height - 7) / 2;
  size_t length = TextLength();
  for (size_t i = 0; i < length; ++i) {
    const uint8_t* rows = FindGlyph(kText[i]);
    if (rows == NULL) continue;
    for (int32_t row = 0; row < 7; ++row) {
      for (int32_t column = 0; column < 5; ++column) {
        if (!(rows[row] & (0x80 >> column))) continue;
        int32_t x = 6 + (int32_t)i * 6 + column;
        int32_t y = top + row;
        if (x < 0 || y < 0 || x >= item->width || y >= item->height) continue;
        uint32_t* line = (uint32_t*)((uint8_t*)item->pixels + (size_t)y * (size_t)item->stride);
        line[x] = ink;
      }
    }
  }
}

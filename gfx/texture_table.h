// TextureTable: the textures sprites are drawn from, in 1024 numbered slots
// loaded from the bitmaps built into the program.
#pragma once
#include <cstdint>

#include "platform/graphics.h"

struct TextureSlot {
  bool inUse = false;
  uint32_t colourKey = 0;                     // the key given at load
  int32_t resourceId = 0;                     // the bitmap it was loaded from
  platform::TextureHandle texture = nullptr;  // owned while inUse
  int32_t width = 0;                          // size of the texture as loaded, in texels
  int32_t height = 0;
};

inline constexpr int32_t kTextureSlotCount = 1024;
inline constexpr uint32_t kKeyGreen = 0xFF00FF00;

struct TextureTable {
  TextureSlot slots[kTextureSlotCount];
};

TextureTable& GetTextureTable();
// Hands the bitmaps of these resources to the back end to decode while the
// rest of the start-up runs; LoadTexture still makes each texture, and
// reports a failure, at its own step.
void DecodeTexturesAhead(const int32_t* resourceIds, int32_t count);
bool LoadTexture(TextureTable& table, int32_t slot, int32_t resourceId);
bool ReleaseTextures(TextureTable& table);
// The texture a sprite of this slot draws with, or null when it draws nothing.
platform::TextureHandle FindTexture(const TextureTable& table, int32_t slot);

/*
 * Keeps a shared table that maps slot numbers to textures made from bitmap resources. Loading
 * fills a free slot, drawing looks the slot up, and releasing empties it for another load. The
 * device must exist before a load, while decoding ahead touches neither device nor table.
 */
#include "gfx/texture_table.h"

#include "gfx/graphics_device.h"
#include "platform/resources.h"

TextureTable& GetTextureTable() {
  static TextureTable* table = new TextureTable();
  return *table;
}

namespace {

bool FindBitmapBytes(int32_t resourceId, const uint8_t** bytes, size_t* size) {
  // Resource numbers are 16-bit.
  return platform::FindResourceBytes(platform::ResourceKind::Bitmap, resourceId & 0xFFFF, bytes,
                                     size);
}

}  // namespace

void DecodeTexturesAhead(const int32_t* resourceIds, int32_t count) {
  platform::PictureBytes pictures[platform::kMaxTexturesAhead];
  int32_t found = 0;
  // Bitmaps found are packed without gaps, and the bound on found keeps them within the array.
  for (int32_t i = 0; i < count && found < platform::kMaxTexturesAhead; ++i) {
    // One not found is left to LoadTexture to report.
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    if (FindBitmapBytes(resourceIds[i], &bytes, &size)) {
      pictures[found++] = platform::PictureBytes{bytes, size};
    }
  }
  platform::DecodeTexturesAhead(pictures, found, kKeyGreen);
}

bool LoadTexture(TextureTable& table, int32_t slot, int32_t resourceId) {
  if (slot < 0 || slot >= kTextureSlotCount) return false;
  TextureSlot& entry = table.slots[slot];
  // An occupied slot is refused, since overwriting its handle would lose the texture it owns.
  if (entry.inUse) return false;
  const uint8_t* bytes = nullptr;
  size_t size = 0;
  if (!FindBitmapBytes(resourceId, &bytes, &size)) {
    return false;
  }
  platform::TextureHandle texture =
      platform::CreateTextureFromImage(GetGraphicsDevice().device, bytes, size, kKeyGreen);
  if (texture == nullptr) return false;
  int32_t width = 0;
  int32_t height = 0;
  // The slot is still untouched here, so a texture without a readable size must be released at
  // once; nothing else holds its handle.
  if (!platform::GetTextureSize(texture, &width, &height)) {
    platform::ReleaseTexture(texture);
    return false;
  }
  entry.texture = texture;
  entry.width = width;
  entry.height = height;
  entry.inUse = true;
  entry.resourceId = resourceId;
  entry.colourKey = kKeyGreen;
  return true;
}

bool ReleaseTextures(TextureTable& table) {
  for (TextureSlot& entry : table.slots) {
    if (!entry.inUse) continue;
    platform::ReleaseTexture(entry.texture);
    entry.texture = nullptr;
    // Clearing inUse makes a repeated call skip the slot, so no texture is released twice.
    entry.inUse = false;
  }
  return true;
}

platform::TextureHandle FindTexture(const TextureTable& table, int32_t slot) {
  // Read as unsigned, so negative slots are out of range too.
  if (static_cast<uint32_t>(slot) >= static_cast<uint32_t>(kTextureSlotCount)) return nullptr;
  const TextureSlot& entry = table.slots[slot];
  return entry.inUse ? entry.texture : nullptr;
}

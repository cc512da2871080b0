#include "gfx/texture_table.h"

#include "gfx/graphics_device.h"
#include "platform/resources.h"

TextureTable& GetTextureTable() {
  static TextureTable* table = new TextureTable();
  return *table;
}

bool LoadTexture(TextureTable& table, int32_t slot, int32_t resourceId) {
  if (slot < 0 || slot >= kTextureSlotCount) return false;
  TextureSlot& entry = table.slots[slot];
  if (entry.inUse) return false;
  const uint8_t* bytes = nullptr;
  size_t size = 0;
  // Resource numbers are 16-bit.
  if (!platform::FindResourceBytes(platform::ResourceKind::Bitmap, resourceId & 0xFFFF, &bytes,
                                   &size)) {
    return false;
  }
  platform::TextureHandle texture =
      platform::CreateTextureFromImage(GetGraphicsDevice().device, bytes, size, kKeyGreen);
  if (texture == nullptr) return false;
  int32_t width = 0;
  int32_t height = 0;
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

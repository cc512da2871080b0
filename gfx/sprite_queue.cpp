#include "gfx/sprite_queue.h"

#include <algorithm>
#include <cmath>

#include "gfx/graphics_device.h"
#include "gfx/texture_table.h"

namespace {

SpriteQueue* CreateSpriteQueue() {
  // Default-initialised, not zero-filled: commands beyond the count mean
  // nothing, and a frame's hundred or so leave most of the 8192 untouched
  // and so not resident.
  SpriteQueue* queue = new SpriteQueue;
  queue->sprite = platform::CreateSpriteBatch(GetGraphicsDevice().device);
  queue->count = 0;
  return queue;
}

// Higher layers first; within a layer, push order.
bool DrawsBefore(const SpriteCommand& a, const SpriteCommand& b) {
  if (a.layer != b.layer) return a.layer > b.layer;
  return a.sequence < b.sequence;
}

}  // namespace

SpriteQueue& GetSpriteQueue() {
  static SpriteQueue* queue = CreateSpriteQueue();
  return *queue;
}

bool PushSprite(int32_t texture, float x, float y, int32_t layer, uint32_t colour, float scaleX,
                float scaleY, float rotation, int32_t srcX, int32_t srcY, int32_t srcW,
                int32_t srcH) {
  SpriteQueue& queue = GetSpriteQueue();
  if (queue.count >= kMaxSpriteCommands) return false;
  SpriteCommand& command = queue.commands[queue.count];
  command.sequence = queue.count;
  command.texture = texture;
  command.source = {srcX, srcY, srcX + srcW, srcY + srcH};
  command.x = x;
  command.y = y;
  command.layer = layer;
  command.colour = colour;
  command.scaleX = scaleX;
  command.scaleY = scaleY;
  command.rotation = rotation;
  ++queue.count;
  return true;
}

bool DrawShadowedSprite(int32_t layer, int32_t texture, float x, float y, uint32_t colour,
                        float scaleX, float scaleY, float rotation, int32_t srcX, int32_t srcY,
                        int32_t srcW, int32_t srcH) {
  const float shadowX = x + 2.0f;
  const float shadowY = y + 2.0f;
  if (!PushSprite(texture, shadowX, shadowY, layer, 0xFF000000, scaleX, scaleY, rotation, srcX,
                  srcY, srcW, srcH)) {
    return false;
  }
  return PushSprite(texture, x, y, layer, colour, scaleX, scaleY, rotation, srcX, srcY, srcW, srcH);
}

bool SortSpriteQueue() {
  SpriteQueue& queue = GetSpriteQueue();
  // The key is a total order (sequences are unique), so any correct sort gives
  // the one order; an in-place O(n log n) sort keeps a full queue cheap.
  std::sort(queue.commands, queue.commands + queue.count, DrawsBefore);
  return true;
}

platform::Matrix4 SpriteTransform(const SpriteCommand& command) {
  // Scale, then rotate about the source's top-left corner, then translate, in
  // the row-vector convention: p' = p * S * R * T.
  const volatile float degreesToRadians = 0.017453292f;
  const float theta = command.rotation * degreesToRadians;
  const float c = std::cos(theta);
  const float s = std::sin(theta);
  platform::Matrix4 m{};
  m.m[0][0] = command.scaleX * c;
  m.m[0][1] = command.scaleX * s;
  m.m[1][0] = -command.scaleY * s;
  m.m[1][1] = command.scaleY * c;
  m.m[2][2] = 1.0f;
  m.m[3][0] = command.x;
  m.m[3][1] = command.y;
  m.m[3][3] = 1.0f;
  return m;
}

bool FlushSpriteQueue() {
  SpriteQueue& queue = GetSpriteQueue();
  SortSpriteQueue();
  const TextureTable& textures = GetTextureTable();
  if (queue.sprite != nullptr) {
    platform::BeginSpriteBatch(queue.sprite);
    for (int32_t i = 0; i < queue.count; ++i) {
      const SpriteCommand& command = queue.commands[i];
      platform::TextureHandle texture = FindTexture(textures, command.texture);
      if (texture == nullptr) continue;
      platform::SetSpriteTransform(queue.sprite, SpriteTransform(command));
      platform::DrawSprite(queue.sprite, texture, command.source, command.colour);
    }
    platform::EndSpriteBatch(queue.sprite);
  }
  queue.count = 0;
  return true;
}

void ReleaseSpriteInterface(SpriteQueue& queue) {
  if (queue.sprite == nullptr) return;
  platform::ReleaseSpriteBatch(queue.sprite);
  queue.sprite = nullptr;
}

// SpriteQueue: every picture of a frame, queued by the game, put into layer
// order and drawn through one sprite batch when the frame is rendered.
#pragma once
#include <cstdint>

#include "platform/graphics.h"

struct SpriteCommand {
  int32_t sequence;             // queue index at push; breaks ties within a layer
  int32_t texture;              // texture slot
  platform::SpriteRect source;  // handed to the batch as it is
  float x;                      // logical screen position of the source's top-left corner
  float y;
  int32_t layer;    // higher layers are drawn first (further back)
  uint32_t colour;  // ARGB modulation colour
  float scaleX;
  float scaleY;
  float rotation;  // degrees, clockwise on the y-down screen
};

inline constexpr int32_t kMaxSpriteCommands = platform::kMaxSpritesPerFrame;

struct SpriteQueue {
  platform::SpriteBatchHandle sprite = nullptr;  // the batch, owned by the queue
  SpriteCommand commands[kMaxSpriteCommands];
  int32_t count = 0;  // commands queued since the last flush
};

// Created on first use, with its batch made on the graphics device.
SpriteQueue& GetSpriteQueue();

bool PushSprite(int32_t texture, float x, float y, int32_t layer, uint32_t colour, float scaleX,
                float scaleY, float rotation, int32_t srcX, int32_t srcY, int32_t srcW,
                int32_t srcH);
// Queues a black shadow 2 px down and right, then the sprite.
bool DrawShadowedSprite(int32_t layer, int32_t texture, float x, float y, uint32_t colour,
                        float scaleX, float scaleY, float rotation, int32_t srcX, int32_t srcY,
                        int32_t srcW, int32_t srcH);
bool SortSpriteQueue();
bool FlushSpriteQueue();
// The transform of one command: scale, rotate about the corner, translate.
platform::Matrix4 SpriteTransform(const SpriteCommand& command);
// Drops the batch at teardown.
void ReleaseSpriteInterface(SpriteQueue& queue);

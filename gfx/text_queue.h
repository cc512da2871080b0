// TextQueue: a per-frame queue of text lines drawn with one font after the
// sprites. Nothing in the game queues text; the queue and its font exist.
#pragma once
#include <cstdint>

#include "platform/graphics.h"

struct TextItem {
  char text[256];
  int32_t x;
  int32_t y;
  uint32_t colour;
};

inline constexpr int32_t kMaxTextItems = 256;

struct TextQueue {
  platform::FontHandle font = nullptr;
  TextItem items[kMaxTextItems];
  int32_t count = 0;
};

// Created on first use, with its font made on the graphics device.
TextQueue& GetTextQueue();
bool CreateTextFont(TextQueue& queue);
bool FlushTextQueue(TextQueue& queue);

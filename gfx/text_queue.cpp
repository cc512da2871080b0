/*
 * Keeps one shared queue of text lines, makes its font when the queue is first asked for, and
 * draws the lines in queue order at each flush.
 */
#include "gfx/text_queue.h"

#include "gfx/graphics_device.h"

namespace {
TextQueue* CreateTextQueue() {
  TextQueue* queue = new TextQueue();
  CreateTextFont(*queue);
  return queue;
}
}  // namespace

TextQueue& GetTextQueue() {
  static TextQueue* queue = CreateTextQueue();
  return *queue;
}

bool CreateTextFont(TextQueue& queue) {
  // A second call leaves the existing font handle and the queued lines as they are.
  if (queue.font != nullptr) return false;
  // 16 pixels high, normal weight, the default face for Japanese text.
  queue.font = platform::CreateTextFont(GetGraphicsDevice().device, 16, 400);
  queue.count = 0;
  return true;
}

bool FlushTextQueue(TextQueue& queue) {
  if (queue.font == nullptr) return true;
  for (int32_t i = 0; i < queue.count; ++i) {
    const TextItem& item = queue.items[i];
    platform::DrawTextLine(queue.font, item.text, item.x, item.y, item.colour);
  }
  queue.count = 0;
  return true;
}

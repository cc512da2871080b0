/* The menu-bar plug-in interface: the five entry points a plug-in library
 * exports and the records the program hands to it. Plain C, so a plug-in can
 * be built with any compiler that speaks the platform's C calling convention. */
#ifndef FLIPWELL_MARQUEE_H
#define FLIPWELL_MARQUEE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Asked once for the owner-drawn menu item's size: the plug-in fills width
 * and height in pixels. */
typedef struct MqMeasureItem {
  uint32_t itemId;
  uint32_t width;
  uint32_t height;
} MqMeasureItem;

/* The item's state bits in MqDrawItem.state. */
#define MQ_ITEM_SELECTED 0x1u
#define MQ_ITEM_DISABLED 0x4u

/* Asked whenever the item must be painted: the plug-in draws into pixels, a
 * buffer of width x height pixels of 0xAARRGGBB (premultiplied alpha), rows
 * stride bytes apart, which holds the menu bar's background on entry. */
typedef struct MqDrawItem {
  uint32_t itemId;
  uint32_t state;
  uint32_t* pixels;
  int32_t width;
  int32_t height;
  int32_t stride;
} MqDrawItem;

/* Entry point types, exported under the names "MQ_Initialize",
 * "MQ_Cleanup", "MQ_InitMenuItem", "MQ_DrawMenuItem", "MQ_SetTextMaxBytes". */
typedef void (*MqInitializeFn)(void* window, int32_t reserved, int32_t itemId, int32_t value);
typedef void (*MqCleanupFn)(void);
typedef void (*MqInitMenuItemFn)(MqMeasureItem* item);
typedef void (*MqDrawMenuItemFn)(MqDrawItem* item);
typedef void (*MqSetTextMaxBytesFn)(int32_t maxBytes);

#ifdef __cplusplus
}
#endif

#endif

// The numbered slots that start-up loads the pictures and sounds into, and
// that the game draws and plays them by, made from the rows of
// res/asset_list.h: a named constant for each slot and each resource
// number, and the lists start-up loads.
#pragma once
#include <cstdint>

#define FLIPWELL_BITMAP(name, resource, slot) inline constexpr int32_t name = slot;
#define FLIPWELL_WAVE(name, resource, slot, music) inline constexpr int32_t name = slot;
#define FLIPWELL_ICON(name, resource) inline constexpr int32_t name = resource;
#include "res/asset_list.h"
#undef FLIPWELL_BITMAP
#undef FLIPWELL_WAVE
#undef FLIPWELL_ICON

// A picture and the texture slot it is loaded into.
struct TextureAsset {
  int32_t slot;
  int32_t resource;  // a bitmap
};

// A sound and the sound slot it is loaded into.
struct SoundAsset {
  int32_t slot;
  uint16_t resource;  // a wave
  bool music;
};

#define FLIPWELL_BITMAP(name, resource, slot) {slot, resource},
#define FLIPWELL_WAVE(name, resource, slot, music)
#define FLIPWELL_ICON(name, resource)
inline constexpr TextureAsset kTextureAssets[] = {
#include "res/asset_list.h"
};
#undef FLIPWELL_BITMAP
#undef FLIPWELL_WAVE

#define FLIPWELL_BITMAP(name, resource, slot)
#define FLIPWELL_WAVE(name, resource, slot, music) {slot, resource, music},
inline constexpr SoundAsset kSoundAssets[] = {
#include "res/asset_list.h"
};
#undef FLIPWELL_BITMAP
#undef FLIPWELL_WAVE
#undef FLIPWELL_ICON

// Two rows sharing a slot would load one over the other.
template <typename Asset, int32_t count>
constexpr bool SlotsDiffer(const Asset (&assets)[count]) {
  for (int32_t i = 0; i < count; ++i) {
    for (int32_t j = i + 1; j < count; ++j) {
      if (assets[i].slot == assets[j].slot) return false;
    }
  }
  return true;
}
static_assert(SlotsDiffer(kTextureAssets) && SlotsDiffer(kSoundAssets));

// The resource loaded into a slot, or -1 for a slot no row fills.
constexpr int32_t TextureResource(int32_t slot) {
  for (const TextureAsset& asset : kTextureAssets) {
    if (asset.slot == slot) return asset.resource;
  }
  return -1;
}
constexpr int32_t SoundResource(int32_t slot) {
  for (const SoundAsset& asset : kSoundAssets) {
    if (asset.slot == slot) return asset.resource;
  }
  return -1;
}

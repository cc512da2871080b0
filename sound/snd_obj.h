// SndObj: one sound with several buffers on the same samples, so that an
// effect can overlap itself; built from a wave resource.
#pragma once
#include <cstdint>

#include "platform/audio.h"

// One zero-filled block: the fields, then bufferCount buffer handles.
struct SndObj {
  const uint8_t* sampleData;              // inside the resource image; used to refill a lost buffer
  uint32_t sampleBytes;                   // size of the "data" chunk
  int32_t bufferCount;                    // at least 1
  int32_t current;                        // index of the buffer used last
  platform::SoundBufferHandle buffers[];  // bufferCount entries
};

// Buffer counts of the two sound classes.
inline constexpr int32_t kEffectBufferCount = 32;
inline constexpr int32_t kMusicBufferCount = 1;

// Copies the sample bytes into the buffer through a lock.
bool FillSoundBuffer(platform::SoundBufferHandle buffer, const uint8_t* data, uint32_t bytes);
// A new buffer in the wave's own format holding its samples, or null.
platform::SoundBufferHandle CreateWaveBuffer(platform::SoundDeviceHandle device,
                                             int32_t resourceId);
// A new object of bufferCount buffers (at least 1), or null; nothing is left
// behind on failure.
SndObj* CreateSndObj(platform::SoundDeviceHandle device, int32_t resourceId, int32_t bufferCount);
void DestroySndObj(SndObj* obj);
// The buffer the next play sounds on, restored and refilled if it was lost;
// null when the object has none to give.
platform::SoundBufferHandle GetFreeBuffer(SndObj* obj);
// flags: DSBPLAY_LOOPING or 0; only one-buffer objects loop.
bool PlaySndObj(SndObj* obj, uint32_t flags);
// Clamps the attenuation to DSBVOLUME_MIN..DSBVOLUME_MAX and sets it on every buffer.
bool SetSndObjVolume(SndObj* obj, int32_t attenuation);

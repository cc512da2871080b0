// Wave images: walking a RIFF wave's chunks to its format block and sample
// bytes, and finding a wave resource built into the program.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/audio.h"

// What ParseWave finds inside an image. The pointers lie inside the image
// and stay valid as long as it does.
struct WaveChunks {
  const uint8_t* format = nullptr;      // body of the "fmt " chunk
  uint32_t formatBytes = 0;             // its size, at least kWaveFormatMinBytes
  const uint8_t* sampleData = nullptr;  // body of the "data" chunk
  uint32_t sampleBytes = 0;             // its size
};

// A format body must hold at least the fields up to the block alignment.
inline constexpr uint32_t kWaveFormatMinBytes = 14;

// Walks the chunks of the RIFF wave image of imageSize bytes. Never reads
// outside the image: a RIFF size reaching past the image's end is taken as
// ending there. On failure the outputs are empty and a line is written.
bool ParseWave(const uint8_t* image, size_t imageSize, WaveChunks* out);

// ParseWave of the wave resource with this number, with the diagnostic
// lines of every step that fails.
bool GetWaveResource(int32_t resourceId, WaveChunks* out);

// The format record of a "fmt " body of at least kWaveFormatMinBytes. A body
// too short to carry the bits per sample (the old 14-byte record) has them
// worked out from the block alignment and the channels.
platform::WaveFormat ReadWaveFormat(const uint8_t* body, uint32_t bytes);

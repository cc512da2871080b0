// Writes RIFF wave images with exactly the chunk layouts of the game's wave
// resources.
#pragma once
#include <QString>
#include <cstdint>
#include <vector>

namespace assetgen {

struct WaveLayout {
  int channels = 1;
  int samplesPerSecond = 44100;
  int bitsPerSample = 16;
  bool fmtWithExtraSize = false;  // an 18-byte "fmt " body ending in cbSize 0
  bool factChunk = false;         // a "fact" chunk (sample frames) before "data"
};

// Writes "RIFF", the payload size, "WAVE", then "fmt ", the optional "fact"
// and "data"; a pad byte follows a data body of odd size and is counted in
// the RIFF payload.
void WriteWave(const QString& path, const WaveLayout& layout,
               const std::vector<uint8_t>& sampleBytes);

// Converts samples in -1..1 to little-endian signed 16-bit bytes, rounding.
std::vector<uint8_t> To16Bit(const std::vector<double>& samples);
// Converts samples in -1..1 to unsigned 8-bit bytes (128 is silence),
// rounding; with dither, a small triangular noise from a fixed seed goes in
// first, so quiet passages hiss a little rather than buzz.
std::vector<uint8_t> To8Bit(const std::vector<double>& samples, bool dither);

}  // namespace assetgen

#include "sound/wave.h"

#include "app/debug_print.h"
#include "platform/little_endian.h"
#include "platform/resources.h"

namespace {

// Byte by byte rather than memcmp: the compiler folds a 4-byte memcmp into
// one load that AddressSanitizer does not check, and the bounds tests rely
// on every read of the image being checked.
bool IsTag(const uint8_t* p, const char* tag) {
  return p[0] == static_cast<uint8_t>(tag[0]) && p[1] == static_cast<uint8_t>(tag[1]) &&
         p[2] == static_cast<uint8_t>(tag[2]) && p[3] == static_cast<uint8_t>(tag[3]);
}

// The walk proper; ParseWave adds the line and clears the outputs on failure.
bool WalkChunks(const uint8_t* image, size_t imageSize, WaveChunks* found) {
  if (image == nullptr || imageSize < 12) return false;
  if (!IsTag(image, "RIFF") || !IsTag(image + 8, "WAVE")) return false;
  // Offsets are 64-bit so that sizes near 4 GiB cannot wrap around. A RIFF
  // size larger than the image is clamped rather than trusted, so a truncated
  // file still parses as far as its bytes go and no read leaves the image.
  uint64_t end = 8 + static_cast<uint64_t>(platform::ReadLittleEndian32(image + 4));
  if (end > imageSize) end = imageSize;
  uint64_t pos = 12;
  if (pos >= end) return false;
  for (;;) {
    if (pos + 8 > end) return false;
    const uint8_t* header = image + pos;
    uint32_t bodyBytes = platform::ReadLittleEndian32(header + 4);
    uint64_t bodyEnd = pos + 8 + bodyBytes;
    if (IsTag(header, "fmt ") && found->format == nullptr) {
      // A short format fails at once: a later "fmt " chunk is never looked for.
      if (bodyBytes < kWaveFormatMinBytes || bodyEnd > end) return false;
      found->format = header + 8;
      found->formatBytes = bodyBytes;
      if (found->sampleData != nullptr) return true;
    } else if (IsTag(header, "data") && found->sampleData == nullptr) {
      if (bodyEnd > end) return false;
      found->sampleData = header + 8;
      found->sampleBytes = bodyBytes;
      if (found->format != nullptr) return true;
    }
    // Bodies of odd size carry one pad byte.
    uint64_t next = bodyEnd + (bodyBytes & 1u);
    if (next >= end) return false;
    pos = next;
  }
}

}  // namespace

bool ParseWave(const uint8_t* image, size_t imageSize, WaveChunks* out) {
  WaveChunks found;
  if (!WalkChunks(image, imageSize, &found)) {
    *out = WaveChunks{};
    DebugPrint("Could not parse wave resource!\n");
    return false;
  }
  *out = found;
  return true;
}

bool GetWaveResource(int32_t resourceId, WaveChunks* out) {
  *out = WaveChunks{};
  const uint8_t* bytes = nullptr;
  size_t size = 0;
  // The platform hands out resources already loaded, so of the classic
  // find/load/lock steps only "not found" and "no bytes" can happen here.
  if (!platform::FindResourceBytes(platform::ResourceKind::Wave, resourceId, &bytes, &size)) {
    DebugPrint("Sound Resource not find! - %d -\n", static_cast<int>(resourceId));
  } else if (bytes == nullptr) {
    DebugPrint("Sound Resource not lock!\n");
  } else if (!ParseWave(bytes, size, out)) {
    DebugPrint("Sound Resource not check!\n");
  } else {
    return true;
  }
  DebugPrint("Could not get wave resource!\n");
  return false;
}

platform::WaveFormat ReadWaveFormat(const uint8_t* body, uint32_t bytes) {
  platform::WaveFormat format;
  if (body == nullptr || bytes < kWaveFormatMinBytes) return format;
  format.formatTag = platform::ReadLittleEndian16(body);
  format.channels = platform::ReadLittleEndian16(body + 2);
  format.samplesPerSecond = platform::ReadLittleEndian32(body + 4);
  format.averageBytesPerSecond = platform::ReadLittleEndian32(body + 8);
  format.blockAlign = platform::ReadLittleEndian16(body + 12);
  if (bytes >= 16) {
    format.bitsPerSample = platform::ReadLittleEndian16(body + 14);
  } else if (format.channels != 0) {
    format.bitsPerSample = static_cast<uint16_t>(format.blockAlign / format.channels * 8);
  }
  return format;
}

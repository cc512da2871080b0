// Builds RIFF wave images for the sound tests: whole chunks by hand, or a
// plain PCM wave of a given format and sample count.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace sound_test {

struct Chunk {
  std::string id;  // four characters
  std::vector<uint8_t> body;
  bool pad = true;         // write the pad byte after an odd body
  int64_t sizeField = -1;  // the size written in the header; -1: the body's size
};

inline void PutU16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  PutU16(out, value & 0xFFFF);
  PutU16(out, value >> 16);
}

inline void PutTag(std::vector<uint8_t>& out, const std::string& tag) {
  out.insert(out.end(), tag.begin(), tag.end());
}

// A "fmt " body: the fields up to the block alignment, then the bits when
// the body has room; extra bytes up to `bytes` are zero.
inline std::vector<uint8_t> FormatBody(uint16_t tag, uint16_t channels, uint32_t rate,
                                       uint16_t bits, uint32_t bytes = 16) {
  std::vector<uint8_t> body;
  uint16_t blockAlign = static_cast<uint16_t>(channels * (bits / 8));
  PutU16(body, tag);
  PutU16(body, channels);
  PutU32(body, rate);
  PutU32(body, rate * blockAlign);
  PutU16(body, blockAlign);
  PutU16(body, bits);
  body.resize(bytes, 0);
  return body;
}

// Distinct, recognisable sample bytes.
inline std::vector<uint8_t> SampleBytes(uint32_t count, uint8_t seed = 1) {
  std::vector<uint8_t> bytes(count);
  for (uint32_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
  return bytes;
}

// "RIFF", the size field (by default exactly what follows it), "WAVE", the
// chunks; `riffSize` overrides the size field.
inline std::vector<uint8_t> RiffImage(const std::vector<Chunk>& chunks, int64_t riffSize = -1,
                                      const std::string& form = "WAVE") {
  std::vector<uint8_t> payload;
  PutTag(payload, form);
  for (const Chunk& chunk : chunks) {
    PutTag(payload, chunk.id);
    PutU32(payload,
           static_cast<uint32_t>(chunk.sizeField >= 0 ? chunk.sizeField : chunk.body.size()));
    payload.insert(payload.end(), chunk.body.begin(), chunk.body.end());
    if (chunk.pad && chunk.body.size() % 2 == 1) payload.push_back(0);
  }
  std::vector<uint8_t> image;
  PutTag(image, "RIFF");
  PutU32(image, static_cast<uint32_t>(riffSize >= 0 ? riffSize : payload.size()));
  image.insert(image.end(), payload.begin(), payload.end());
  return image;
}

inline std::vector<uint8_t> PcmWave(uint16_t channels, uint32_t rate, uint16_t bits,
                                    const std::vector<uint8_t>& samples,
                                    uint32_t formatBytes = 16) {
  return RiffImage({{"fmt ", FormatBody(1, channels, rate, bits, formatBytes)}, {"data", samples}});
}

}  // namespace sound_test

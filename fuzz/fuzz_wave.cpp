// Fuzz target for the wave walk: any bytes go through ParseWave and, when a
// format is found, ReadWaveFormat. Whatever the input, every read stays
// inside the image (AddressSanitizer sees libFuzzer's exactly sized copy),
// and a success points at whole "fmt " and "data" bodies inside the RIFF
// payload, as the sound objects copy them without further checks.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_check.h"
#include "platform/little_endian.h"
#include "sound/wave.h"

namespace {

bool IsTag(const uint8_t* p, const char* tag) {
  return p[0] == static_cast<uint8_t>(tag[0]) && p[1] == static_cast<uint8_t>(tag[1]) &&
         p[2] == static_cast<uint8_t>(tag[2]) && p[3] == static_cast<uint8_t>(tag[3]);
}

// The body lies, with its chunk header before it, wholly inside the payload
// that ends at payloadEnd bytes into the image.
void CheckChunk(const uint8_t* image, size_t payloadEnd, const uint8_t* body, uint32_t bytes,
                const char* tag) {
  FUZZ_CHECK(body != nullptr);
  FUZZ_CHECK(body >= image + 12 + 8);
  const size_t offset = static_cast<size_t>(body - image);
  FUZZ_CHECK(offset <= payloadEnd && bytes <= payloadEnd - offset);
  FUZZ_CHECK(IsTag(body - 8, tag));
  FUZZ_CHECK(platform::ReadLittleEndian32(body - 4) == bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WaveChunks found;
  found.formatBytes = 77;  // so that a failure must clear every output
  if (!ParseWave(data, size, &found)) {
    FUZZ_CHECK(found.format == nullptr && found.formatBytes == 0);
    FUZZ_CHECK(found.sampleData == nullptr && found.sampleBytes == 0);
    return 0;
  }

  FUZZ_CHECK(size >= 12);
  FUZZ_CHECK(IsTag(data, "RIFF") && IsTag(data + 8, "WAVE"));
  uint64_t payloadEnd = 8 + static_cast<uint64_t>(platform::ReadLittleEndian32(data + 4));
  if (payloadEnd > size) payloadEnd = size;
  CheckChunk(data, static_cast<size_t>(payloadEnd), found.format, found.formatBytes, "fmt ");
  FUZZ_CHECK(found.formatBytes >= kWaveFormatMinBytes);
  CheckChunk(data, static_cast<size_t>(payloadEnd), found.sampleData, found.sampleBytes, "data");

  const platform::WaveFormat format = ReadWaveFormat(found.format, found.formatBytes);
  // A sound object copies every sample byte into its buffer; reading them
  // all here lets AddressSanitizer check the whole range.
  uint32_t sum = format.formatTag + format.channels + format.bitsPerSample;
  for (uint32_t i = 0; i < found.sampleBytes; ++i) sum += found.sampleData[i];
  volatile uint32_t sink = sum;
  (void)sink;
  return 0;
}

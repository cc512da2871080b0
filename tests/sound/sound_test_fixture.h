// The sound tests' fixture: a fresh fake platform, fake audio and sound
// table, with wave resources of the program's four formats and sizes.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/fake/fake_audio.h"
#include "platform/fake/fake_platform.h"
#include "sound/sound_table.h"
#include "tests/sound/wave_images.h"

namespace sound_test {

// The program's four waves: format and sample byte count.
struct WaveShape {
  int32_t id;
  uint16_t channels;
  uint32_t rate;
  uint16_t bits;
  uint32_t sampleBytes;
};
inline constexpr WaveShape kProgramWaves[] = {
    {300, 1, 44100, 16, 26230},
    {301, 1, 44100, 16, 46510},
    {303, 1, 22050, 8, 10341},
    {304, 2, 11025, 8, 1080450},
};

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::ResetFake();
    fake::ResetFakeAudio();
    GetSoundTable() = SoundTable{};
    for (const WaveShape& wave : kProgramWaves) {
      std::vector<uint8_t> samples = SampleBytes(wave.sampleBytes, static_cast<uint8_t>(wave.id));
      std::vector<Chunk> chunks;
      if (wave.id == 303) {
        // As the program's own wave has it: a "fact" chunk before an odd "data".
        chunks = {{"fmt ", FormatBody(1, wave.channels, wave.rate, wave.bits)},
                  {"fact", {0, 0, 0, 0}},
                  {"data", samples}};
      } else {
        uint32_t formatBytes = wave.id == 304 ? 18 : 16;
        chunks = {{"fmt ", FormatBody(1, wave.channels, wave.rate, wave.bits, formatBytes)},
                  {"data", samples}};
      }
      SetWave(wave.id, RiffImage(chunks));
      samplesById[wave.id] = samples;
    }
  }

  void TearDown() override {
    ReleaseSounds(GetSoundTable());
    GetSoundTable() = SoundTable{};
    fake::ResetFakeAudio();
    fake::ResetFake();
  }

  static void SetWave(int32_t id, std::vector<uint8_t> image) {
    fake::Fake().resourceOverrides[{static_cast<int>(platform::ResourceKind::Wave), id}] =
        std::move(image);
  }

  static std::vector<std::string>& Lines() { return fake::Fake().debugLines; }
  static fake::FakeAudio& Audio() { return fake::FakeAudioState(); }
  static fake::FakeSoundBuffer& Buffer(platform::SoundBufferHandle handle) {
    return *fake::SoundBufferOf(handle);
  }

  std::map<int32_t, std::vector<uint8_t>> samplesById;
};

}  // namespace sound_test

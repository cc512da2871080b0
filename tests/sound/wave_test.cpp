// ParseWave and GetWaveResource: the chunk walk over hand-made and built
// images, its bounds, and the diagnostic lines of a failed look-up.
#include "sound/wave.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/fake/fake_platform.h"
#include "tests/sound/wave_images.h"

using sound_test::Chunk;
using sound_test::FormatBody;
using sound_test::RiffImage;
using sound_test::SampleBytes;

namespace {

// The image in a heap block of exactly its size, so that a read past its end
// lands in AddressSanitizer's red zone instead of in spare capacity.
struct ExactImage {
  explicit ExactImage(const std::vector<uint8_t>& bytes)
      : size(bytes.size()), data(new uint8_t[bytes.empty() ? 1 : bytes.size()]) {
    if (!bytes.empty()) std::memcpy(data.get(), bytes.data(), bytes.size());
  }
  size_t size;
  std::unique_ptr<uint8_t[]> data;
};

std::vector<uint8_t> ReadFixture(const std::string& name) {
  std::ifstream file(std::string(FLIPWELL_SOURCE_DIR) + "/tests/data/waves/" + name,
                     std::ios::binary);
  EXPECT_TRUE(file.good()) << name;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

class WaveTest : public ::testing::Test {
 protected:
  void SetUp() override { fake::ResetFake(); }

  // Parses, checks the line written, and returns the offsets of what was found.
  bool Parse(const std::vector<uint8_t>& bytes, WaveChunks* out, size_t* formatAt = nullptr,
             size_t* dataAt = nullptr) {
    ExactImage image(bytes);
    fake::Fake().debugLines.clear();
    bool ok = ParseWave(image.data.get(), image.size, out);
    if (ok) {
      EXPECT_TRUE(fake::Fake().debugLines.empty());
      if (formatAt) *formatAt = static_cast<size_t>(out->format - image.data.get());
      if (dataAt) *dataAt = static_cast<size_t>(out->sampleData - image.data.get());
    } else {
      EXPECT_EQ(fake::Fake().debugLines,
                std::vector<std::string>{"Could not parse wave resource!\n"});
      EXPECT_EQ(out->format, nullptr);
      EXPECT_EQ(out->sampleData, nullptr);
      EXPECT_EQ(out->sampleBytes, 0u);
    }
    return ok;
  }
};

struct FixtureCase {
  const char* file;
  bool parses;
  size_t formatAt;  // offsets inside the image when it parses
  size_t dataAt;
  uint32_t sampleBytes;
};

TEST_F(WaveTest, HandMadeImages) {
  const FixtureCase cases[] = {
      {"fmt_body_12.wav", false, 0, 0, 0},
      {"data_before_fmt.wav", true, 68, 20, 40},
      // The 3-byte "fact" body is followed by its pad byte: the "data" header is at 48.
      {"odd_fact_chunk.wav", true, 20, 56, 33},
      {"form_not_wave.wav", false, 0, 0, 0},
      {"riff_size_no_chunks.wav", false, 0, 0, 0},
      {"header_past_payload.wav", false, 0, 0, 0},
      {"data_past_payload.wav", false, 0, 0, 0},
      {"riff_size_past_image.wav", true, 20, 44, 40},
      {"data_cut_short.wav", false, 0, 0, 0},
  };
  for (const FixtureCase& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<uint8_t> bytes = ReadFixture(c.file);
    ASSERT_FALSE(bytes.empty());
    WaveChunks out;
    size_t formatAt = 0;
    size_t dataAt = 0;
    ASSERT_EQ(Parse(bytes, &out, &formatAt, &dataAt), c.parses);
    if (!c.parses) continue;
    EXPECT_EQ(formatAt, c.formatAt);
    EXPECT_EQ(out.formatBytes, 16u);
    EXPECT_EQ(dataAt, c.dataAt);
    EXPECT_EQ(out.sampleBytes, c.sampleBytes);
  }
}

struct BuiltCase {
  const char* name;
  std::vector<uint8_t> image;
  bool parses;
};

std::vector<BuiltCase> BuiltCases() {
  std::vector<uint8_t> fmt16 = FormatBody(1, 1, 44100, 16);
  std::vector<uint8_t> samples = SampleBytes(10);
  std::vector<uint8_t> good = RiffImage({{"fmt ", fmt16}, {"data", samples}});
  std::vector<uint8_t> riffOnly(good.begin(), good.begin() + 8);
  std::vector<uint8_t> notRiff = good;
  std::memcpy(notRiff.data(), "RIFX", 4);
  // The image ends four bytes into a chunk header, and so does the payload.
  std::vector<uint8_t> partialHeader = RiffImage({{"fmt ", fmt16}});
  partialHeader.insert(partialHeader.end(), {'d', 'a', 't', 'a'});
  partialHeader[4] = static_cast<uint8_t>(partialHeader.size() - 8);
  return {
      {"plain", good, true},
      {"shorter than the RIFF header", riffOnly, false},
      {"empty image", {}, false},
      {"not RIFF", notRiff, false},
      {"image ends inside a chunk header", partialHeader, false},
      {"RIFF size 0", RiffImage({{"fmt ", fmt16}, {"data", samples}}, 0), false},
      {"14-byte format is enough",
       RiffImage({{"fmt ", FormatBody(1, 1, 8000, 8, 14)}, {"data", samples}}), true},
      {"13-byte format fails",
       RiffImage({{"fmt ", FormatBody(1, 1, 8000, 8, 13)}, {"data", samples}}), false},
      // The first "fmt " decides: a good one later does not rescue a short one.
      {"short format before a good one",
       RiffImage({{"fmt ", FormatBody(1, 1, 8000, 8, 12)}, {"fmt ", fmt16}, {"data", samples}}),
       false},
      // A later "fmt " is skipped unread, however short.
      {"short format after a good one",
       RiffImage({{"fmt ", fmt16}, {"fmt ", {1, 2}}, {"data", samples}}), true},
      {"no data chunk", RiffImage({{"fmt ", fmt16}, {"LIST", SampleBytes(6)}}), false},
      {"no format chunk", RiffImage({{"data", samples}, {"LIST", SampleBytes(6)}}), false},
      // Once both are known the walk stops: what follows may be garbage.
      {"garbage after both chunks",
       RiffImage({{"fmt ", fmt16}, {"data", samples}, {"JUNK", {}, true, 0xFFFFFFF0}}), true},
      // An odd "data" body at the very end of the payload needs no pad byte.
      {"odd data body without pad at the end",
       RiffImage({{"fmt ", fmt16}, {"data", SampleBytes(9), false}}), true},
      // A writer that forgot the pad byte after an odd chunk: the walk lands
      // one byte early on a header it does not recognise and runs off the end.
      {"missing pad byte",
       RiffImage({{"fact", {1, 2, 3}, false}, {"fmt ", fmt16}, {"data", samples}}), false},
      {"skipped chunk runs past the end",
       RiffImage({{"fmt ", fmt16}, {"LIST", SampleBytes(4), true, 400}}), false},
      {"format body past the end", RiffImage({{"data", samples}, {"fmt ", fmt16, true, 17}}),
       false},
      {"data body past the end", RiffImage({{"fmt ", fmt16}, {"data", samples, true, 11}}), false},
      // Sizes near 4 GiB must not wrap the offsets back into the image.
      {"chunk size near 4 GiB",
       RiffImage({{"LIST", {}, true, 0xFFFFFFFF}, {"fmt ", fmt16}, {"data", samples}}), false},
      {"data size near 4 GiB", RiffImage({{"fmt ", fmt16}, {"data", samples, true, 0xFFFFFFF8}}),
       false},
      {"RIFF size near 4 GiB is clamped",
       RiffImage({{"fmt ", fmt16}, {"data", samples}}, 0xFFFFFFFF), true},
  };
}

TEST_F(WaveTest, BuiltImages) {
  for (const BuiltCase& c : BuiltCases()) {
    SCOPED_TRACE(c.name);
    WaveChunks out;
    EXPECT_EQ(Parse(c.image, &out), c.parses);
  }
}

TEST_F(WaveTest, OutputsPointIntoTheImage) {
  std::vector<uint8_t> samples = SampleBytes(9);
  std::vector<uint8_t> bytes = RiffImage({{"LIST", SampleBytes(5)},
                                          {"data", samples},
                                          {"fact", {4, 3, 2}},
                                          {"fmt ", FormatBody(1, 2, 11025, 8, 18)}});
  WaveChunks out;
  size_t formatAt = 0;
  size_t dataAt = 0;
  ASSERT_TRUE(Parse(bytes, &out, &formatAt, &dataAt));
  // LIST: 12 + 8 + 5 + pad = 26; data: 26 + 8 + 9 + pad = 44; fact: 44 + 8 + 3 + pad = 56.
  EXPECT_EQ(dataAt, 34u);
  EXPECT_EQ(out.sampleBytes, 9u);
  EXPECT_EQ(formatAt, 64u);
  EXPECT_EQ(out.formatBytes, 18u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 34, bytes.begin() + 43), samples);
}

TEST(WaveFormatTest, ReadsTheFieldsAndWorksOutMissingBits) {
  platform::WaveFormat stereo = ReadWaveFormat(FormatBody(1, 2, 11025, 8, 18).data(), 18);
  EXPECT_EQ(stereo.formatTag, 1);
  EXPECT_EQ(stereo.channels, 2);
  EXPECT_EQ(stereo.samplesPerSecond, 11025u);
  EXPECT_EQ(stereo.averageBytesPerSecond, 22050u);
  EXPECT_EQ(stereo.blockAlign, 2);
  EXPECT_EQ(stereo.bitsPerSample, 8);
  EXPECT_TRUE(platform::IsSupportedWaveFormat(stereo));

  // The old 14-byte record has no bits field: 4 bytes per frame over 2 channels is 16 bits.
  std::vector<uint8_t> old = FormatBody(1, 2, 44100, 16, 14);
  platform::WaveFormat fromOld = ReadWaveFormat(old.data(), 14);
  EXPECT_EQ(fromOld.bitsPerSample, 16);
  EXPECT_TRUE(platform::IsSupportedWaveFormat(fromOld));
}

class WaveResourceTest : public ::testing::Test {
 protected:
  void SetUp() override { fake::ResetFake(); }
  void TearDown() override { fake::ResetFake(); }
};

TEST_F(WaveResourceTest, FindsAndParsesTheResource) {
  std::vector<uint8_t> samples = SampleBytes(20);
  fake::Fake().resourceOverrides[{static_cast<int>(platform::ResourceKind::Wave), 777}] =
      sound_test::PcmWave(1, 22050, 8, samples);
  WaveChunks out;
  ASSERT_TRUE(GetWaveResource(777, &out));
  ASSERT_EQ(out.sampleBytes, 20u);
  EXPECT_EQ(std::memcmp(out.sampleData, samples.data(), 20), 0);
  EXPECT_TRUE(fake::Fake().debugLines.empty());
}

TEST_F(WaveResourceTest, FailuresWriteEveryLevelInnermostFirst) {
  WaveChunks out;
  // An empty override marks the resource as missing.
  fake::Fake().resourceOverrides[{static_cast<int>(platform::ResourceKind::Wave), 305}] = {};
  EXPECT_FALSE(GetWaveResource(305, &out));
  EXPECT_EQ(fake::Fake().debugLines, (std::vector<std::string>{"Sound Resource not find! - 305 -\n",
                                                               "Could not get wave resource!\n"}));

  fake::Fake().debugLines.clear();
  fake::Fake().resourceOverrides[{static_cast<int>(platform::ResourceKind::Wave), 306}] =
      ReadFixture("fmt_body_12.wav");
  EXPECT_FALSE(GetWaveResource(306, &out));
  EXPECT_EQ(fake::Fake().debugLines, (std::vector<std::string>{"Could not parse wave resource!\n",
                                                               "Sound Resource not check!\n",
                                                               "Could not get wave resource!\n"}));
  EXPECT_EQ(out.sampleData, nullptr);
}

}  // namespace

// The audio service on OpenAL Soft, with OpenAL's null back end (and its
// wave writer where the output itself is checked), configured through
// OpenAL's own environment only.
#include "platform/qt/audio_openal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/qt/qt_test_access.h"
#include "sound/snd_obj.h"
#include "sound/sound_table.h"
#include "sound/wave.h"

extern char** environ;

namespace {

// Run directly (not through ctest), the tests still need a back end that
// works without a sound card; ctest's own choice is kept.
const bool kNullDriverByDefault = setenv("ALSOFT_DRIVERS", "null", 0) == 0;

constexpr platform::WaveFormat Pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
  platform::WaveFormat format;
  format.formatTag = platform::WAVE_FORMAT_PCM;
  format.channels = channels;
  format.samplesPerSecond = rate;
  format.blockAlign = static_cast<uint16_t>(channels * bits / 8);
  format.averageBytesPerSecond = rate * format.blockAlign;
  format.bitsPerSample = bits;
  return format;
}

constexpr platform::WaveFormat kMono16 = Pcm(1, 44100, 16);

// Waits for the mixer, which runs on its own thread at the pace of real
// time even on the null back end. Generous: this is no timing test.
bool WaitUntil(const std::function<bool()>& done, int milliseconds = 5000) {
  for (int waited = 0; waited < milliseconds; waited += 5) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

bool IsPlaying(platform::SoundBufferHandle buffer) {
  uint32_t status = 0;
  EXPECT_TRUE(platform::GetSoundBufferStatus(buffer, &status));
  EXPECT_EQ(status & platform::DSBSTATUS_BUFFERLOST, 0u);
  return (status & platform::DSBSTATUS_PLAYING) != 0;
}

platform::OpenAlSourceView View(platform::SoundBufferHandle buffer) {
  platform::OpenAlSourceView view;
  EXPECT_TRUE(platform::ViewOpenAlSource(buffer, &view));
  return view;
}

// A 16-bit mono 44100 Hz sine of the given length, filled through a lock.
platform::SoundBufferHandle MakeTone(platform::SoundDeviceHandle device, int milliseconds) {
  uint32_t frames = 44100u * static_cast<uint32_t>(milliseconds) / 1000u;
  platform::SoundBufferHandle buffer = platform::CreateSoundBuffer(device, kMono16, frames * 2);
  if (buffer == nullptr) return nullptr;
  void* part1 = nullptr;
  void* part2 = nullptr;
  uint32_t bytes1 = 0;
  uint32_t bytes2 = 0;
  if (!platform::LockSoundBuffer(buffer, 0, frames * 2, &part1, &bytes1, &part2, &bytes2))
    return nullptr;
  EXPECT_EQ(bytes1, frames * 2);
  EXPECT_EQ(bytes2, 0u);
  auto* samples = static_cast<int16_t*>(part1);
  for (uint32_t i = 0; i < frames; ++i) {
    samples[i] =
        static_cast<int16_t>(12000.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * i / 44100.0));
  }
  EXPECT_TRUE(platform::UnlockSoundBuffer(buffer, part1, bytes1, part2, bytes2));
  return buffer;
}

// OpenAL reads its configuration once per process, so a test that needs a
// back end of its own runs itself again in a fresh process, with OpenAL's
// variables (and the program's logging rules) set as given and no others.
// Returns the child's exit code.
int RunThisTestWith(const std::vector<std::string>& openAlSettings) {
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string filter =
      std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, "ALSOFT_", 7) != 0 &&
        std::strncmp(*entry, "QT_LOGGING_RULES=", 17) != 0) {
      env.emplace_back(*entry);
    }
  }
  env.insert(env.end(), openAlSettings.begin(), openAlSettings.end());
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string exe = "/proc/self/exe";
  char* argv[] = {exe.data(), filter.data(), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool RunsWithDrivers(const char* drivers) {
  const char* current = std::getenv("ALSOFT_DRIVERS");
  return current != nullptr && std::strcmp(current, drivers) == 0;
}

class OpenAlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kNullDriverByDefault);
    device = platform::OpenSoundOutput(nullptr);
    ASSERT_NE(device, nullptr) << "OpenAL Soft's null back end did not open";
  }
  void TearDown() override {
    for (platform::SoundBufferHandle buffer : made) platform::ReleaseSoundBuffer(buffer);
    platform::CloseSoundOutput(device);
  }
  platform::SoundBufferHandle Keep(platform::SoundBufferHandle buffer) {
    if (buffer != nullptr) made.push_back(buffer);
    return buffer;
  }

  platform::SoundDeviceHandle device = nullptr;
  std::vector<platform::SoundBufferHandle> made;
};

TEST_F(OpenAlTest, BuffersTakeTheWavesOwnFormat) {
  for (uint16_t bits : {8, 16}) {
    for (uint16_t channels : {1, 2}) {
      for (uint32_t rate : {8000u, 11025u, 22050u, 44100u, 48000u, 96000u}) {
        SCOPED_TRACE(testing::Message()
                     << bits << " bits, " << channels << " channels, " << rate << " Hz");
        platform::SoundBufferHandle buffer =
            platform::CreateSoundBuffer(device, Pcm(channels, rate, bits), 4000);
        ASSERT_NE(buffer, nullptr);
        platform::ReleaseSoundBuffer(buffer);
      }
    }
  }
  // An odd byte count is fine: a partial last frame is simply not played.
  EXPECT_NE(Keep(platform::CreateSoundBuffer(device, Pcm(2, 11025, 16), 4001)), nullptr);
}

TEST_F(OpenAlTest, RefusesWhatItCannotPlay) {
  platform::WaveFormat floatFormat = kMono16;
  floatFormat.formatTag = 3;
  platform::WaveFormat badAlign = kMono16;
  badAlign.blockAlign = 4;
  platform::WaveFormat noRate = kMono16;
  noRate.samplesPerSecond = 0;
  const platform::WaveFormat refused[] = {floatFormat,      Pcm(1, 44100, 24), Pcm(3, 44100, 16),
                                          Pcm(0, 44100, 8), badAlign,          noRate};
  for (const platform::WaveFormat& format : refused) {
    EXPECT_EQ(platform::CreateSoundBuffer(device, format, 4000), nullptr);
  }
  EXPECT_EQ(platform::CreateSoundBuffer(device, kMono16, 0), nullptr);
  EXPECT_EQ(platform::CreateSoundBuffer(device, kMono16, 3), nullptr);
  EXPECT_EQ(platform::CreateSoundBuffer(nullptr, kMono16, 4000), nullptr);
  EXPECT_NE(Keep(platform::CreateSoundBuffer(device, kMono16, 4)), nullptr);
}

// The samples live only in OpenAL's buffer, so a lock takes the whole buffer.
TEST_F(OpenAlTest, LockHandsOutTheWholeBufferOnly) {
  platform::SoundBufferHandle buffer = Keep(platform::CreateSoundBuffer(device, kMono16, 12));
  ASSERT_NE(buffer, nullptr);
  void* p1 = nullptr;
  void* p2 = nullptr;
  uint32_t n1 = 0;
  uint32_t n2 = 0;
  EXPECT_FALSE(platform::LockSoundBuffer(buffer, 6, 10, &p1, &n1, &p2, &n2));
  EXPECT_FALSE(platform::LockSoundBuffer(buffer, 0, 10, &p1, &n1, &p2, &n2));
  EXPECT_FALSE(platform::LockSoundBuffer(buffer, 0, 13, &p1, &n1, &p2, &n2));
  EXPECT_FALSE(platform::LockSoundBuffer(buffer, 0, 0, &p1, &n1, &p2, &n2));
  ASSERT_TRUE(platform::LockSoundBuffer(buffer, 0, 12, &p1, &n1, &p2, &n2));
  EXPECT_NE(p1, nullptr);
  EXPECT_EQ(n1, 12u);
  EXPECT_EQ(p2, nullptr);
  EXPECT_EQ(n2, 0u);
  void* q1 = nullptr;
  void* q2 = nullptr;
  uint32_t m1 = 0;
  uint32_t m2 = 0;
  EXPECT_FALSE(platform::LockSoundBuffer(buffer, 0, 12, &q1, &m1, &q2, &m2));  // already locked
  EXPECT_TRUE(platform::UnlockSoundBuffer(buffer, p1, n1, p2, n2));
  EXPECT_FALSE(platform::UnlockSoundBuffer(buffer, p1, n1, p2, n2));
  ASSERT_TRUE(platform::LockSoundBuffer(buffer, 0, 12, &q1, &m1, &q2, &m2));
  EXPECT_TRUE(platform::UnlockSoundBuffer(buffer, q1, m1, q2, m2));
}

// Every lock hands out the format's silence, whatever was written at the
// last. 8-bit silence is 0x80, 16-bit silence 0.
TEST_F(OpenAlTest, EveryLockHandsOutSilence) {
  struct Case {
    platform::WaveFormat format;
    uint8_t silence;
  };
  for (const Case& c : {Case{Pcm(2, 11025, 8), 0x80}, Case{kMono16, 0}}) {
    SCOPED_TRACE(c.format.bitsPerSample);
    platform::SoundBufferHandle buffer = Keep(platform::CreateSoundBuffer(device, c.format, 4096));
    ASSERT_NE(buffer, nullptr);
    for (int lock = 0; lock < 3; ++lock) {
      SCOPED_TRACE(lock);
      void* p1 = nullptr;
      void* p2 = nullptr;
      uint32_t n1 = 0;
      uint32_t n2 = 0;
      ASSERT_TRUE(platform::LockSoundBuffer(buffer, 0, 4096, &p1, &n1, &p2, &n2));
      ASSERT_EQ(n1, 4096u);
      auto* bytes = static_cast<uint8_t*>(p1);
      EXPECT_EQ(std::count(bytes, bytes + n1, c.silence), 4096);
      std::fill(bytes, bytes + n1, static_cast<uint8_t>(0x11 * (lock + 1)));
      ASSERT_TRUE(platform::UnlockSoundBuffer(buffer, p1, n1, p2, n2));
    }
  }
}

TEST_F(OpenAlTest, PlaysOnceEndsByItselfAndPlaysAgainFromTheStart) {
  platform::SoundBufferHandle tone = Keep(MakeTone(device, 150));
  ASSERT_NE(tone, nullptr);
  EXPECT_FALSE(IsPlaying(tone));
  ASSERT_TRUE(platform::PlaySoundBuffer(tone, false));
  EXPECT_TRUE(IsPlaying(tone));
  EXPECT_FALSE(View(tone).looping);
  ASSERT_TRUE(WaitUntil([&] { return !IsPlaying(tone); })) << "a sound played once did not end";
  ASSERT_TRUE(platform::PlaySoundBuffer(tone, false));
  EXPECT_TRUE(IsPlaying(tone));
  EXPECT_LT(View(tone).sampleOffset, 44100 * 150 / 1000 / 2);
}

TEST_F(OpenAlTest, LoopingPlaysOnUntilStoppedAndStopKeepsThePosition) {
  platform::SoundBufferHandle tone = Keep(MakeTone(device, 40));
  ASSERT_NE(tone, nullptr);
  ASSERT_TRUE(platform::PlaySoundBuffer(tone, true));
  EXPECT_TRUE(View(tone).looping);
  // Ten times its length later it still plays.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_TRUE(IsPlaying(tone));

  ASSERT_TRUE(WaitUntil([&] { return View(tone).sampleOffset > 0; }));
  ASSERT_TRUE(platform::StopSoundBuffer(tone));
  EXPECT_FALSE(IsPlaying(tone));
  int32_t stoppedAt = View(tone).sampleOffset;
  EXPECT_TRUE(View(tone).paused);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(View(tone).sampleOffset, stoppedAt);
  ASSERT_TRUE(platform::RewindSoundBuffer(tone));
  EXPECT_EQ(View(tone).sampleOffset, 0);
  EXPECT_FALSE(IsPlaying(tone));
}

TEST_F(OpenAlTest, PlayingAPlayingBufferGoesOnWhereItIs) {
  platform::SoundBufferHandle tone = Keep(MakeTone(device, 2000));
  ASSERT_NE(tone, nullptr);
  ASSERT_TRUE(platform::PlaySoundBuffer(tone, false));
  ASSERT_TRUE(WaitUntil([&] { return View(tone).sampleOffset > 4410; }));
  int32_t before = View(tone).sampleOffset;
  ASSERT_TRUE(platform::PlaySoundBuffer(tone, true));
  EXPECT_GE(View(tone).sampleOffset, before);
  EXPECT_TRUE(View(tone).looping);

  // Rewinding a playing buffer moves it to the start and it plays on.
  ASSERT_TRUE(platform::RewindSoundBuffer(tone));
  EXPECT_TRUE(IsPlaying(tone));
  EXPECT_LT(View(tone).sampleOffset, before);
}

TEST_F(OpenAlTest, DuplicatesShareSamplesButNotStatusOrVolume) {
  platform::SoundBufferHandle tone = Keep(MakeTone(device, 300));
  ASSERT_NE(tone, nullptr);
  ASSERT_TRUE(platform::SetSoundBufferVolume(tone, -1000));
  platform::SoundBufferHandle copy = platform::DuplicateSoundBuffer(device, tone);
  ASSERT_NE(copy, nullptr);
  EXPECT_FLOAT_EQ(View(copy).gain, View(tone).gain);  // starts at the source's level

  ASSERT_TRUE(platform::SetSoundBufferVolume(copy, -2000));
  EXPECT_NEAR(View(copy).gain, 0.1f, 1e-6f);
  EXPECT_NEAR(View(tone).gain, 0.316228f, 1e-5f);

  ASSERT_TRUE(platform::PlaySoundBuffer(copy, false));
  EXPECT_TRUE(IsPlaying(copy));
  EXPECT_FALSE(IsPlaying(tone));

  // The samples outlive the buffer that made them while a duplicate holds them.
  platform::ReleaseSoundBuffer(tone);
  made.clear();
  Keep(copy);
  ASSERT_TRUE(WaitUntil([&] { return !IsPlaying(copy); }));
  ASSERT_TRUE(platform::PlaySoundBuffer(copy, false));
  EXPECT_TRUE(IsPlaying(copy));
  EXPECT_EQ(platform::DuplicateSoundBuffer(nullptr, copy), nullptr);
}

// A buffer takes its samples at its first fill. Played before any, it and
// its duplicates play its length of silence and end by themselves; a fill
// after the duplicate was made reaches the duplicate too.
TEST_F(OpenAlTest, ABufferPlayedBeforeItsFirstFillPlaysItsLengthOfSilence) {
  constexpr uint32_t kFrames = 44100u * 150u / 1000u;
  platform::SoundBufferHandle buffer =
      Keep(platform::CreateSoundBuffer(device, kMono16, kFrames * 2));
  ASSERT_NE(buffer, nullptr);
  platform::SoundBufferHandle copy = Keep(platform::DuplicateSoundBuffer(device, buffer));
  ASSERT_NE(copy, nullptr);
  for (platform::SoundBufferHandle played : {copy, buffer}) {
    ASSERT_TRUE(platform::PlaySoundBuffer(played, false));
    EXPECT_TRUE(IsPlaying(played));
    ASSERT_TRUE(WaitUntil([&] { return View(played).sampleOffset > 0; }));
    ASSERT_TRUE(WaitUntil([&] { return !IsPlaying(played); })) << "silence did not end";
  }

  platform::SoundBufferHandle unplayed =
      Keep(platform::CreateSoundBuffer(device, kMono16, kFrames * 2));
  ASSERT_NE(unplayed, nullptr);
  platform::SoundBufferHandle twin = Keep(platform::DuplicateSoundBuffer(device, unplayed));
  ASSERT_NE(twin, nullptr);
  const std::vector<uint8_t> samples(kFrames * 2, 0x40);
  ASSERT_TRUE(FillSoundBuffer(unplayed, samples.data(), kFrames * 2));
  ASSERT_TRUE(platform::PlaySoundBuffer(twin, true));
  ASSERT_TRUE(WaitUntil([&] { return View(twin).sampleOffset > 0; }));
  EXPECT_TRUE(IsPlaying(twin));
  EXPECT_TRUE(View(twin).looping);
}

// A large first fill is sent to OpenAL on a thread of its own; every use
// of the samples after it, from the buffer or a duplicate, has them.
TEST_F(OpenAlTest, ALargeFirstFillReachesEveryUseOfItsSamples) {
  constexpr uint32_t kBytes = 300 * 1024;
  for (const platform::WaveFormat& format : {Pcm(2, 11025, 8), kMono16}) {
    SCOPED_TRACE(format.bitsPerSample);
    platform::SoundBufferHandle buffer = Keep(platform::CreateSoundBuffer(device, format, kBytes));
    ASSERT_NE(buffer, nullptr);
    const std::vector<uint8_t> samples(kBytes, 0x40);
    ASSERT_TRUE(FillSoundBuffer(buffer, samples.data(), kBytes));
    ASSERT_TRUE(platform::PlaySoundBuffer(buffer, false));
    EXPECT_TRUE(IsPlaying(buffer));
    ASSERT_TRUE(WaitUntil([&] { return View(buffer).sampleOffset > 0; }));
    ASSERT_TRUE(platform::StopSoundBuffer(buffer));
    platform::SoundBufferHandle copy = Keep(platform::DuplicateSoundBuffer(device, buffer));
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(platform::PlaySoundBuffer(copy, false));
    EXPECT_TRUE(IsPlaying(copy));
    ASSERT_TRUE(WaitUntil([&] { return View(copy).sampleOffset > 0; }));
    ASSERT_TRUE(platform::StopSoundBuffer(copy));

    // The next lock still hands out silence, and its fill replaces the first.
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0;
    uint32_t n2 = 0;
    ASSERT_TRUE(platform::LockSoundBuffer(buffer, 0, kBytes, &p1, &n1, &p2, &n2));
    auto* bytes = static_cast<uint8_t*>(p1);
    EXPECT_EQ(std::count(bytes, bytes + n1, format.bitsPerSample == 8 ? 0x80 : 0x00),
              static_cast<std::ptrdiff_t>(kBytes));
    ASSERT_TRUE(platform::UnlockSoundBuffer(buffer, p1, n1, p2, n2));
    ASSERT_TRUE(platform::PlaySoundBuffer(buffer, true));
    EXPECT_TRUE(IsPlaying(buffer));
  }
}

TEST_F(OpenAlTest, VolumeIsHundredthsOfADecibel) {
  EXPECT_FLOAT_EQ(platform::GainForAttenuation(0), 1.0f);
  EXPECT_NEAR(platform::GainForAttenuation(-2000), 0.1f, 1e-6f);
  EXPECT_NEAR(platform::GainForAttenuation(-600), 0.501187f, 1e-5f);
  EXPECT_NEAR(platform::GainForAttenuation(-9999), 1.0012e-5f, 1e-8f);
  EXPECT_EQ(platform::GainForAttenuation(platform::DSBVOLUME_MIN), 0.0f);

  platform::SoundBufferHandle buffer = Keep(platform::CreateSoundBuffer(device, kMono16, 400));
  ASSERT_NE(buffer, nullptr);
  EXPECT_FLOAT_EQ(View(buffer).gain, 1.0f);
  ASSERT_TRUE(platform::SetSoundBufferVolume(buffer, -4000));
  EXPECT_NEAR(View(buffer).gain, 0.01f, 1e-7f);
  EXPECT_FALSE(platform::SetSoundBufferVolume(buffer, 1));
  EXPECT_FALSE(platform::SetSoundBufferVolume(buffer, -10001));
  EXPECT_NEAR(View(buffer).gain, 0.01f, 1e-7f);
}

TEST_F(OpenAlTest, BuffersAreNeverLost) {
  platform::SoundBufferHandle buffer = Keep(MakeTone(device, 50));
  ASSERT_NE(buffer, nullptr);
  EXPECT_TRUE(platform::RestoreSoundBuffer(buffer));
  ASSERT_TRUE(platform::PlaySoundBuffer(buffer, true));
  uint32_t status = 0;
  ASSERT_TRUE(platform::GetSoundBufferStatus(buffer, &status));
  EXPECT_EQ(status, platform::DSBSTATUS_PLAYING);
}

// ALSA is loaded to be quieted only where OpenAL may open it.
TEST(OpenAlDriversTest, AlsaMayBeOpenedUnlessTheDriverListLeavesItOut) {
  struct Case {
    const char* drivers;
    bool mayOpenAlsa;
  };
  for (const Case& c : {Case{nullptr, true}, Case{"", true}, Case{"alsa", true},
                        Case{"pulse,alsa", true}, Case{" pulse , alsa ", true},
                        Case{"pulse,", true}, Case{"null", false}, Case{"pulse,null", false},
                        Case{"alsa2,oss", false}, Case{"-alsa", false}, Case{"wave", false}}) {
    EXPECT_EQ(platform::DriversMayIncludeAlsa(c.drivers), c.mayOpenAlsa)
        << (c.drivers != nullptr ? c.drivers : "(unset)");
  }
}

// The output opened ahead is the one the next OpenSoundOutput hands out;
// after that the output is opened as usual.
TEST(OpenAlOutputAheadTest, TheNextOpenTakesTheOutputOpenedAhead) {
  platform::OpenSoundOutputAhead();
  platform::SoundDeviceHandle first = platform::OpenSoundOutput(nullptr);
  ASSERT_NE(first, nullptr);
  platform::SoundDeviceHandle second = platform::OpenSoundOutput(nullptr);
  ASSERT_NE(second, nullptr);
  platform::SoundBufferHandle tone = MakeTone(first, 50);
  ASSERT_NE(tone, nullptr);
  EXPECT_TRUE(platform::PlaySoundBuffer(tone, false));
  EXPECT_TRUE(IsPlaying(tone));
  platform::ReleaseSoundBuffer(tone);
  platform::CloseSoundOutput(second);
  platform::CloseSoundOutput(first);
}

TEST_F(OpenAlTest, BuffersOutliveAClosedOutput) {
  platform::SoundBufferHandle tone = MakeTone(device, 50);
  ASSERT_NE(tone, nullptr);
  platform::CloseSoundOutput(device);
  device = platform::OpenSoundOutput(nullptr);  // a second output alongside
  ASSERT_NE(device, nullptr);
  EXPECT_TRUE(platform::PlaySoundBuffer(tone, false));
  EXPECT_TRUE(IsPlaying(tone));
  platform::ReleaseSoundBuffer(tone);
  EXPECT_NE(Keep(MakeTone(device, 50)), nullptr);
}

// The program's own sounds, through the sound table, on OpenAL.
class OpenAlSoundTableTest : public ::testing::Test {
 protected:
  void SetUp() override { GetSoundTable() = SoundTable{}; }
  void TearDown() override {
    ReleaseSounds(GetSoundTable());
    GetSoundTable() = SoundTable{};
  }
};

TEST_F(OpenAlSoundTableTest, TheProgramsSoundsPlay) {
  SoundTable& table = GetSoundTable();
  ASSERT_TRUE(OpenSoundDevice(table, nullptr));
  ASSERT_TRUE(LoadSoundSlot(table, 0, 300, false));
  ASSERT_TRUE(LoadSoundSlot(table, 1, 301, false));
  ASSERT_TRUE(LoadSoundSlot(table, 2, 303, false));
  ASSERT_TRUE(LoadSoundSlot(table, 3, 304, true));
  ASSERT_TRUE(SetEffectVolume(table, 50));

  PlaySoundSlot(0);
  PlaySoundSlot(0);
  PlaySoundSlot(3);
  SndObj* card = table.slots[0].sound;
  SndObj* music = table.slots[3].sound;
  EXPECT_TRUE(IsPlaying(card->buffers[0]));
  EXPECT_TRUE(IsPlaying(card->buffers[1]));
  EXPECT_FALSE(IsPlaying(card->buffers[2]));
  EXPECT_TRUE(IsPlaying(music->buffers[0]));
  EXPECT_TRUE(View(music->buffers[0]).looping);
  EXPECT_NEAR(View(card->buffers[31]).gain, std::pow(10.0f, -2.5f), 1e-6f);
  EXPECT_FLOAT_EQ(View(music->buffers[0]).gain, 1.0f);
  // The effect ends by itself; the music goes on.
  ASSERT_TRUE(WaitUntil([&] { return !IsPlaying(card->buffers[1]); }));
  EXPECT_TRUE(IsPlaying(music->buffers[0]));
}

// The tests below run themselves again in a process of their own with other
// OpenAL settings (see RunThisTestWith).

TEST(OpenAlOutputTest, NoOutputDeviceFailsCleanly) {
  const char* kNoDriver = "flipwell-test-no-such-driver";
  if (!RunsWithDrivers(kNoDriver)) {
    EXPECT_EQ(RunThisTestWith({std::string("ALSOFT_DRIVERS=") + kNoDriver}), 0);
    return;
  }
  // Opened ahead or not, the failure shows where the output is opened.
  platform::OpenSoundOutputAhead();
  EXPECT_EQ(platform::OpenSoundOutput(nullptr), nullptr);
  EXPECT_EQ(platform::OpenSoundOutput(nullptr), nullptr);
  SoundTable& table = GetSoundTable();
  EXPECT_FALSE(OpenSoundDevice(table, nullptr));
  EXPECT_EQ(table.device, nullptr);
  EXPECT_FALSE(LoadSoundSlot(table, 0, 300, false));
}

// What the calls `run` makes write to standard error, the libraries' own
// writes included.
std::string StandardErrorOf(const std::function<void()>& run) {
  const std::string path = testing::TempDir() + "flipwell_stderr_" + std::to_string(getpid());
  std::fflush(stderr);
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int saved = dup(2);
  if (file < 0 || saved < 0) {
    ADD_FAILURE() << "standard error cannot be caught";
    return {};
  }
  dup2(file, 2);
  close(file);
  run();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::ifstream caught(path);
  std::string text((std::istreambuf_iterator<char>(caught)), {});
  std::remove(path.c_str());
  return text;
}

size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

constexpr const char* kNoOutputLine =
    "flipwell: no sound output was found; ALSOFT_DRIVERS=null plays the game silent\n";

// Without a sound output the player reads one line of ours, not the
// complaints of OpenAL Soft and the ALSA library; those come through when
// asked for, by OpenAL's log level or the program's diagnostics. The output
// is OpenAL's ALSA back end on a device that does not exist, which fails
// with ALSA's own lines on any machine. Either way the output is tried
// once, ahead, as the program does.
TEST(OpenAlOutputTest, NoOutputIsOneLineOfOursUnlessTheLibrariesAreAskedFor) {
  const char* heard = std::getenv("FLIPWELL_TEST_LIBRARIES_HEARD");
  if (RunsWithDrivers("alsa") && heard != nullptr) {
    const std::string caught = StandardErrorOf([] {
      platform::OpenSoundOutputAhead();
      EXPECT_EQ(platform::OpenSoundOutput(nullptr), nullptr);
    });
    if (std::strcmp(heard, "0") == 0) {
      EXPECT_EQ(caught, kNoOutputLine);
      // The quiet log level was the library's alone: what the game starts
      // gets the player's environment.
      EXPECT_EQ(std::getenv("ALSOFT_LOGLEVEL"), nullptr);
      return;
    }
    EXPECT_GE(CountOf(caught, "ALSA lib "), 1u) << caught;
    EXPECT_EQ(CountOf(caught, "AL lib: (EE) ALCplaybackAlsa_open"), 1u) << caught;
    EXPECT_EQ(CountOf(caught, kNoOutputLine), 1u) << caught;
    EXPECT_TRUE(caught.ends_with(kNoOutputLine)) << caught;
    return;
  }
  const std::string config =
      testing::TempDir() + "flipwell_openal_no_pcm_" + std::to_string(getpid()) + ".conf";
  {
    std::ofstream conf(config);
    conf << "[alsa]\ndevice = flipwell-test-no-such-pcm\n";
  }
  struct Case {
    const char* asked;
    const char* heard;
  };
  for (const Case& c : {Case{nullptr, "0"}, Case{"ALSOFT_LOGLEVEL=1", "1"},
                        Case{"QT_LOGGING_RULES=flipwell.debug=true", "1"}}) {
    SCOPED_TRACE(c.asked != nullptr ? c.asked : "the player's case");
    std::vector<std::string> settings = {"ALSOFT_DRIVERS=alsa", "ALSOFT_CONF=" + config,
                                         std::string("FLIPWELL_TEST_LIBRARIES_HEARD=") + c.heard};
    if (c.asked != nullptr) settings.emplace_back(c.asked);
    EXPECT_EQ(RunThisTestWith(settings), 0);
  }
  std::remove(config.c_str());
}

// Plays a tone at the given level into OpenAL's wave writer, then returns
// the peak of what was written.
int PeakOfWrittenOutput(int32_t level) {
  std::string base = testing::TempDir() + "flipwell_openal_" + std::to_string(getpid()) + "_" +
                     std::to_string(level < 0 ? -level : level);
  std::string output = base + ".wav";
  std::string config = base + ".conf";
  std::remove(output.c_str());
  {
    std::ofstream conf(config);
    conf << "[general]\nchannels = stereo\nsample-type = int16\nfrequency = 44100\ndither = false\n"
         << "[wave]\nfile = " << output << "\n";
  }
  EXPECT_EQ(RunThisTestWith({"ALSOFT_DRIVERS=wave", "ALSOFT_CONF=" + config}), 0);
  std::ifstream file(output, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
  std::remove(output.c_str());
  std::remove(config.c_str());
  WaveChunks chunks;
  if (!ParseWave(bytes.data(), bytes.size(), &chunks)) {
    ADD_FAILURE() << "the wave writer's output does not parse (" << bytes.size() << " bytes)";
    return -1;
  }
  platform::WaveFormat format = ReadWaveFormat(chunks.format, chunks.formatBytes);
  EXPECT_EQ(format.bitsPerSample, 16);
  EXPECT_GT(chunks.sampleBytes, 44100u * 4u / 10u) << "less than a tenth of a second was written";
  int peak = 0;
  for (uint32_t i = 0; i + 1 < chunks.sampleBytes; i += 2) {
    int sample = static_cast<int16_t>(chunks.sampleData[i] | chunks.sampleData[i + 1] << 8);
    peak = std::max(peak, std::abs(sample));
  }
  return peak;
}

constexpr uint32_t kToneBytes = 44100u * 200u / 1000u * 2u;  // MakeTone(device, 200)

// What the child does: play a tone at the level and wait for its end. It
// plays a duplicate of the filled buffer, the original already released,
// so what is heard also shows that duplicates share the samples.
// With refillSilent, the tone's buffer is filled again, with silence, before
// it plays: a second fill replaces the samples.
// A tone of toneMilliseconds over 200 is heard for its first 300 ms only.
// With madeAhead, the output is opened ahead with the tone's fill and an
// 8-bit one made ready (as for the start-up's sounds), and the locks take them.
void PlayToneIntoWaveWriter(int32_t level, bool refillSilent = false, int toneMilliseconds = 200,
                            bool madeAhead = false) {
  const uint32_t toneBytes = 44100u * static_cast<uint32_t>(toneMilliseconds) / 1000u * 2u;
  constexpr uint32_t kEightBitBytes = 5000;
  if (madeAhead) {
    const uint32_t sizes[] = {kEightBitBytes, toneBytes};
    platform::PrepareSoundFillsAhead(sizes, 2);
    platform::OpenSoundOutputAhead();
  }
  platform::SoundDeviceHandle device = platform::OpenSoundOutput(nullptr);
  ASSERT_NE(device, nullptr) << "OpenAL Soft's wave back end did not open";
  EXPECT_EQ(platform::SoundFillsMadeAheadLeft(), madeAhead ? 2 : 0);
  platform::SoundBufferHandle original = MakeTone(device, toneMilliseconds);
  ASSERT_NE(original, nullptr);
  if (madeAhead) {
    EXPECT_EQ(platform::SoundFillsMadeAheadLeft(), 1);
    // A fill made ahead hands out silence as any lock does; 8-bit silence
    // is the middle value, not the zero the memory was made with.
    platform::SoundBufferHandle eightBit =
        platform::CreateSoundBuffer(device, Pcm(1, 11025, 8), kEightBitBytes);
    ASSERT_NE(eightBit, nullptr);
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0;
    uint32_t n2 = 0;
    ASSERT_TRUE(platform::LockSoundBuffer(eightBit, 0, kEightBitBytes, &p1, &n1, &p2, &n2));
    EXPECT_EQ(platform::SoundFillsMadeAheadLeft(), 0);
    const auto* bytes = static_cast<const uint8_t*>(p1);
    EXPECT_EQ(std::count(bytes, bytes + n1, uint8_t{0x80}), kEightBitBytes);
    ASSERT_TRUE(platform::UnlockSoundBuffer(eightBit, p1, n1, p2, n2));
    platform::ReleaseSoundBuffer(eightBit);
  }
  if (refillSilent) {
    const std::vector<uint8_t> silence(kToneBytes, 0);
    ASSERT_TRUE(FillSoundBuffer(original, silence.data(), kToneBytes));
  }
  platform::SoundBufferHandle tone = platform::DuplicateSoundBuffer(device, original);
  platform::ReleaseSoundBuffer(original);
  ASSERT_NE(tone, nullptr);
  ASSERT_TRUE(platform::SetSoundBufferVolume(tone, level));
  ASSERT_TRUE(platform::PlaySoundBuffer(tone, false));
  EXPECT_TRUE(IsPlaying(tone));
  if (toneMilliseconds > 200) {
    EXPECT_TRUE(WaitUntil([&] { return View(tone).sampleOffset > 44100 * 3 / 10; }));
    EXPECT_TRUE(platform::StopSoundBuffer(tone));
  }
  EXPECT_TRUE(WaitUntil([&] { return !IsPlaying(tone); }));
  // Closing the device makes the writer finish the file's header.
  platform::ReleaseSoundBuffer(tone);
  platform::CloseSoundOutput(device);
}

TEST(OpenAlOutputTest, FullLevelToneIsWritten) {
  if (RunsWithDrivers("wave")) return PlayToneIntoWaveWriter(0);
  // 12000 at full level, panned from mono to two channels.
  int peak = PeakOfWrittenOutput(0);
  EXPECT_GT(peak, 4000);
  EXPECT_LE(peak, 12001);
}

// Three seconds of tone make a first fill large enough to be sent apart.
TEST(OpenAlOutputTest, ALargeFirstFillIsWrittenAsASmallOneIs) {
  if (RunsWithDrivers("wave")) return PlayToneIntoWaveWriter(0, false, 3000);
  int peak = PeakOfWrittenOutput(0);
  EXPECT_GT(peak, 4000);
  EXPECT_LE(peak, 12001);
}

// The start-up's fills, made ready beside the window's making, are taken by
// the locks of their sizes and reach the output as any other.
TEST(OpenAlOutputTest, FillsMadeAheadAreTakenByTheirLocksAndWritten) {
  if (RunsWithDrivers("wave")) return PlayToneIntoWaveWriter(0, false, 3000, true);
  int peak = PeakOfWrittenOutput(0);
  EXPECT_GT(peak, 4000);
  EXPECT_LE(peak, 12001);
}

TEST(OpenAlOutputTest, SilentLevelWritesSilence) {
  if (RunsWithDrivers("wave")) return PlayToneIntoWaveWriter(platform::DSBVOLUME_MIN);
  EXPECT_EQ(PeakOfWrittenOutput(platform::DSBVOLUME_MIN), 0);
}

}  // namespace

// Filling a buffer again replaces what it played.
TEST(OpenAlOutputTest, ASecondFillReplacesTheSamples) {
  if (RunsWithDrivers("wave")) return PlayToneIntoWaveWriter(0, true);
  EXPECT_EQ(PeakOfWrittenOutput(0), 0);
}

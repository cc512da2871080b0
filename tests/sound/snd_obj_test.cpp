// Sound objects on the fake audio service: creation and its failures, the
// choice of buffer for each play, lost buffers, and volume.
#include "sound/snd_obj.h"

#include <gtest/gtest.h>

#include "tests/sound/sound_test_fixture.h"

using sound_test::SoundTest;

namespace {

using LineList = std::vector<std::string>;

// Each test builds one sound object over the fake audio service, sets faults or playing states on
// the fake, and then checks three things: the object's own fields, the fake's record of calls and
// buffers, and the lines written on failure. The fixture opens the device first and keeps the
// current object in obj, which every helper works on. Only one object is held at a time, so a test
// that makes several destroys each before the next.
class SndObjTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    device = platform::OpenSoundOutput(nullptr);
    // A fatal failure here makes the test framework skip the test body, so no test runs with a
    // null device.
    ASSERT_NE(device, nullptr);
  }
  void TearDown() override {
    // The object goes before the device its buffers came from. obj may be null here, after a
    // failed creation or when the test has already destroyed it.
    DestroySndObj(obj);
    obj = nullptr;
    platform::CloseSoundOutput(device);
    SoundTest::TearDown();
  }

  // Stores the result even when it is null, and overwrites the old pointer without destroying it.
  SndObj* Make(int32_t id, int32_t count) {
    obj = CreateSndObj(device, id, count);
    return obj;
  }
  // Counts in the object's own order of buffers and needs a live obj. The reference is to the
  // fake's record, so a test can read counts from it and also set position or lost.
  fake::FakeSoundBuffer& At(int32_t i) { return Buffer(obj->buffers[i]); }

  platform::SoundDeviceHandle device = nullptr;
  SndObj* obj = nullptr;
};

TEST_F(SndObjTest, EffectSharesOneCopyOfTheSamples) {
  ASSERT_NE(Make(300, 32), nullptr);
  EXPECT_EQ(obj->bufferCount, 32);
  EXPECT_EQ(obj->current, 0);
  EXPECT_EQ(obj->sampleBytes, 26230u);
  // One buffer is created with the samples and the other 31 are duplicates of it, so 26230 bytes
  // are held once and not 32 times.
  EXPECT_EQ(Audio().createCalls, 1);
  EXPECT_EQ(Audio().buffers.size(), 32u);
  EXPECT_FALSE(At(0).SharesSamples());
  EXPECT_TRUE(At(0).HoldsSamples(samplesById[300].data(), 26230));
  for (int32_t i = 1; i < 32; ++i) {
    EXPECT_EQ(At(i).primary, 0) << i;
    EXPECT_EQ(At(i).samples, At(0).samples) << i;
  }
  EXPECT_TRUE(Lines().empty());
}

TEST_F(SndObjTest, BuffersTakeTheWavesOwnFormat) {
  for (const sound_test::WaveShape& wave : sound_test::kProgramWaves) {
    SCOPED_TRACE(wave.id);
    ASSERT_NE(Make(wave.id, 1), nullptr);
    const fake::FakeSoundBuffer& buffer = At(0);
    EXPECT_EQ(buffer.format.channels, wave.channels);
    EXPECT_EQ(buffer.format.samplesPerSecond, wave.rate);
    EXPECT_EQ(buffer.format.bitsPerSample, wave.bits);
    EXPECT_EQ(buffer.bytes, wave.sampleBytes);
    EXPECT_TRUE(buffer.HoldsSamples(samplesById[wave.id].data(), wave.sampleBytes));
    DestroySndObj(obj);
    obj = nullptr;
  }
}

TEST_F(SndObjTest, CountBelowOneGivesOneBuffer) {
  for (int32_t count : {0, -5}) {
    SCOPED_TRACE(count);
    ASSERT_NE(Make(301, count), nullptr);
    EXPECT_EQ(obj->bufferCount, 1);
    DestroySndObj(obj);
    obj = nullptr;
  }
  // The fake keeps the record of a released buffer, so the two rounds add up to two buffers.
  EXPECT_EQ(Audio().buffers.size(), 2u);
  EXPECT_EQ(Audio().duplicateCalls, 0);
}

TEST_F(SndObjTest, DestroyReleasesEveryBufferOnce) {
  ASSERT_NE(Make(300, 32), nullptr);
  DestroySndObj(obj);
  // Keeps TearDown from destroying the same object a second time.
  obj = nullptr;
  for (const fake::FakeSoundBuffer& buffer : Audio().buffers)
    EXPECT_EQ(buffer.releases, 1) << buffer.index;
  DestroySndObj(nullptr);
}

TEST_F(SndObjTest, RefusedDuplicateFallsBackToABufferOfItsOwn) {
  Audio().failDuplicateCall = 3;  // the duplicate for buffer 3
  ASSERT_NE(Make(300, 32), nullptr);
  // One creation is for buffer 0 and one for buffer 3. Buffer 4 shares again, so one refusal does
  // not end the duplicating.
  EXPECT_EQ(Audio().createCalls, 2);
  EXPECT_FALSE(At(3).SharesSamples());
  EXPECT_NE(At(3).samples, At(0).samples);
  EXPECT_TRUE(At(3).HoldsSamples(samplesById[300].data(), 26230));
  EXPECT_TRUE(At(2).SharesSamples());
  EXPECT_TRUE(At(4).SharesSamples());
  EXPECT_TRUE(Lines().empty());
}

// One way for creation to fail. failCreateBufferCall counts creation calls from 1, and 0 refuses
// none; buffersMade is how many buffers existed before the failure, all of which must be released
// again; lines are in the order written, from the innermost step outwards.
struct CreationFailure {
  const char* name;
  int32_t id;
  bool failDuplicate;
  int32_t failCreateBufferCall;
  bool failLock;
  size_t buffersMade;
  LineList lines;
};

TEST_F(SndObjTest, FailedCreationLeavesNothingBehind) {
  SetWave(320,
          sound_test::PcmWave(1, 44100, 24, sound_test::SampleBytes(30)));  // 24-bit: unsupported
  SetWave(321,
          sound_test::RiffImage({{"fmt ", sound_test::FormatBody(1, 1, 8000, 8)}, {"data", {}}}));
  const CreationFailure cases[] = {
      {"missing resource",
       42,
       false,
       0,
       false,
       0,
       {"Sound Resource not find! - 42 -\n", "Could not get wave resource!\n",
        "Could not create SndObj object\n"}},
      {"first buffer refused",
       300,
       false,
       1,
       false,
       0,
       {"Could not load sound buffer!\n", "Could not create SndObj object\n"}},
      {"first buffer cannot be filled",
       300,
       false,
       0,
       true,
       1,
       {"Could not fill sound buffer!\n", "Could not load sound buffer!\n",
        "Could not create SndObj object\n"}},
      // With every duplicate refused, the fifth creation is buffer 4's.
      {"fifth own buffer refused",
       300,
       true,
       5,
       false,
       4,
       {"Could not load sound buffer!\n", "Could not create SndObj object\n"}},
      {"unsupported format",
       320,
       false,
       0,
       false,
       0,
       {"Could not load sound buffer!\n", "Could not create SndObj object\n"}},
      {"no samples",
       321,
       false,
       0,
       false,
       0,
       {"Could not load sound buffer!\n", "Could not create SndObj object\n"}},
  };
  for (const CreationFailure& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts the call counts and the buffer list afresh, so a row's numbers hold whatever ran
    // before it. The waves set above outlast the reset: their rows expect a loading failure, not a
    // missing resource.
    fake::ResetFakeAudio();
    device = platform::OpenSoundOutput(nullptr);
    Lines().clear();
    Audio().failDuplicate = c.failDuplicate;
    Audio().failCreateBufferCall = c.failCreateBufferCall;
    Audio().failLock = c.failLock;
    EXPECT_EQ(Make(c.id, 32), nullptr);
    EXPECT_EQ(Lines(), c.lines);
    EXPECT_EQ(Audio().buffers.size(), c.buffersMade);
    EXPECT_EQ(fake::LiveSoundBuffers(), 0);
    // Exactly one release each: none would be a leak, two a double release. In the row with four
    // buffers made, this covers the ones finished before the fifth was refused.
    for (const fake::FakeSoundBuffer& buffer : Audio().buffers)
      EXPECT_EQ(buffer.releases, 1) << buffer.index;
  }
}

TEST_F(SndObjTest, UnparsableResourceWritesEveryLevel) {
  SetWave(330, sound_test::RiffImage(
                   {{"fmt ", sound_test::FormatBody(1, 1, 8000, 8, 12)}, {"data", {1, 2}}}));
  EXPECT_EQ(Make(330, 32), nullptr);
  // Each level that sees the failure adds its own line, four in all. The outer parentheses keep
  // the macro from splitting the list at its commas.
  EXPECT_EQ(Lines(),
            (LineList{"Could not parse wave resource!\n", "Sound Resource not check!\n",
                      "Could not get wave resource!\n", "Could not create SndObj object\n"}));
  EXPECT_TRUE(Audio().buffers.empty());
}

TEST_F(SndObjTest, OnePlayingBufferCannotPlayAgain) {
  ASSERT_NE(Make(304, 1), nullptr);
  ASSERT_TRUE(PlaySndObj(obj, platform::DSBPLAY_LOOPING));
  // A position other than zero, so that a rewind by the refused play would show.
  At(0).position = 5000;
  EXPECT_FALSE(PlaySndObj(obj, platform::DSBPLAY_LOOPING));
  EXPECT_EQ(Lines(), LineList{"Could not get free buffer for SndObj!\n"});
  // The music goes on undisturbed.
  EXPECT_TRUE(At(0).playing);
  EXPECT_TRUE(At(0).looping);
  EXPECT_EQ(At(0).position, 5000u);
  EXPECT_EQ(At(0).stops, 0);
  EXPECT_EQ(At(0).rewinds, 0);
  ASSERT_EQ(Audio().plays.size(), 1u);
  EXPECT_EQ(Audio().plays[0].bufferBytes, 1080450);
  EXPECT_TRUE(Audio().plays[0].looping);
}

TEST_F(SndObjTest, OnlyOneBufferObjectsLoop) {
  ASSERT_NE(Make(300, 32), nullptr);
  // Refused before a buffer is chosen and without a line: current stays 0 and no buffer is
  // stopped, rewound or restored.
  EXPECT_FALSE(PlaySndObj(obj, platform::DSBPLAY_LOOPING));
  EXPECT_TRUE(Audio().plays.empty());
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(obj->current, 0);
  for (int32_t i = 0; i < 32; ++i) {
    EXPECT_FALSE(At(i).playing);
    EXPECT_EQ(At(i).stops + At(i).rewinds + At(i).restores, 0);
  }
}

TEST_F(SndObjTest, QuickPlaysTakeTheNextBufferAndEndedOnesAreReused) {
  ASSERT_NE(Make(300, 32), nullptr);
  ASSERT_TRUE(PlaySndObj(obj, 0));
  ASSERT_TRUE(PlaySndObj(obj, 0));
  EXPECT_EQ(At(0).plays, 1);
  EXPECT_EQ(At(1).plays, 1);
  // The first play found buffer 0 idle and used it; the second found it sounding and moved on to
  // buffer 1.
  EXPECT_EQ(obj->current, 1);
  fake::EndAllSounds();
  ASSERT_TRUE(PlaySndObj(obj, 0));
  // The buffer used last has finished, so it is used again.
  EXPECT_EQ(At(1).plays, 2);
  EXPECT_EQ(At(2).plays, 0);
  EXPECT_EQ(At(0).plays, 1);
  EXPECT_EQ(obj->current, 1);
  ASSERT_EQ(Audio().plays.size(), 3u);
  for (const fake::PlayRecord& play : Audio().plays) {
    EXPECT_EQ(play.bufferBytes, 26230);
    EXPECT_FALSE(play.looping);
  }
  EXPECT_TRUE(Lines().empty());
}

TEST_F(SndObjTest, WithAllBuffersSoundingTheNextInTurnIsCutOff) {
  ASSERT_NE(Make(301, 32), nullptr);
  for (int32_t i = 0; i < 32; ++i) ASSERT_TRUE(PlaySndObj(obj, 0));
  EXPECT_EQ(obj->current, 31);
  // Different positions tell a buffer that was rewound from one left alone.
  At(0).position = 900;
  At(1).position = 700;
  // The 33rd play finds buffer 31 sounding and steps to the next, which wraps to 0. That buffer is
  // stopped and rewound first, so the sound starts from its beginning.
  ASSERT_TRUE(PlaySndObj(obj, 0));
  EXPECT_EQ(obj->current, 0);
  EXPECT_EQ(At(0).stops, 1);
  EXPECT_EQ(At(0).rewinds, 1);
  EXPECT_EQ(At(0).position, 0u);
  EXPECT_TRUE(At(0).playing);
  EXPECT_EQ(At(0).plays, 2);
  // No other buffer is touched.
  EXPECT_EQ(At(1).position, 700u);
  for (int32_t i = 1; i < 32; ++i) {
    EXPECT_EQ(At(i).stops, 0) << i;
    EXPECT_EQ(At(i).plays, 1) << i;
  }
  // The next play cuts off buffer 1 in its turn.
  ASSERT_TRUE(PlaySndObj(obj, 0));
  EXPECT_EQ(obj->current, 1);
  EXPECT_EQ(At(1).position, 0u);
  EXPECT_EQ(At(1).plays, 2);
  EXPECT_EQ(Audio().plays.size(), 34u);
}

TEST_F(SndObjTest, TurnWrapsAtTheObjectsOwnCount) {
  ASSERT_NE(Make(300, 3), nullptr);
  for (int32_t i = 0; i < 3; ++i) ASSERT_TRUE(PlaySndObj(obj, 0));
  EXPECT_EQ(obj->current, 2);
  // With three buffers the turn goes from 2 back to 0, so the wrap follows bufferCount and not a
  // fixed 32.
  ASSERT_TRUE(PlaySndObj(obj, 0));
  EXPECT_EQ(obj->current, 0);
  EXPECT_EQ(At(0).plays, 2);
  EXPECT_EQ(At(0).stops, 1);
}

TEST_F(SndObjTest, LostBufferIsRestoredAndRefilledBeforeItPlays) {
  ASSERT_NE(Make(303, 32), nullptr);
  ASSERT_TRUE(PlaySndObj(obj, 0));
  fake::EndAllSounds();
  At(0).lost = true;
  ASSERT_TRUE(PlaySndObj(obj, 0));
  EXPECT_EQ(At(0).restores, 1);
  // One unlock is from filling the buffer at creation, the other from the refill. Restoring gives
  // back the memory but not the samples, so without the refill the play would not have the wave's
  // sound.
  EXPECT_EQ(At(0).unlocks, 2);
  EXPECT_TRUE(At(0).HoldsSamples(samplesById[303].data(), 10341));
  EXPECT_EQ(At(0).plays, 2);
  EXPECT_TRUE(Lines().empty());

  // A lost buffer found as the next in turn is restored as well.
  At(1).lost = true;
  // Buffer 0 still sounds from the play before, so the turn passes to buffer 1, the lost one.
  ASSERT_TRUE(PlaySndObj(obj, 0));
  EXPECT_EQ(obj->current, 1);
  EXPECT_EQ(At(1).restores, 1);
  EXPECT_EQ(At(1).plays, 1);
  EXPECT_TRUE(At(1).HoldsSamples(samplesById[303].data(), 10341));
}

TEST_F(SndObjTest, FailedRestoreOrRefillFailsThePlay) {
  ASSERT_NE(Make(300, 32), nullptr);
  At(0).lost = true;
  Audio().failRestore = true;
  // The failed restore ends the attempt before any filling, so only the outer line is written. The
  // buffer stays lost, which lets the next play get as far as the refill.
  EXPECT_FALSE(PlaySndObj(obj, 0));
  EXPECT_EQ(Lines(), LineList{"Could not get free buffer for SndObj!\n"});

  Lines().clear();
  Audio().failRestore = false;
  // Set only now, because creation itself has to lock the first buffer to fill it.
  Audio().failLock = true;
  EXPECT_FALSE(PlaySndObj(obj, 0));
  EXPECT_EQ(Lines(), (LineList{"Could not fill sound buffer!\n",
                               "Could not get free buffer for SndObj!\n"}));
  EXPECT_TRUE(Audio().plays.empty());
  EXPECT_FALSE(At(0).playing);
}

TEST_F(SndObjTest, FailedStatusQueryCountsAsStopped) {
  ASSERT_NE(Make(300, 32), nullptr);
  ASSERT_TRUE(PlaySndObj(obj, 0));
  Audio().failStatus = true;
  ASSERT_TRUE(PlaySndObj(obj, 0));
  // Buffer 0 is in fact still sounding and would normally send the play on to buffer 1; with its
  // status unknown it is taken as free and used again.
  EXPECT_EQ(obj->current, 0);
  EXPECT_EQ(At(0).plays, 2);
}

// A null object is refused with a null or false result and, unlike a failed play, without a line.
TEST_F(SndObjTest, NothingForAMissingObject) {
  EXPECT_EQ(GetFreeBuffer(nullptr), nullptr);
  EXPECT_FALSE(PlaySndObj(nullptr, 0));
  EXPECT_FALSE(SetSndObjVolume(nullptr, -100));
  EXPECT_TRUE(Lines().empty());
}

// The range is -10000 to 0, where 0 is full volume: 500 becomes 0 and -20000 becomes -10000, and
// the call still succeeds. Volume belongs to each buffer even when the samples are shared, so all
// 32 must be set.
TEST_F(SndObjTest, VolumeIsClampedAndReachesEveryBuffer) {
  ASSERT_NE(Make(300, 32), nullptr);
  const struct {
    int32_t given;
    int32_t set;
  } cases[] = {{-2500, -2500}, {500, 0}, {-20000, -10000}, {0, 0}, {-10000, -10000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_TRUE(SetSndObjVolume(obj, c.given));
    for (int32_t i = 0; i < 32; ++i) EXPECT_EQ(At(i).volume, c.set) << i;
  }
}

TEST_F(SndObjTest, FillCopiesBothPartsOfAWrappingLock) {
  // A platform may hand the range out in two parts; both must be filled,
  // the second from where the first left off.
  ASSERT_NE(Make(300, 1), nullptr);
  std::vector<uint8_t> data = sound_test::SampleBytes(26230, 99);
  // The 26230 bytes are handed out as 1001 and then 25229, so the second copy has to read from
  // byte 1001 of the data.
  Audio().lockSplitAt = 1001;
  ASSERT_TRUE(FillSoundBuffer(obj->buffers[0], data.data(), 26230));
  EXPECT_TRUE(At(0).HoldsSamples(data.data(), 26230));
  EXPECT_FALSE(FillSoundBuffer(obj->buffers[0], data.data(), 0));
  EXPECT_FALSE(FillSoundBuffer(nullptr, data.data(), 10));
  EXPECT_FALSE(FillSoundBuffer(obj->buffers[0], nullptr, 10));
  // One line for each of the three refusals: no bytes, no buffer, no data. Round brackets make a
  // list of three equal lines.
  EXPECT_EQ(Lines(), LineList(3, "Could not fill sound buffer!\n"));
}

}  // namespace

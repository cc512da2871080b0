// The sound table on the fake audio service: the device, loading slots,
// the two class volumes, the attenuation scale and playing by slot.
#include "sound/sound_table.h"

#include <gtest/gtest.h>

#include <climits>

#include "sound/snd_obj.h"
#include "tests/sound/sound_test_fixture.h"

using sound_test::SoundTest;

namespace {

using LineList = std::vector<std::string>;

// The reference is bound when the test object is built, before SetUp assigns a blank SoundTable to
// the same shared object, so each test starts from the blank state. TearDown releases the table,
// so a test may end with the device open and slots loaded.
class SoundTableTest : public SoundTest {
 protected:
  SoundTable& table = GetSoundTable();

  // Opens the device and loads the program's four slots, as start-up does.
  void LoadProgramSounds() {
    // An ASSERT_ macro returns from the function it stands in, which is why the helpers that use
    // it return void.
    ASSERT_TRUE(OpenSoundDevice(table, nullptr));
    ASSERT_TRUE(LoadSoundSlot(table, 0, 300, false));
    ASSERT_TRUE(LoadSoundSlot(table, 1, 301, false));
    ASSERT_TRUE(LoadSoundSlot(table, 2, 303, false));
    ASSERT_TRUE(LoadSoundSlot(table, 3, 304, true));
  }

  // The slot must be loaded: a free slot has a null sound, and this dereferences it.
  fake::FakeSoundBuffer& SlotBuffer(int32_t slot, int32_t i) {
    return Buffer(table.slots[slot].sound->buffers[i]);
  }

  // Every buffer of the slot has this level.
  void ExpectSlotLevel(int32_t slot, int32_t level) {
    SndObj* sound = table.slots[slot].sound;
    // ASSERT stops at the first wrong buffer, so a bad level on a 32-buffer effect gives one
    // message instead of 32.
    for (int32_t i = 0; i < sound->bufferCount; ++i) {
      ASSERT_EQ(SlotBuffer(slot, i).volume, level) << "slot " << slot << " buffer " << i;
    }
  }
};

TEST(VolumeToAttenuationTest, MenuStepsInSinglePrecision) {
  // 60 and 80 come out one above the whole hundred, as single precision gives.
  const int32_t expected[11] = {-10000, -9000, -8000, -7000, -6000, -5000,
                                -3999,  -3000, -1999, -1000, 0};
  // Each step is ten percent: step 5 passes 50 and expects -5000, step 6 passes 60 and expects
  // -3999.
  for (int32_t step = 0; step <= 10; ++step)
    EXPECT_EQ(VolumeToAttenuation(step * 10), expected[step]) << step;
}

// The conversion itself does not clamp to 0..100: 150 is 50 above full volume and gives 50 * 100 =
// 5000, and -20 gives -120 * 100 = -12000.
TEST(VolumeToAttenuationTest, OutsideThePercentRange) {
  EXPECT_EQ(VolumeToAttenuation(150), 5000);
  EXPECT_EQ(VolumeToAttenuation(-20), -12000);
  // Far outside, the result saturates instead of overflowing the conversion.
  EXPECT_EQ(VolumeToAttenuation(INT_MAX), INT_MAX);
  EXPECT_EQ(VolumeToAttenuation(INT_MIN), INT_MIN);
  // About 100000000 * 100 = 10^10 is far above INT_MAX (2147483647), so a value well below INT_MAX
  // must saturate too.
  EXPECT_EQ(VolumeToAttenuation(100000000), INT_MAX);
}

TEST_F(SoundTableTest, OpensForTheMainWindowAtFullVolume) {
  // The address of a local gives a distinct non-null handle, enough to show that the window passed
  // in is the one the device received.
  int anchor = 0;
  platform::WindowHandle window = reinterpret_cast<platform::WindowHandle>(&anchor);
  ASSERT_TRUE(OpenSoundDevice(table, window));
  ASSERT_NE(table.device, nullptr);
  EXPECT_EQ(fake::SoundDeviceOf(table.device)->window, window);
  EXPECT_EQ(table.musicVolume, 100);
  EXPECT_EQ(table.effectVolume, 100);
}

TEST_F(SoundTableTest, NoOutputDeviceFailsCleanly) {
  Audio().failOpenDevice = true;
  EXPECT_FALSE(OpenSoundDevice(table, nullptr));
  EXPECT_EQ(table.device, nullptr);
  EXPECT_FALSE(LoadSoundSlot(table, 0, 300, false));
  // The refused load must stop before it makes any buffer.
  EXPECT_TRUE(Audio().buffers.empty());
}

TEST_F(SoundTableTest, SecondOpenFailsAndLeavesTheTableReleased) {
  LoadProgramSounds();
  // The music is started first, so that the failing second open has a looping sound to end.
  PlaySoundSlot(3);
  // Kept because the table forgets its handle on release, while the fake can still be asked
  // whether that device was closed.
  platform::SoundDeviceHandle first = table.device;
  EXPECT_FALSE(OpenSoundDevice(table, nullptr));
  EXPECT_EQ(table.device, nullptr);
  EXPECT_TRUE(fake::SoundDeviceOf(first)->closed);
  for (const SoundSlot& slot : table.slots) {
    EXPECT_FALSE(slot.inUse);
    EXPECT_EQ(slot.sound, nullptr);
  }
  // The loaded sounds went with the device; the music does not play on.
  EXPECT_EQ(fake::LiveSoundBuffers(), 0);
  // Exactly one release per buffer: 0 would be a leak, 2 a double release.
  for (const fake::FakeSoundBuffer& buffer : Audio().buffers)
    EXPECT_EQ(buffer.releases, 1) << buffer.index;
  // A released table can be opened again.
  EXPECT_TRUE(OpenSoundDevice(table, nullptr));
}

TEST_F(SoundTableTest, ReleaseDestroysEverySoundAndTheDevice) {
  LoadProgramSounds();
  // Three effects with 32 buffers each and the music with one: 3 * 32 + 1 = 97.
  EXPECT_EQ(Audio().buffers.size(), 97u);
  platform::SoundDeviceHandle device = table.device;
  EXPECT_TRUE(ReleaseSounds(table));
  EXPECT_EQ(table.device, nullptr);
  EXPECT_TRUE(fake::SoundDeviceOf(device)->closed);
  for (const fake::FakeSoundBuffer& buffer : Audio().buffers)
    EXPECT_EQ(buffer.releases, 1) << buffer.index;
  // Releasing a released table changes nothing.
  EXPECT_TRUE(ReleaseSounds(table));
  // A second pass over the same buffers would raise these counts to 2.
  for (const fake::FakeSoundBuffer& buffer : Audio().buffers)
    EXPECT_EQ(buffer.releases, 1) << buffer.index;
}

TEST_F(SoundTableTest, LoadsTheProgramSlots) {
  LoadProgramSounds();
  for (int32_t slot = 0; slot < 4; ++slot) {
    SCOPED_TRACE(slot);
    EXPECT_TRUE(table.slots[slot].inUse);
    EXPECT_EQ(table.slots[slot].isMusic, slot == 3);
    EXPECT_EQ(table.slots[slot].sound->bufferCount, slot == 3 ? 1 : 32);
    // Indexing the waves by slot works because kProgramWaves lists them in the order
    // LoadProgramSounds fills the slots.
    EXPECT_EQ(table.slots[slot].sound->sampleBytes, sound_test::kProgramWaves[slot].sampleBytes);
    ExpectSlotLevel(slot, 0);
  }
  EXPECT_FALSE(table.slots[4].inUse);
  EXPECT_TRUE(Lines().empty());
}

TEST_F(SoundTableTest, LoadsTheWavesBuiltIntoTheProgram) {
  // SetUp put made-up waves over the program's resources; without these overrides the look-up
  // reaches the built-in ones.
  fake::Fake().resourceOverrides.clear();
  LoadProgramSounds();
  for (int32_t slot = 0; slot < 4; ++slot) {
    SCOPED_TRACE(slot);
    const sound_test::WaveShape& wave = sound_test::kProgramWaves[slot];
    EXPECT_EQ(table.slots[slot].sound->sampleBytes, wave.sampleBytes);
    const fake::FakeSoundBuffer& buffer = SlotBuffer(slot, 0);
    EXPECT_EQ(buffer.format.channels, wave.channels);
    EXPECT_EQ(buffer.format.samplesPerSecond, wave.rate);
    EXPECT_EQ(buffer.format.bitsPerSample, wave.bits);
    EXPECT_TRUE(buffer.HoldsSamples(table.slots[slot].sound->sampleData, wave.sampleBytes));
  }
  EXPECT_TRUE(Lines().empty());
}

TEST_F(SoundTableTest, LoadRefusesBadAndUsedSlots) {
  EXPECT_FALSE(LoadSoundSlot(table, 0, 300, false));  // no device yet
  ASSERT_TRUE(OpenSoundDevice(table, nullptr));
  // 255 is the last valid slot, so 256 and -1 below are the nearest numbers outside the table.
  ASSERT_TRUE(LoadSoundSlot(table, 255, 301, false));
  SndObj* loaded = table.slots[255].sound;
  size_t buffers = Audio().buffers.size();
  EXPECT_FALSE(LoadSoundSlot(table, 256, 300, false));
  EXPECT_FALSE(LoadSoundSlot(table, -1, 300, false));
  // The refused load asks for another wave and the other class, so any overwriting would show in
  // isMusic or in the sound pointer.
  EXPECT_FALSE(LoadSoundSlot(table, 255, 304, true));
  EXPECT_TRUE(table.slots[255].inUse);
  EXPECT_FALSE(table.slots[255].isMusic);
  EXPECT_EQ(table.slots[255].sound, loaded);
  EXPECT_EQ(Audio().buffers.size(), buffers);

  // A sound that cannot be built leaves its slot free.
  EXPECT_FALSE(LoadSoundSlot(table, 7, 999, false));
  EXPECT_FALSE(table.slots[7].inUse);
  EXPECT_EQ(table.slots[7].sound, nullptr);
  // Only the last line is compared, so lines written earlier by deeper levels do not matter.
  EXPECT_EQ(Lines().back(), "Could not create SndObj object\n");
}

TEST_F(SoundTableTest, VolumesNeedADevice) {
  // Neither value is the default 100 or the requested 50, and they differ from each other, so any
  // write or mix-up would show.
  table.effectVolume = 37;
  table.musicVolume = 41;
  EXPECT_FALSE(SetEffectVolume(table, 50));
  EXPECT_FALSE(SetMusicVolume(table, 50));
  EXPECT_EQ(table.effectVolume, 37);
  EXPECT_EQ(table.musicVolume, 41);
}

TEST_F(SoundTableTest, EachClassVolumeReachesOnlyItsClass) {
  LoadProgramSounds();
  ASSERT_TRUE(SetMusicVolume(table, 50));
  EXPECT_EQ(table.musicVolume, 50);
  ExpectSlotLevel(3, -5000);
  for (int32_t slot = 0; slot < 3; ++slot) ExpectSlotLevel(slot, 0);

  ASSERT_TRUE(SetEffectVolume(table, 80));
  EXPECT_EQ(table.effectVolume, 80);
  for (int32_t slot = 0; slot < 3; ++slot) ExpectSlotLevel(slot, -1999);
  // Checked again after the effect change, which must leave the music at the level set before it.
  ExpectSlotLevel(3, -5000);
}

TEST_F(SoundTableTest, StoredVolumeOutsideTheRangeActsAsItsEnd) {
  LoadProgramSounds();
  ASSERT_TRUE(SetEffectVolume(table, -20));
  ASSERT_TRUE(SetMusicVolume(table, 150));
  EXPECT_EQ(table.effectVolume, -20);
  EXPECT_EQ(table.musicVolume, 150);
  // The fields keep the raw numbers, but the buffers get the level of the nearest end: -10000
  // rather than -12000 for -20, and 0 rather than 5000 for 150.
  ExpectSlotLevel(0, -10000);
  ExpectSlotLevel(3, 0);
}

TEST_F(SoundTableTest, NewSoundsTakeTheirClassLevel) {
  ASSERT_TRUE(OpenSoundDevice(table, nullptr));
  // Both volumes are set while no sound is loaded, so the levels below can only have been applied
  // during loading. The two differ, so taking the wrong class's level would show.
  ASSERT_TRUE(SetEffectVolume(table, 40));
  ASSERT_TRUE(SetMusicVolume(table, 60));
  ASSERT_TRUE(LoadSoundSlot(table, 0, 300, false));
  ASSERT_TRUE(LoadSoundSlot(table, 3, 304, true));
  ExpectSlotLevel(0, -6000);
  ExpectSlotLevel(3, -3999);
}

TEST_F(SoundTableTest, PlaysBySlotNumber) {
  // PlaySoundSlot takes no table argument; it works on the shared one that the fixture's reference
  // names.
  PlaySoundSlot(0);  // no device: nothing
  LoadProgramSounds();
  PlaySoundSlot(4);  // never loaded
  PlaySoundSlot(-1);
  PlaySoundSlot(256);
  EXPECT_TRUE(Audio().plays.empty());

  PlaySoundSlot(0);
  PlaySoundSlot(1);
  PlaySoundSlot(2);
  PlaySoundSlot(3);
  ASSERT_EQ(Audio().plays.size(), 4u);
  // The four waves differ in byte count, so bufferBytes tells which sound was played; only the
  // music loops. The third field is not compared.
  const fake::PlayRecord expected[4] = {
      {26230, false, 0}, {46510, false, 0}, {10341, false, 0}, {1080450, true, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Audio().plays[i].bufferBytes, expected[i].bufferBytes) << i;
    EXPECT_EQ(Audio().plays[i].looping, expected[i].looping) << i;
  }
  // Playing an empty or out-of-range slot is ignored without a diagnostic line.
  EXPECT_TRUE(Lines().empty());
}

TEST_F(SoundTableTest, ReplayingTheMusicDoesNotRestartIt) {
  LoadProgramSounds();
  PlaySoundSlot(3);
  // Moved by hand to a non-zero place, so that a restart from the beginning would be visible.
  SlotBuffer(3, 0).position = 123456;
  PlaySoundSlot(3);
  EXPECT_TRUE(SlotBuffer(3, 0).playing);
  EXPECT_EQ(SlotBuffer(3, 0).position, 123456u);
  EXPECT_EQ(SlotBuffer(3, 0).stops + SlotBuffer(3, 0).rewinds, 0);
  // The music has a single buffer and it is still playing, so the second request finds none free:
  // no new play is recorded, only the line below.
  EXPECT_EQ(Audio().plays.size(), 1u);
  EXPECT_EQ(Lines(), LineList{"Could not get free buffer for SndObj!\n"});
}

}  // namespace

// The fake audio service's controls: tests make device, buffer, duplicate,
// lock and restore calls fail, read and set each buffer's state, and read
// the log of plays.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/audio.h"
#include "platform/types.h"

namespace fake {

struct PlayRecord {
  int32_t bufferBytes;
  bool looping;
  uint32_t time;   // the fake clock when it began
  int32_t volume;  // the buffer's volume as it began, hundredths of a decibel
  int32_t buffer;  // the buffer's index in FakeAudio::buffers
};

struct FakeSoundDevice {
  platform::WindowHandle window = nullptr;  // the window it was opened for
  bool closed = false;
};

// One buffer, in creation order (duplicates included). Tests may set
// playing, lost or position to script what the platform would do.
struct FakeSoundBuffer {
  int32_t index = 0;  // position in FakeAudio::buffers
  platform::WaveFormat format{};
  uint32_t bytes = 0;
  // The sample memory, shared between a primary buffer and its duplicates.
  std::shared_ptr<std::vector<uint8_t>> samples;
  int32_t primary = -1;   // index of the buffer whose samples it shares; -1 for its own
  int32_t volume = 0;     // hundredths of a decibel
  uint32_t position = 0;  // play position in bytes
  bool playing = false;
  bool looping = false;
  bool lost = false;
  bool locked = false;
  bool released = false;
  int32_t unlocks = 0;  // completed fills
  int32_t restores = 0;
  int32_t stops = 0;
  int32_t rewinds = 0;
  int32_t plays = 0;     // successful PlaySoundBuffer calls
  int32_t releases = 0;  // ReleaseSoundBuffer calls, a second one included

  bool SharesSamples() const { return primary >= 0; }
  // Whether the sample memory holds exactly these bytes.
  bool HoldsSamples(const uint8_t* data, size_t size) const;
};

struct FakeAudio {
  bool failOpenDevice = false;
  bool failCreateBuffer = false;
  int32_t failCreateBufferCall =
      0;  // refuse only this creation (1 = the first since reset); 0 none
  bool failDuplicate = false;
  int32_t failDuplicateCall = 0;  // refuse only this duplication, counted like the above
  bool failLock = false;
  // When set, a lock hands its range out as two parts, the second starting
  // this many bytes in, as a platform may do; 0 gives one part where it fits.
  uint32_t lockSplitAt = 0;
  bool failRestore = false;
  bool failStatus = false;
  bool failPlay = false;

  int32_t createCalls = 0;
  int32_t duplicateCalls = 0;
  std::vector<uint32_t> fillsAhead;     // the sizes PrepareSoundFillsAhead was handed
  std::deque<FakeSoundDevice> devices;  // handles point into these deques
  std::deque<FakeSoundBuffer> buffers;
  std::vector<PlayRecord> plays;  // one per successful play, in order
  // When false, plays are only counted in each buffer's plays, not logged,
  // so that a test counting heap allocations sees only the program's own.
  bool recordPlays = true;
};

FakeAudio& FakeAudioState();
void ResetFakeAudio();

FakeSoundDevice* SoundDeviceOf(platform::SoundDeviceHandle device);
FakeSoundBuffer* SoundBufferOf(platform::SoundBufferHandle buffer);

// Every buffer playing once reaches its end: it stops and its position goes
// back to 0. Looping buffers go on; effects never end unless a test says so.
void EndAllSounds();
// The buffers not yet released.
int32_t LiveSoundBuffers();

}  // namespace fake

// The audio service of the fake back end: buffers are records a test can
// read and script; nothing sounds and nothing ends unless the test says so.
#include <algorithm>
#include <cstring>

#include "platform/audio.h"
#include "platform/fake/fake_audio.h"
#include "platform/fake/fake_platform.h"

namespace fake {

bool FakeSoundBuffer::HoldsSamples(const uint8_t* data, size_t size) const {
  return samples != nullptr && samples->size() == size &&
         (size == 0 || std::memcmp(samples->data(), data, size) == 0);
}

FakeAudio& FakeAudioState() {
  static FakeAudio* state = new FakeAudio();
  return *state;
}

void ResetFakeAudio() { FakeAudioState() = FakeAudio(); }

FakeSoundDevice* SoundDeviceOf(platform::SoundDeviceHandle device) {
  return reinterpret_cast<FakeSoundDevice*>(device);
}

FakeSoundBuffer* SoundBufferOf(platform::SoundBufferHandle buffer) {
  return reinterpret_cast<FakeSoundBuffer*>(buffer);
}

void EndAllSounds() {
  for (FakeSoundBuffer& buffer : FakeAudioState().buffers) {
    if (buffer.playing && !buffer.looping) {
      buffer.playing = false;
      buffer.position = 0;
    }
  }
}

int32_t LiveSoundBuffers() {
  const std::deque<FakeSoundBuffer>& buffers = FakeAudioState().buffers;
  return static_cast<int32_t>(std::count_if(buffers.begin(), buffers.end(),
                                            [](const FakeSoundBuffer& b) { return !b.released; }));
}

}  // namespace fake

namespace platform {

namespace {

platform::SoundBufferHandle HandleOf(fake::FakeSoundBuffer* buffer) {
  return reinterpret_cast<platform::SoundBufferHandle>(buffer);
}

// The record behind a handle that may still be used, or null.
fake::FakeSoundBuffer* LiveBuffer(SoundBufferHandle handle) {
  fake::FakeSoundBuffer* buffer = fake::SoundBufferOf(handle);
  return buffer != nullptr && !buffer->released ? buffer : nullptr;
}

bool IsOpenDevice(SoundDeviceHandle handle) {
  fake::FakeSoundDevice* device = fake::SoundDeviceOf(handle);
  return device != nullptr && !device->closed;
}

}  // namespace

void PrepareSoundFillsAhead(const uint32_t* bytes, int32_t count) {
  // Only noted: every lock hands out its own memory, as it would after a
  // preparation that came too late.
  fake::NoteCall("PrepareSoundFillsAhead");
  if (bytes != nullptr) fake::FakeAudioState().fillsAhead.assign(bytes, bytes + std::max(count, 0));
}

// Opening and closing the device go into the fake's call log, so tests see
// where they lie among the window and graphics calls.
SoundDeviceHandle OpenSoundOutput(WindowHandle window) {
  fake::NoteCall("OpenSoundOutput");
  fake::FakeAudio& state = fake::FakeAudioState();
  if (state.failOpenDevice) return nullptr;
  state.devices.push_back(fake::FakeSoundDevice{window, false});
  return reinterpret_cast<SoundDeviceHandle>(&state.devices.back());
}

void CloseSoundOutput(SoundDeviceHandle device) {
  fake::NoteCall("CloseSoundOutput");
  if (fake::FakeSoundDevice* record = fake::SoundDeviceOf(device)) record->closed = true;
}

SoundBufferHandle CreateSoundBuffer(SoundDeviceHandle device, const WaveFormat& format,
                                    uint32_t bytes) {
  fake::FakeAudio& state = fake::FakeAudioState();
  ++state.createCalls;
  if (state.failCreateBuffer || state.createCalls == state.failCreateBufferCall) return nullptr;
  if (!IsOpenDevice(device) || !IsSupportedWaveFormat(format)) return nullptr;
  if (bytes < kSoundBufferMinBytes || bytes > kSoundBufferMaxBytes) return nullptr;
  fake::FakeSoundBuffer& buffer = state.buffers.emplace_back();
  buffer.index = static_cast<int32_t>(state.buffers.size() - 1);
  buffer.format = format;
  buffer.bytes = bytes;
  buffer.samples = std::make_shared<std::vector<uint8_t>>(bytes);
  return HandleOf(&buffer);
}

SoundBufferHandle DuplicateSoundBuffer(SoundDeviceHandle device, SoundBufferHandle source) {
  fake::FakeAudio& state = fake::FakeAudioState();
  ++state.duplicateCalls;
  if (state.failDuplicate || state.duplicateCalls == state.failDuplicateCall) return nullptr;
  fake::FakeSoundBuffer* original = LiveBuffer(source);
  if (!IsOpenDevice(device) || original == nullptr) return nullptr;
  fake::FakeSoundBuffer copy;
  copy.index = static_cast<int32_t>(state.buffers.size());
  copy.format = original->format;
  copy.bytes = original->bytes;
  copy.samples = original->samples;
  copy.primary = original->primary >= 0 ? original->primary : original->index;
  copy.volume = original->volume;
  state.buffers.push_back(std::move(copy));
  return HandleOf(&state.buffers.back());
}

bool LockSoundBuffer(SoundBufferHandle handle, uint32_t offset, uint32_t bytes, void** part1,
                     uint32_t* bytes1, void** part2, uint32_t* bytes2) {
  fake::FakeSoundBuffer* buffer = LiveBuffer(handle);
  if (buffer == nullptr || fake::FakeAudioState().failLock || buffer->lost || buffer->locked)
    return false;
  if (bytes == 0 || bytes > buffer->bytes || offset >= buffer->bytes) return false;
  uint8_t* base = buffer->samples->data();
  uint32_t split = fake::FakeAudioState().lockSplitAt;
  if (split != 0 && split < bytes && offset + bytes <= buffer->bytes) {
    *part1 = base + offset;
    *bytes1 = split;
    *part2 = base + offset + split;
    *bytes2 = bytes - split;
  } else {
    uint32_t first = std::min(bytes, buffer->bytes - offset);
    *part1 = base + offset;
    *bytes1 = first;
    *part2 = first < bytes ? base : nullptr;
    *bytes2 = bytes - first;
  }
  buffer->locked = true;
  return true;
}

bool UnlockSoundBuffer(SoundBufferHandle handle, void* part1, uint32_t, void*, uint32_t) {
  fake::FakeSoundBuffer* buffer = LiveBuffer(handle);
  if (buffer == nullptr || !buffer->locked || part1 == nullptr) return false;
  buffer->locked = false;
  ++buffer->unlocks;
  return true;
}

bool PlaySoundBuffer(SoundBufferHandle handle, bool looping) {
  fake::FakeAudio& state = fake::FakeAudioState();
  fake::FakeSoundBuffer* buffer = LiveBuffer(handle);
  if (buffer == nullptr || state.failPlay || buffer->lost) return false;
  // A buffer that already plays goes on from where it is.
  buffer->playing = true;
  buffer->looping = looping;
  ++buffer->plays;
  if (state.recordPlays) {
    state.plays.push_back(fake::PlayRecord{static_cast<int32_t>(buffer->bytes), looping,
                                           fake::Fake().now, buffer->volume, buffer->index});
  }
  return true;
}

bool StopSoundBuffer(SoundBufferHandle handle) {
  fake::FakeSoundBuffer* buffer = LiveBuffer(handle);
  if (buffer == nullptr) return false;
  buffer->playing = false;
  ++buffer->stops;
  return true;
}

bool RewindSoundBuffer(SoundBufferHandle handle) {
  fake::FakeSoundBuffer* buffer = LiveBuffer(handle);
  if (buffer == nullptr) return false;
  buffer->position = 0;
  ++buffer->rewinds;
  return true;
}

bool GetSoundBufferStatus(SoundBufferHandle handle, uint32_t* status) {
  fake::FakeSoundBuffer* buffer = LiveBuffer(handle);
  if (status == nullptr) return false;
  if (buffer == nullptr || fake::FakeAudioState().failStatus) {
    // What a failed query leaves behind is undefined; make it look like
    // every bit is set, so a caller that trusts it shows.
    *status = 0xFFFFFFFFu;
    return false;
  }
  *status = (buffer->playing ? DSBSTATUS_PLAYING : 0u) | (buffer->lost ? DSBSTATUS_BUFFERLOST : 0u);
  return true;
}

bool RestoreSoundBuffer(SoundBufferHandle handle) {
  fake::FakeSoundBuffer* buffer = LiveBuffer(handle);
  if (buffer == nullptr || fake::FakeAudioState().failRestore) return false;
  if (buffer->lost) {
    // The memory comes back empty, as on the real platform: whoever restores
    // must write the samples again.
    std::fill(buffer->samples->begin(), buffer->samples->end(), uint8_t{0});
    buffer->lost = false;
    buffer->playing = false;
  }
  ++buffer->restores;
  return true;
}

bool SetSoundBufferVolume(SoundBufferHandle handle, int32_t hundredthsOfDecibel) {
  fake::FakeSoundBuffer* buffer = LiveBuffer(handle);
  if (buffer == nullptr) return false;
  if (hundredthsOfDecibel < DSBVOLUME_MIN || hundredthsOfDecibel > DSBVOLUME_MAX) return false;
  buffer->volume = hundredthsOfDecibel;
  return true;
}

void ReleaseSoundBuffer(SoundBufferHandle handle) {
  fake::FakeSoundBuffer* buffer = fake::SoundBufferOf(handle);
  if (buffer == nullptr) return;
  ++buffer->releases;
  // The samples stay readable so a test can still look at them.
  buffer->released = true;
  buffer->playing = false;
  buffer->locked = false;
}

}  // namespace platform

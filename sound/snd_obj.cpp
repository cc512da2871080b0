#include "sound/snd_obj.h"

#include <cstdlib>
#include <cstring>

#include "app/debug_print.h"
#include "sound/wave.h"

bool FillSoundBuffer(platform::SoundBufferHandle buffer, const uint8_t* data, uint32_t bytes) {
  void* part1 = nullptr;
  void* part2 = nullptr;
  uint32_t bytes1 = 0;
  uint32_t bytes2 = 0;
  if (buffer == nullptr || data == nullptr || bytes == 0 ||
      !platform::LockSoundBuffer(buffer, 0, bytes, &part1, &bytes1, &part2, &bytes2)) {
    DebugPrint("Could not fill sound buffer!\n");
    return false;
  }
  // A platform should never hand out more than was asked for; clamping
  // anyway keeps both copies inside the sample data.
  if (bytes1 > bytes) bytes1 = bytes;
  if (bytes2 > bytes - bytes1) bytes2 = bytes - bytes1;
  std::memcpy(part1, data, bytes1);
  if (bytes2 != 0) std::memcpy(part2, data + bytes1, bytes2);
  platform::UnlockSoundBuffer(buffer, part1, bytes1, part2, bytes2);
  return true;
}

platform::SoundBufferHandle CreateWaveBuffer(platform::SoundDeviceHandle device,
                                             int32_t resourceId) {
  WaveChunks wave;
  if (GetWaveResource(resourceId, &wave)) {
    platform::WaveFormat format = ReadWaveFormat(wave.format, wave.formatBytes);
    platform::SoundBufferHandle buffer =
        platform::CreateSoundBuffer(device, format, wave.sampleBytes);
    if (buffer != nullptr) {
      if (FillSoundBuffer(buffer, wave.sampleData, wave.sampleBytes)) return buffer;
      platform::ReleaseSoundBuffer(buffer);
    }
  }
  DebugPrint("Could not load sound buffer!\n");
  return nullptr;
}

SndObj* CreateSndObj(platform::SoundDeviceHandle device, int32_t resourceId, int32_t bufferCount) {
  WaveChunks wave;
  if (GetWaveResource(resourceId, &wave)) {
    int32_t count = bufferCount < 1 ? 1 : bufferCount;
    // calloc gives the zero-filled block: every buffer handle starts absent,
    // so DestroySndObj can clean up a half-built object.
    size_t blockBytes =
        sizeof(SndObj) + static_cast<size_t>(count) * sizeof(platform::SoundBufferHandle);
    SndObj* obj = static_cast<SndObj*>(std::calloc(1, blockBytes));
    if (obj != nullptr) {
      obj->sampleData = wave.sampleData;
      obj->sampleBytes = wave.sampleBytes;
      obj->bufferCount = count;
      obj->current = 0;
      obj->buffers[0] = CreateWaveBuffer(device, resourceId);
      bool complete = obj->buffers[0] != nullptr;
      for (int32_t i = 1; complete && i < count; ++i) {
        obj->buffers[i] = platform::DuplicateSoundBuffer(device, obj->buffers[0]);
        // Where the platform will not share the samples, a buffer of its own
        // with its own copy still gives the object its full count.
        if (obj->buffers[i] == nullptr) obj->buffers[i] = CreateWaveBuffer(device, resourceId);
        complete = obj->buffers[i] != nullptr;
      }
      if (complete) return obj;
      DestroySndObj(obj);
    }
  }
  DebugPrint("Could not create SndObj object\n");
  return nullptr;
}

void DestroySndObj(SndObj* obj) {
  if (obj == nullptr) return;
  for (int32_t i = 0; i < obj->bufferCount; ++i) {
    if (obj->buffers[i] != nullptr) platform::ReleaseSoundBuffer(obj->buffers[i]);
  }
  std::free(obj);
}

namespace {

uint32_t StatusOf(platform::SoundBufferHandle buffer) {
  uint32_t status = 0;
  if (!platform::GetSoundBufferStatus(buffer, &status)) status = 0;
  return status;
}

// The choice itself; GetFreeBuffer adds the line when it gives none.
platform::SoundBufferHandle ChooseBuffer(SndObj* obj) {
  platform::SoundBufferHandle buffer = obj->buffers[obj->current];
  if (buffer == nullptr) return nullptr;
  uint32_t status = StatusOf(buffer);
  if ((status & platform::DSBSTATUS_PLAYING) != 0) {
    // The buffer used last still sounds: take the next one in turn, and cut
    // it off if it sounds too. No other buffer is searched.
    if (obj->bufferCount < 2) return nullptr;
    obj->current = obj->current + 1 == obj->bufferCount ? 0 : obj->current + 1;
    buffer = obj->buffers[obj->current];
    if (buffer == nullptr) return nullptr;
    status = StatusOf(buffer);
    if ((status & platform::DSBSTATUS_PLAYING) != 0) {
      platform::StopSoundBuffer(buffer);
      platform::RewindSoundBuffer(buffer);
    }
  }
  if ((status & platform::DSBSTATUS_BUFFERLOST) != 0) {
    if (!platform::RestoreSoundBuffer(buffer)) return nullptr;
    if (!FillSoundBuffer(buffer, obj->sampleData, obj->sampleBytes)) return nullptr;
  }
  return buffer;
}

}  // namespace

platform::SoundBufferHandle GetFreeBuffer(SndObj* obj) {
  if (obj == nullptr) return nullptr;
  platform::SoundBufferHandle buffer = ChooseBuffer(obj);
  if (buffer == nullptr) DebugPrint("Could not get free buffer for SndObj!\n");
  return buffer;
}

bool PlaySndObj(SndObj* obj, uint32_t flags) {
  if (obj == nullptr) return false;
  bool looping = (flags & platform::DSBPLAY_LOOPING) != 0;
  if (looping && obj->bufferCount != 1) return false;
  platform::SoundBufferHandle buffer = GetFreeBuffer(obj);
  if (buffer == nullptr) return false;
  return platform::PlaySoundBuffer(buffer, looping);
}

bool SetSndObjVolume(SndObj* obj, int32_t attenuation) {
  if (obj == nullptr) return false;
  int32_t level = attenuation > platform::DSBVOLUME_MAX   ? platform::DSBVOLUME_MAX
                  : attenuation < platform::DSBVOLUME_MIN ? platform::DSBVOLUME_MIN
                                                          : attenuation;
  for (int32_t i = 0; i < obj->bufferCount; ++i) {
    platform::SetSoundBufferVolume(obj->buffers[i], level);
  }
  return true;
}

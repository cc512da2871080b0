// The audio service on OpenAL Soft. A buffer is an AL source; a buffer and
// its duplicates share one sample store: a CPU copy that locks write into,
// uploaded to one AL buffer at unlock. Buffers are never lost here.
#include "platform/qt/audio_openal.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/qt/qt_test_access.h"

namespace platform {

// The output device and its context. Every buffer holds a reference, so
// the device lives until the last of them is released, whatever the order.
struct SoundDeviceObject {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  int32_t references = 1;
};

struct SoundBufferObject;

// Samples shared by a buffer and its duplicates.
struct SoundSampleStore {
  int32_t references = 0;
  ALuint alBuffer = 0;
  ALenum alFormat = 0;
  ALsizei rate = 0;
  uint32_t frameBytes = 0;
  std::vector<uint8_t> bytes;
  std::vector<SoundBufferObject*> users;  // the buffers playing these samples
};

struct SoundBufferObject {
  SoundDeviceObject* device = nullptr;
  SoundSampleStore* store = nullptr;
  ALuint source = 0;
  float gain = 1.0f;
  bool locked = false;
};

namespace {

void MakeCurrent(SoundDeviceObject* device) {
  if (alcGetCurrentContext() != device->context) alcMakeContextCurrent(device->context);
}

void ReleaseDevice(SoundDeviceObject* device) {
  if (--device->references > 0) return;
  if (alcGetCurrentContext() == device->context) alcMakeContextCurrent(nullptr);
  alcDestroyContext(device->context);
  alcCloseDevice(device->device);
  delete device;
}

ALenum AlFormatOf(const WaveFormat& format) {
  if (format.channels == 1) return format.bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
  return format.bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

// A source that plays at full level where the listener is, whatever the
// listener's settings: the game's sounds are not placed in space.
ALuint NewSource(float gain) {
  ALuint source = 0;
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR) return 0;
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
  alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
  alSourcef(source, AL_GAIN, gain);
  return source;
}

ALint StateOf(ALuint source) {
  ALint state = AL_INITIAL;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state;
}

// Sends the CPU copy to the AL buffer. OpenAL refuses new data for a buffer
// that sources hold, so every user is stopped and detached first and then
// attached again; a refill therefore stops the buffers sharing the samples.
bool UploadSamples(SoundSampleStore* store) {
  for (SoundBufferObject* user : store->users) {
    alSourceStop(user->source);
    alSourcei(user->source, AL_BUFFER, 0);
  }
  // OpenAL takes whole sample frames only; a partial last frame is dropped.
  size_t usable = store->bytes.size() / store->frameBytes * store->frameBytes;
  alBufferData(store->alBuffer, store->alFormat, store->bytes.data(), static_cast<ALsizei>(usable),
               store->rate);
  bool uploaded = alGetError() == AL_NO_ERROR;
  for (SoundBufferObject* user : store->users) {
    alSourcei(user->source, AL_BUFFER, static_cast<ALint>(store->alBuffer));
  }
  return uploaded && alGetError() == AL_NO_ERROR;
}

}  // namespace

float GainForAttenuation(int32_t hundredthsOfDecibel) {
  if (hundredthsOfDecibel <= DSBVOLUME_MIN) return 0.0f;
  return std::pow(10.0f, static_cast<float>(hundredthsOfDecibel) / 2000.0f);
}

bool ViewOpenAlSource(SoundBufferHandle buffer, OpenAlSourceView* view) {
  if (buffer == nullptr || view == nullptr) return false;
  MakeCurrent(buffer->device);
  alGetError();
  ALint offset = 0;
  ALint looping = AL_FALSE;
  alGetSourcef(buffer->source, AL_GAIN, &view->gain);
  alGetSourcei(buffer->source, AL_SAMPLE_OFFSET, &offset);
  alGetSourcei(buffer->source, AL_LOOPING, &looping);
  view->sampleOffset = offset;
  view->looping = looping == AL_TRUE;
  view->paused = StateOf(buffer->source) == AL_PAUSED;
  return alGetError() == AL_NO_ERROR;
}

SoundDeviceHandle OpenSoundOutput(WindowHandle) {
  // OpenAL plays for the whole process; the window has no part in it. With
  // no output device the default device does not open, and that is the
  // failure reported: OpenAL's own configuration picks any other back end.
  ALCdevice* device = alcOpenDevice(nullptr);
  if (device == nullptr) return nullptr;
  // The output limiter costs most of the mixing time of an idle title screen
  // with its music; our sounds are mastered well below full scale, so a rare
  // pile-up of effects is better clipped than paid for every frame.
  ALCint attributes[3] = {0, 0, 0};
  if (alcIsExtensionPresent(device, "ALC_SOFT_output_limiter") == ALC_TRUE) {
    attributes[0] = ALC_OUTPUT_LIMITER_SOFT;
    attributes[1] = ALC_FALSE;
  }
  ALCcontext* context = alcCreateContext(device, attributes);
  if (context == nullptr) {
    alcCloseDevice(device);
    return nullptr;
  }
  if (alcMakeContextCurrent(context) != ALC_TRUE) {
    alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  alGetError();
  auto* handle = new SoundDeviceObject();
  handle->device = device;
  handle->context = context;
  return handle;
}

void CloseSoundOutput(SoundDeviceHandle device) {
  if (device != nullptr) ReleaseDevice(device);
}

SoundBufferHandle CreateSoundBuffer(SoundDeviceHandle device, const WaveFormat& format,
                                    uint32_t bytes) {
  if (device == nullptr || !IsSupportedWaveFormat(format)) return nullptr;
  if (bytes < kSoundBufferMinBytes || bytes > kSoundBufferMaxBytes) return nullptr;
  MakeCurrent(device);
  alGetError();
  auto* store = new SoundSampleStore();
  store->alFormat = AlFormatOf(format);
  store->rate = static_cast<ALsizei>(format.samplesPerSecond);
  store->frameBytes = format.blockAlign;
  store->bytes.assign(bytes, format.bitsPerSample == 8 ? uint8_t{0x80} : uint8_t{0});
  alGenBuffers(1, &store->alBuffer);
  if (alGetError() != AL_NO_ERROR) {
    delete store;
    return nullptr;
  }
  // Silence until the first fill, so the AL buffer has its format from the start.
  if (!UploadSamples(store)) {
    alDeleteBuffers(1, &store->alBuffer);
    delete store;
    return nullptr;
  }
  ALuint source = NewSource(1.0f);
  if (source == 0) {
    alDeleteBuffers(1, &store->alBuffer);
    delete store;
    return nullptr;
  }
  alSourcei(source, AL_BUFFER, static_cast<ALint>(store->alBuffer));
  auto* buffer = new SoundBufferObject();
  buffer->device = device;
  buffer->store = store;
  buffer->source = source;
  store->references = 1;
  store->users.push_back(buffer);
  ++device->references;
  return buffer;
}

SoundBufferHandle DuplicateSoundBuffer(SoundDeviceHandle device, SoundBufferHandle source) {
  if (device == nullptr || source == nullptr || source->device != device) return nullptr;
  MakeCurrent(device);
  alGetError();
  ALuint alSource = NewSource(source->gain);
  if (alSource == 0) return nullptr;
  alSourcei(alSource, AL_BUFFER, static_cast<ALint>(source->store->alBuffer));
  if (alGetError() != AL_NO_ERROR) {
    alDeleteSources(1, &alSource);
    return nullptr;
  }
  auto* duplicate = new SoundBufferObject();
  duplicate->device = device;
  duplicate->store = source->store;
  duplicate->source = alSource;
  duplicate->gain = source->gain;
  ++source->store->references;
  source->store->users.push_back(duplicate);
  ++device->references;
  return duplicate;
}

bool LockSoundBuffer(SoundBufferHandle buffer, uint32_t offset, uint32_t bytes, void** part1,
                     uint32_t* bytes1, void** part2, uint32_t* bytes2) {
  if (buffer == nullptr || buffer->locked) return false;
  std::vector<uint8_t>& samples = buffer->store->bytes;
  uint32_t size = static_cast<uint32_t>(samples.size());
  if (bytes == 0 || bytes > size || offset >= size) return false;
  uint32_t first = std::min(bytes, size - offset);
  *part1 = samples.data() + offset;
  *bytes1 = first;
  *part2 = first < bytes ? samples.data() : nullptr;
  *bytes2 = bytes - first;
  buffer->locked = true;
  return true;
}

bool UnlockSoundBuffer(SoundBufferHandle buffer, void* part1, uint32_t, void*, uint32_t) {
  if (buffer == nullptr || !buffer->locked || part1 == nullptr) return false;
  buffer->locked = false;
  MakeCurrent(buffer->device);
  alGetError();
  return UploadSamples(buffer->store);
}

bool PlaySoundBuffer(SoundBufferHandle buffer, bool looping) {
  if (buffer == nullptr) return false;
  MakeCurrent(buffer->device);
  alGetError();
  alSourcei(buffer->source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
  // alSourcePlay would restart a playing source from its beginning; the
  // buffer's contract is to go on where it is.
  if (StateOf(buffer->source) != AL_PLAYING) alSourcePlay(buffer->source);
  return alGetError() == AL_NO_ERROR;
}

bool StopSoundBuffer(SoundBufferHandle buffer) {
  if (buffer == nullptr) return false;
  MakeCurrent(buffer->device);
  alGetError();
  // Pausing keeps the position, as a stopped buffer does until rewound; a
  // paused source reports itself as not playing.
  if (StateOf(buffer->source) == AL_PLAYING) alSourcePause(buffer->source);
  return alGetError() == AL_NO_ERROR;
}

bool RewindSoundBuffer(SoundBufferHandle buffer) {
  if (buffer == nullptr) return false;
  MakeCurrent(buffer->device);
  alGetError();
  // A playing buffer keeps playing from the start; alSourceRewind would stop it.
  if (StateOf(buffer->source) == AL_PLAYING) {
    alSourcei(buffer->source, AL_SAMPLE_OFFSET, 0);
  } else {
    alSourceRewind(buffer->source);
  }
  return alGetError() == AL_NO_ERROR;
}

bool GetSoundBufferStatus(SoundBufferHandle buffer, uint32_t* status) {
  if (buffer == nullptr || status == nullptr) return false;
  MakeCurrent(buffer->device);
  alGetError();
  ALint state = StateOf(buffer->source);
  if (alGetError() != AL_NO_ERROR) return false;
  *status = state == AL_PLAYING ? DSBSTATUS_PLAYING : 0u;
  return true;
}

bool RestoreSoundBuffer(SoundBufferHandle buffer) {
  // OpenAL keeps buffer memory for as long as the buffer exists.
  return buffer != nullptr;
}

bool SetSoundBufferVolume(SoundBufferHandle buffer, int32_t hundredthsOfDecibel) {
  if (buffer == nullptr) return false;
  if (hundredthsOfDecibel < DSBVOLUME_MIN || hundredthsOfDecibel > DSBVOLUME_MAX) return false;
  MakeCurrent(buffer->device);
  alGetError();
  buffer->gain = GainForAttenuation(hundredthsOfDecibel);
  alSourcef(buffer->source, AL_GAIN, buffer->gain);
  return alGetError() == AL_NO_ERROR;
}

void ReleaseSoundBuffer(SoundBufferHandle buffer) {
  if (buffer == nullptr) return;
  SoundDeviceObject* device = buffer->device;
  SoundSampleStore* store = buffer->store;
  MakeCurrent(device);
  alDeleteSources(1, &buffer->source);
  store->users.erase(std::find(store->users.begin(), store->users.end(), buffer));
  if (--store->references == 0) {
    alDeleteBuffers(1, &store->alBuffer);
    delete store;
  }
  delete buffer;
  alGetError();
  ReleaseDevice(device);
}

}  // namespace platform

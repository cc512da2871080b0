// The audio service on OpenAL Soft. A buffer is an AL source; a buffer and
// its duplicates share one AL buffer, which holds the only copy of the
// samples: a lock (of the whole buffer) hands out a staging block that lives
// until the unlock sends it to the AL buffer. A large first fill is sent on
// a thread of its own, which the next use of the samples waits for. Buffers
// are never lost here.
#include "platform/qt/audio_openal.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/library.h"
#include "platform/program_info.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_test_access.h"

namespace platform {

namespace {

// OpenAL Soft is loaded at run time, on the thread that opens the output
// ahead: linked to the program, it and the sound libraries beneath it were
// loaded and bound before main, about 2 ms of every start. Every call goes
// through this table, filled once before the first.
#define FLIPWELL_OPENAL_ENTRIES(X) \
  X(alBufferData)                  \
  X(alDeleteBuffers)               \
  X(alDeleteSources)               \
  X(alGenBuffers)                  \
  X(alGenSources)                  \
  X(alGetBufferi)                  \
  X(alGetError)                    \
  X(alGetSourcef)                  \
  X(alGetSourcei)                  \
  X(alSource3f)                    \
  X(alSourcePause)                 \
  X(alSourcePlay)                  \
  X(alSourceRewind)                \
  X(alSourceStop)                  \
  X(alSourcef)                     \
  X(alSourcei)                     \
  X(alcCloseDevice)                \
  X(alcCreateContext)              \
  X(alcDestroyContext)             \
  X(alcGetCurrentContext)          \
  X(alcGetProcAddress)             \
  X(alcIsExtensionPresent)         \
  X(alcMakeContextCurrent)         \
  X(alcOpenDevice)

struct OpenAlLibrary {
#define FLIPWELL_OPENAL_ENTRY(name) decltype(&::name) name = nullptr;
  FLIPWELL_OPENAL_ENTRIES(FLIPWELL_OPENAL_ENTRY)
#undef FLIPWELL_OPENAL_ENTRY
  bool tried = false;
  bool loaded = false;
};

OpenAlLibrary& TheOpenAlLibrary() {
  static OpenAlLibrary library;
  return library;
}

const OpenAlLibrary& Al() { return TheOpenAlLibrary(); }

// Loads the library and finds every entry, once; false when any is missing.
// Runs on one thread before any call through the table: the output's.
bool LoadOpenAl() {
  OpenAlLibrary& openal = TheOpenAlLibrary();
  if (openal.tried) return openal.loaded;
  openal.tried = true;
  platform::LibraryHandle library = platform::LoadSharedLibrary("libopenal.so.1");
  if (library == nullptr) return false;
  bool found = true;
#define FLIPWELL_OPENAL_FIND(name)                                                         \
  openal.name =                                                                            \
      reinterpret_cast<decltype(openal.name)>(platform::FindLibraryEntry(library, #name)); \
  found = found && openal.name != nullptr;
  FLIPWELL_OPENAL_ENTRIES(FLIPWELL_OPENAL_FIND)
#undef FLIPWELL_OPENAL_FIND
  // Held for the rest of the process: its mixer thread runs from it.
  openal.loaded = found;
  return found;
}

}  // namespace

// The output device and its context. Every buffer holds a reference, so
// the device lives until the last of them is released, whatever the order.
struct SoundDeviceObject {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  int32_t references = 1;
};

struct SoundBufferObject;

namespace {

// Memory a lock hands out, mapped for the lock alone and given back to the
// system at once when it ends: a sound's samples are resident only in the
// AL buffer between locks. (A heap block of this size would stay in the
// process after it is freed.)
class StagingBlock {
 public:
  bool Map(uint32_t bytes, uint8_t fill) {
    Unmap();
    // Populated at once: faulting a megabyte of music in page by page cost
    // the start-up about a millisecond more.
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (memory == MAP_FAILED) return false;
    data_ = static_cast<uint8_t*>(memory);
    size_ = bytes;
    if (fill != 0) std::memset(data_, fill, bytes);
    return true;
  }
  // Made resident beside the main thread, for a lock to come
  // (qtbackend::MapTouchedMemory).
  bool MapTouched(uint32_t bytes) {
    Unmap();
    data_ = qtbackend::MapTouchedMemory(bytes);
    size_ = data_ != nullptr ? bytes : 0;
    return data_ != nullptr;
  }
  uint32_t Size() const { return size_; }
  void Unmap() {
    if (data_ != nullptr) munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
  }
  uint8_t* Data() const { return data_; }
  // Takes the other block's memory; the other is left empty.
  void TakeFrom(StagingBlock& other) {
    Unmap();
    data_ = other.data_;
    size_ = other.size_;
    other.data_ = nullptr;
    other.size_ = 0;
  }
  StagingBlock() = default;
  StagingBlock(const StagingBlock&) = delete;
  StagingBlock& operator=(const StagingBlock&) = delete;
  ~StagingBlock() { Unmap(); }

 private:
  uint8_t* data_ = nullptr;
  uint32_t size_ = 0;
};

}  // namespace

// Samples shared by a buffer and its duplicates.
struct SoundSampleStore {
  int32_t references = 0;
  ALuint alBuffer = 0;
  ALenum alFormat = 0;
  ALsizei rate = 0;
  uint32_t frameBytes = 0;
  uint32_t size = 0;                      // bytes of samples the buffer holds
  uint8_t silence = 0;                    // the sample value of silence in this format
  bool uploaded = false;                  // the AL buffer holds samples, silence or a fill
  std::vector<SoundBufferObject*> users;  // the buffers playing these samples
  // A first fill being sent on a thread of its own, and its samples.
  std::thread sending;
  StagingBlock sent;
};

struct SoundBufferObject {
  SoundDeviceObject* device = nullptr;
  SoundSampleStore* store = nullptr;
  ALuint source = 0;
  float gain = 1.0f;
  bool locked = false;
  StagingBlock staging;  // what a lock hands out, while locked
};

namespace {

void MakeCurrent(SoundDeviceObject* device) {
  if (Al().alcGetCurrentContext() != device->context) Al().alcMakeContextCurrent(device->context);
}

void ReleaseDevice(SoundDeviceObject* device) {
  if (--device->references > 0) return;
  if (Al().alcGetCurrentContext() == device->context) Al().alcMakeContextCurrent(nullptr);
  Al().alcDestroyContext(device->context);
  Al().alcCloseDevice(device->device);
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
  Al().alGenSources(1, &source);
  if (Al().alGetError() != AL_NO_ERROR) return 0;
  Al().alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  Al().alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
  Al().alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
  Al().alSourcef(source, AL_GAIN, gain);
  return source;
}

ALint StateOf(ALuint source) {
  ALint state = AL_INITIAL;
  Al().alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state;
}

// OpenAL takes whole sample frames only; a partial last frame is dropped.
uint32_t UsableBytes(const SoundSampleStore* store) {
  return store->size / store->frameBytes * store->frameBytes;
}

// Sends the whole buffer's samples to the AL buffer. OpenAL refuses new data
// for a buffer that sources hold, so every user is stopped and detached first
// and then attached again; a refill therefore stops the buffers sharing the
// samples.
bool UploadSamples(SoundSampleStore* store, const uint8_t* samples) {
  for (SoundBufferObject* user : store->users) {
    Al().alSourceStop(user->source);
    Al().alSourcei(user->source, AL_BUFFER, 0);
  }
  Al().alBufferData(store->alBuffer, store->alFormat, samples,
                    static_cast<ALsizei>(UsableBytes(store)), store->rate);
  bool uploaded = Al().alGetError() == AL_NO_ERROR;
  store->uploaded = store->uploaded || uploaded;
  for (SoundBufferObject* user : store->users) {
    Al().alSourcei(user->source, AL_BUFFER, static_cast<ALint>(store->alBuffer));
  }
  return uploaded && Al().alGetError() == AL_NO_ERROR;
}

// A buffer is made empty and takes its samples at its first fill, which
// follows at once: sending a buffer's length of silence first would cost
// the start-up a copy of the music it never plays. One that plays before
// any fill plays its silence, as a new buffer would.
bool UploadSilenceIfEmpty(SoundSampleStore* store) {
  if (store->uploaded) return true;
  StagingBlock silence;
  return silence.Map(store->size, store->silence) && UploadSamples(store, silence.Data());
}

// Fills at least this large are sent on a thread of their own when they are
// a buffer's first: OpenAL's copy of the music took the start-up 1.5 ms.
constexpr uint32_t kSentApartBytes = 256 * 1024;

using SetThreadContext = ALCboolean(ALC_APIENTRY*)(ALCcontext*);

SetThreadContext ThreadContextCall() {
  static const SetThreadContext call =
      Al().alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context") == ALC_TRUE
          ? reinterpret_cast<SetThreadContext>(
                Al().alcGetProcAddress(nullptr, "alcSetThreadContext"))
          : nullptr;
  return call;
}

// Sends the buffer's first fill on a thread of its own, if it is large; no
// source holds the AL buffer before its first samples, so OpenAL takes them
// while the program goes on. False: sent by the caller as any other fill.
bool SendApart(SoundBufferObject* buffer) {
  SoundSampleStore* store = buffer->store;
  const SetThreadContext setThreadContext = ThreadContextCall();
  if (store->uploaded || store->size < kSentApartBytes || setThreadContext == nullptr) return false;
  store->sent.TakeFrom(buffer->staging);
  ALCcontext* context = buffer->device->context;
  const auto usable = static_cast<ALsizei>(UsableBytes(store));
  try {
    store->sending = std::thread([store, context, usable, setThreadContext] {
      qtbackend::YieldToMainThread();
      // The thread asks for no error: OpenAL keeps one error for the
      // context, the program's. FinishSending tells by the size.
      setThreadContext(context);
      Al().alBufferData(store->alBuffer, store->alFormat, store->sent.Data(), usable, store->rate);
      setThreadContext(nullptr);
    });
  } catch (const std::system_error&) {
    buffer->staging.TakeFrom(store->sent);
    return false;
  }
  return true;
}

// Waits for a first fill sent apart, then gives the samples to every buffer
// that shares them. A fill that did not arrive leaves the buffer empty, as
// a failed fill of the caller's does.
void FinishSending(SoundSampleStore* store) {
  if (!store->sending.joinable()) return;
  store->sending.join();
  store->sent.Unmap();
  Al().alGetError();
  ALint size = 0;
  Al().alGetBufferi(store->alBuffer, AL_SIZE, &size);
  if (Al().alGetError() != AL_NO_ERROR || size <= 0 ||
      static_cast<uint32_t>(size) != UsableBytes(store))
    return;
  store->uploaded = true;
  for (SoundBufferObject* user : store->users) {
    Al().alSourcei(user->source, AL_BUFFER, static_cast<ALint>(store->alBuffer));
  }
  Al().alGetError();
}

// Before any use of a buffer: its device's context current, and a first
// fill sent apart arrived.
void MakeReady(SoundBufferObject* buffer) {
  MakeCurrent(buffer->device);
  FinishSending(buffer->store);
}

}  // namespace

float GainForAttenuation(int32_t hundredthsOfDecibel) {
  if (hundredthsOfDecibel <= DSBVOLUME_MIN) return 0.0f;
  return std::pow(10.0f, static_cast<float>(hundredthsOfDecibel) / 2000.0f);
}

bool ViewOpenAlSource(SoundBufferHandle buffer, OpenAlSourceView* view) {
  if (buffer == nullptr || view == nullptr) return false;
  MakeReady(buffer);
  Al().alGetError();
  ALint offset = 0;
  ALint looping = AL_FALSE;
  Al().alGetSourcef(buffer->source, AL_GAIN, &view->gain);
  Al().alGetSourcei(buffer->source, AL_SAMPLE_OFFSET, &offset);
  Al().alGetSourcei(buffer->source, AL_LOOPING, &looping);
  view->sampleOffset = offset;
  view->looping = looping == AL_TRUE;
  view->paused = StateOf(buffer->source) == AL_PAUSED;
  return Al().alGetError() == AL_NO_ERROR;
}

namespace {

struct OpenedOutput {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
};

// The output opened ahead, on a thread of its own, while the window system
// starts: opening it takes a few milliseconds of start-up that would
// otherwise come after the window is made. Nothing of it can be heard or
// seen until OpenSoundOutput takes it, at its place in the start-up.
struct OutputAhead {
  std::thread thread;
  OpenedOutput output;          // written by the thread, read after joining it
  bool librariesQuiet = false;  // QuietSoundLibraries has run
  bool alsaToQuiet = false;     // the ALSA library's own complaints are to be kept off
  bool logLevelSet = false;     // ALSOFT_LOGLEVEL is ours, until OpenAL has read it
  // The ALSA library, held for the rest of the process so that the error
  // handler set in it stays when OpenAL Soft loads and unloads it.
  platform::LibraryHandle alsa = nullptr;
  // Fills to make ready once the output is open (PrepareSoundFillsAhead),
  // and what was made; the thread writes them, the program takes them
  // after joining it.
  uint32_t fillBytes[platform::kMaxSoundFillsAhead] = {};
  int fillCount = 0;
  StagingBlock fills[platform::kMaxSoundFillsAhead];
};

OutputAhead& GetOutputAhead() {
  static OutputAhead* ahead = new OutputAhead();
  return *ahead;
}

// The form of the ALSA library's error handler (printf-like, after where
// the error arose).
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler handler);

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Without a sound output OpenAL Soft and the ALSA library beneath it each
// write their own complaints to standard error, nine lines for one attempt,
// before the program can say anything. They are the developer's lines, not
// the player's, so they are kept off unless asked for: by OpenAL Soft's own
// ALSOFT_LOGLEVEL, or by turning on the program's diagnostics. Runs once,
// before OpenAL's first call (which reads the log level) and before any
// thread of ours uses it. ALSA's own handler is set by QuietAlsa.
void QuietSoundLibraries() {
  OutputAhead& ahead = GetOutputAhead();
  if (ahead.librariesQuiet) return;
  ahead.librariesQuiet = true;
  if (std::getenv("ALSOFT_LOGLEVEL") != nullptr || qtbackend::DiagnosticsOn()) return;
  ahead.logLevelSet = setenv("ALSOFT_LOGLEVEL", "0", 0) == 0;
  ahead.alsaToQuiet = DriversMayIncludeAlsa(std::getenv("ALSOFT_DRIVERS"));
}

// ALSA is looked up at run time, as OpenAL Soft uses it only where it is
// installed. Runs on the thread that opens the output, just before: loading
// the library takes the better part of a millisecond, which the making of
// the window then does not wait for.
void QuietAlsa() {
  OutputAhead& ahead = GetOutputAhead();
  if (!ahead.alsaToQuiet) return;
  ahead.alsaToQuiet = false;
  ahead.alsa = platform::LoadSharedLibrary("libasound.so.2");
  auto setHandler = reinterpret_cast<AlsaSetErrorHandler>(
      platform::FindLibraryEntry(ahead.alsa, "snd_lib_error_set_handler"));
  if (setHandler != nullptr) setHandler(IgnoreAlsaError);
}

// The default output device and a context on it, or neither.
OpenedOutput OpenOutput() {
  QuietAlsa();
  if (!LoadOpenAl()) return {};
  // OpenAL plays for the whole process; the window has no part in it. With
  // no output device the default device does not open, and that is the
  // failure reported: OpenAL's own configuration picks any other back end.
  ALCdevice* device = Al().alcOpenDevice(nullptr);
  if (device == nullptr) return {};
  // The output limiter costs most of the mixing time of an idle title screen
  // with its music; our sounds are mastered well below full scale, so a rare
  // pile-up of effects is better clipped than paid for every frame.
  // No auxiliary sends: the game uses no effects, and every send costs
  // memory in each of the voices OpenAL Soft prepares with the context.
  ALCint attributes[5] = {ALC_MAX_AUXILIARY_SENDS, 0, 0, 0, 0};
  if (Al().alcIsExtensionPresent(device, "ALC_SOFT_output_limiter") == ALC_TRUE) {
    attributes[2] = ALC_OUTPUT_LIMITER_SOFT;
    attributes[3] = ALC_FALSE;
  }
  ALCcontext* context = Al().alcCreateContext(device, attributes);
  if (context == nullptr) {
    Al().alcCloseDevice(device);
    return {};
  }
  return {device, context};
}

void CloseOutput(const OpenedOutput& output) {
  if (output.context != nullptr) Al().alcDestroyContext(output.context);
  if (output.device != nullptr) Al().alcCloseDevice(output.device);
}

// A fill of this size made ahead, if one is left: handed to `into`. Only
// once the thread that made them has been joined (the output taken).
bool TakeFillMadeAhead(uint32_t bytes, StagingBlock* into) {
  OutputAhead& ahead = GetOutputAhead();
  if (ahead.thread.joinable()) return false;
  for (int i = 0; i < ahead.fillCount; ++i) {
    if (ahead.fills[i].Data() != nullptr && ahead.fills[i].Size() == bytes) {
      into->TakeFrom(ahead.fills[i]);
      return true;
    }
  }
  return false;
}

OpenedOutput TakeOutputAhead() {
  OutputAhead& ahead = GetOutputAhead();
  if (!ahead.thread.joinable()) return {};
  ahead.thread.join();
  const OpenedOutput output = ahead.output;
  ahead.output = {};
  return output;
}

}  // namespace

// Loading the ALSA library only to quiet it held the loader, and with it the
// window's making, for milliseconds; it is loaded only where OpenAL may use it.
bool DriversMayIncludeAlsa(const char* drivers) {
  if (drivers == nullptr || drivers[0] == '\0') return true;
  if (drivers[std::strlen(drivers) - 1] == ',') return true;
  const char* entry = drivers;
  while (*entry != '\0') {
    while (*entry == ' ' || *entry == '\t') ++entry;
    const char* end = entry;
    while (*end != '\0' && *end != ',') ++end;
    const char* last = end;
    while (last > entry && (last[-1] == ' ' || last[-1] == '\t')) --last;
    if (last - entry == 4 && std::strncmp(entry, "alsa", 4) == 0) return true;
    entry = *end == ',' ? end + 1 : end;
  }
  return false;
}

void PrepareSoundFillsAhead(const uint32_t* bytes, int32_t count) {
  OutputAhead& ahead = GetOutputAhead();
  // Asked once, before the output is opened ahead; later sizes are left to
  // the locks.
  if (bytes == nullptr || ahead.fillCount > 0 || ahead.thread.joinable()) return;
  int kept = 0;
  for (int32_t i = 0; i < count && kept < kMaxSoundFillsAhead; ++i) {
    if (bytes[i] >= kSoundBufferMinBytes && bytes[i] <= kSoundBufferMaxBytes) {
      ahead.fillBytes[kept++] = bytes[i];
    }
  }
  ahead.fillCount = kept;
}

int SoundFillsMadeAheadLeft() {
  const OutputAhead& ahead = GetOutputAhead();
  int left = 0;
  for (int i = 0; i < ahead.fillCount; ++i) left += ahead.fills[i].Data() != nullptr ? 1 : 0;
  return left;
}

void OpenSoundOutputAhead() {
  OutputAhead& ahead = GetOutputAhead();
  if (ahead.thread.joinable()) return;
  QuietSoundLibraries();
  ahead.thread = std::thread([&ahead] {
    ahead.output = OpenOutput();
    // Made after the output, which the start-up needs first; without one
    // no sound is filled.
    if (ahead.output.device == nullptr) return;
    for (int i = 0; i < ahead.fillCount; ++i) ahead.fills[i].MapTouched(ahead.fillBytes[i]);
  });
  // A start-up that ends before the output is taken closes it, before
  // OpenAL's own clean-up would complain of a device left open.
  std::atexit([] { CloseOutput(TakeOutputAhead()); });
}

SoundDeviceHandle OpenSoundOutput(WindowHandle) {
  // What was opened ahead is the answer, a failure too: the output is tried
  // once. Opened now only when nothing was opened ahead.
  const bool openedAhead = GetOutputAhead().thread.joinable();
  OpenedOutput opened = TakeOutputAhead();
  if (!openedAhead) {
    QuietSoundLibraries();
    opened = OpenOutput();
  }
  // OpenAL has read its log level by now, once for the process; the
  // programs the game starts (a web browser) get the player's environment.
  if (GetOutputAhead().logLevelSet) {
    unsetenv("ALSOFT_LOGLEVEL");
    GetOutputAhead().logLevelSet = false;
  }
  if (opened.device == nullptr) {
    // The one line the player sees beside the error box, in place of the
    // libraries' own, with the way to play all the same.
    if (!Al().loaded) {
      std::fprintf(stderr, "%s: OpenAL Soft (libopenal.so.1) could not be loaded\n",
                   kProgramShortName);
    } else {
      std::fprintf(stderr,
                   "%s: no sound output was found; ALSOFT_DRIVERS=null plays the game silent\n",
                   kProgramShortName);
    }
    return nullptr;
  }
  if (Al().alcMakeContextCurrent(opened.context) != ALC_TRUE) {
    CloseOutput(opened);
    return nullptr;
  }
  Al().alGetError();
  auto* handle = new SoundDeviceObject();
  handle->device = opened.device;
  handle->context = opened.context;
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
  Al().alGetError();
  auto* store = new SoundSampleStore();
  store->alFormat = AlFormatOf(format);
  store->rate = static_cast<ALsizei>(format.samplesPerSecond);
  store->frameBytes = format.blockAlign;
  store->size = bytes;
  store->silence = format.bitsPerSample == 8 ? uint8_t{0x80} : uint8_t{0};
  Al().alGenBuffers(1, &store->alBuffer);
  if (Al().alGetError() != AL_NO_ERROR) {
    delete store;
    return nullptr;
  }
  ALuint source = NewSource(1.0f);
  if (source == 0) {
    Al().alDeleteBuffers(1, &store->alBuffer);
    delete store;
    return nullptr;
  }
  // The source takes the AL buffer with its first samples.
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
  MakeReady(source);
  Al().alGetError();
  ALuint alSource = NewSource(source->gain);
  if (alSource == 0) return nullptr;
  if (source->store->uploaded) {
    Al().alSourcei(alSource, AL_BUFFER, static_cast<ALint>(source->store->alBuffer));
  }
  if (Al().alGetError() != AL_NO_ERROR) {
    Al().alDeleteSources(1, &alSource);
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
  // Whole buffers only: the samples are only in the AL buffer, which can be
  // neither read back nor partly rewritten (OpenAL Soft 1.19 has no sub-data
  // extension). Filling a sound's buffer is the one lock the program makes.
  SoundSampleStore* store = buffer->store;
  if (offset != 0 || bytes != store->size) return false;
  MakeReady(buffer);
  if (TakeFillMadeAhead(bytes, &buffer->staging)) {
    if (store->silence != 0) std::memset(buffer->staging.Data(), store->silence, bytes);
  } else if (!buffer->staging.Map(bytes, store->silence)) {
    return false;
  }
  *part1 = buffer->staging.Data();
  *bytes1 = bytes;
  *part2 = nullptr;
  *bytes2 = 0;
  buffer->locked = true;
  return true;
}

bool UnlockSoundBuffer(SoundBufferHandle buffer, void* part1, uint32_t, void*, uint32_t) {
  if (buffer == nullptr || !buffer->locked || part1 == nullptr) return false;
  buffer->locked = false;
  MakeReady(buffer);
  if (SendApart(buffer)) return true;
  Al().alGetError();
  const bool uploaded = UploadSamples(buffer->store, buffer->staging.Data());
  buffer->staging.Unmap();
  return uploaded;
}

bool PlaySoundBuffer(SoundBufferHandle buffer, bool looping) {
  if (buffer == nullptr) return false;
  MakeReady(buffer);
  Al().alGetError();
  if (!UploadSilenceIfEmpty(buffer->store)) return false;
  Al().alSourcei(buffer->source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
  // alSourcePlay would restart a playing source from its beginning; the
  // buffer's contract is to go on where it is.
  if (StateOf(buffer->source) != AL_PLAYING) Al().alSourcePlay(buffer->source);
  return Al().alGetError() == AL_NO_ERROR;
}

bool StopSoundBuffer(SoundBufferHandle buffer) {
  if (buffer == nullptr) return false;
  MakeReady(buffer);
  Al().alGetError();
  // Pausing keeps the position, as a stopped buffer does until rewound; a
  // paused source reports itself as not playing.
  if (StateOf(buffer->source) == AL_PLAYING) Al().alSourcePause(buffer->source);
  return Al().alGetError() == AL_NO_ERROR;
}

bool RewindSoundBuffer(SoundBufferHandle buffer) {
  if (buffer == nullptr) return false;
  MakeReady(buffer);
  Al().alGetError();
  // A playing buffer keeps playing from the start; alSourceRewind would stop it.
  if (StateOf(buffer->source) == AL_PLAYING) {
    Al().alSourcei(buffer->source, AL_SAMPLE_OFFSET, 0);
  } else {
    Al().alSourceRewind(buffer->source);
  }
  return Al().alGetError() == AL_NO_ERROR;
}

bool GetSoundBufferStatus(SoundBufferHandle buffer, uint32_t* status) {
  if (buffer == nullptr || status == nullptr) return false;
  MakeReady(buffer);
  Al().alGetError();
  ALint state = StateOf(buffer->source);
  if (Al().alGetError() != AL_NO_ERROR) return false;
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
  Al().alGetError();
  buffer->gain = GainForAttenuation(hundredthsOfDecibel);
  Al().alSourcef(buffer->source, AL_GAIN, buffer->gain);
  return Al().alGetError() == AL_NO_ERROR;
}

void ReleaseSoundBuffer(SoundBufferHandle buffer) {
  if (buffer == nullptr) return;
  SoundDeviceObject* device = buffer->device;
  SoundSampleStore* store = buffer->store;
  MakeReady(buffer);
  Al().alDeleteSources(1, &buffer->source);
  store->users.erase(std::find(store->users.begin(), store->users.end(), buffer));
  if (--store->references == 0) {
    Al().alDeleteBuffers(1, &store->alBuffer);
    delete store;
  }
  delete buffer;
  Al().alGetError();
  ReleaseDevice(device);
}

}  // namespace platform

// What an OpenAL Soft context costs in resident memory, for the attributes
// the game asks for or for others: opens the default device (choose the null
// output with ALSOFT_DRIVERS=null), creates one context and prints how much
// VmRSS grew, in kB. One case per process, so no case inherits another's pages.
//
//   flipwell_openal_probe [game|sends|sources]
//
// game: the game's attributes (output limiter off, no auxiliary sends);
// sends: the limiter off but OpenAL's default auxiliary sends, as the game
// asked before; sources: the game's, asking for only 16 mono and 4 stereo
// sources.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

long ResidentKb() {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  char line[256];
  long kb = -1;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::atol(line + 6);
  }
  std::fclose(status);
  return kb;
}

}  // namespace

int main(int argc, char** argv) {
  const char* which = argc > 1 ? argv[1] : "game";
  const ALCint game[] = {ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, ALC_MAX_AUXILIARY_SENDS, 0, 0};
  const ALCint sends[] = {ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, 0};
  const ALCint sources[] = {ALC_OUTPUT_LIMITER_SOFT,
                            ALC_FALSE,
                            ALC_MAX_AUXILIARY_SENDS,
                            0,
                            ALC_MONO_SOURCES,
                            16,
                            ALC_STEREO_SOURCES,
                            4,
                            0};
  const ALCint* attributes = game;
  if (std::strcmp(which, "sources") == 0) {
    attributes = sources;
  } else if (std::strcmp(which, "sends") == 0) {
    attributes = sends;
  } else if (std::strcmp(which, "game") != 0) {
    std::fprintf(stderr, "usage: %s [game|sends|sources]\n", argv[0]);
    return 2;
  }
  ALCdevice* device = alcOpenDevice(nullptr);
  if (device == nullptr) {
    std::fprintf(stderr, "no OpenAL device\n");
    return 1;
  }
  const long before = ResidentKb();
  ALCcontext* context = alcCreateContext(device, attributes);
  const long after = ResidentKb();
  if (context == nullptr) {
    std::fprintf(stderr, "no context\n");
    return 1;
  }
  std::printf("context-kb %ld\n", after - before);
  alcDestroyContext(context);
  alcCloseDevice(device);
  return 0;
}

// The real back end's part of the files service: the disk decides alone.
#include <time.h>
#include <unistd.h>

#include "platform/files.h"

namespace platform {

bool FileStepFails(FileStep /*step*/, const char* /*path*/) { return false; }

uint32_t LockWaitClock() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                               static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

void PauseLockWait(bool /*refused*/) {
  const timespec pause{0, 1000 * 1000};
  nanosleep(&pause, nullptr);
}

bool ProcessIsSuperuser() { return geteuid() == 0; }

}  // namespace platform

// The platform calls the fuzz targets reach besides the real files service:
// diagnostic and error lines go nowhere, no resource is built in, the disk
// alone decides which file steps fail, and the process is what it is.
#include "platform/debug.h"
#include "platform/files.h"
#include "platform/resources.h"

#include <unistd.h>

namespace platform {

void OutputDebugText(const char* /*text*/) {}

void OutputErrorLine(const char* /*text*/) {}

bool FindResourceBytes(ResourceKind /*kind*/, int32_t /*id*/, const uint8_t** /*data*/,
                       size_t* /*size*/) {
  return false;
}

bool FileStepFails(FileStep /*step*/, const char* /*path*/) { return false; }

// No other process locks the fuzzers' files, so no lock is waited for; were
// one, its wait would be counted in pauses rather than slept.
namespace {
uint32_t& LockWaitPauses() {
  static uint32_t pauses = 0;
  return pauses;
}
}  // namespace

uint32_t LockWaitClock() { return LockWaitPauses(); }

void PauseLockWait(bool /*refused*/) { ++LockWaitPauses(); }

bool ProcessIsSuperuser() { return geteuid() == 0; }

}  // namespace platform

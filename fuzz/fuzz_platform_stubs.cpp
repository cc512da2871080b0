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

bool ProcessIsSuperuser() { return geteuid() == 0; }

}  // namespace platform

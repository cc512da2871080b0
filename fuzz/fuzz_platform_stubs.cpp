// The platform calls the fuzz targets reach besides the real files service:
// diagnostic lines go nowhere, no resource is built in, and the disk alone
// decides which file steps fail.
#include "platform/debug.h"
#include "platform/files.h"
#include "platform/resources.h"

namespace platform {

void OutputDebugText(const char* /*text*/) {}

bool FindResourceBytes(ResourceKind /*kind*/, int32_t /*id*/, const uint8_t** /*data*/,
                       size_t* /*size*/) {
  return false;
}

bool FileStepFails(FileStep /*step*/, const char* /*path*/) { return false; }

}  // namespace platform

// The two platform calls the wave code reaches, for the wave fuzz target:
// diagnostic lines go nowhere and no resource is built in.
#include "platform/debug.h"
#include "platform/resources.h"

namespace platform {

void OutputDebugText(const char* /*text*/) {}

bool FindResourceBytes(ResourceKind /*kind*/, int32_t /*id*/, const uint8_t** /*data*/,
                       size_t* /*size*/) {
  return false;
}

}  // namespace platform

// The bytes of a resource built into the program, by type and number. They
// are used in place and stay valid for the whole run.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

enum class ResourceKind { Bitmap, Wave, Icon };

bool FindResourceBytes(ResourceKind kind, int32_t id, const uint8_t** data, size_t* size);

// Everything has been loaded from the resources: the memory holding them may
// be given back to the system. The bytes stay valid and unchanged (a later
// read, as a lost sound buffer's refill makes, reads them in again).
void ReleaseResourceMemory();

}  // namespace platform

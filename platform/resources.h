// The bytes of a resource built into the program, by type and number. They
// are used in place and stay valid for the whole run.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

enum class ResourceKind { Bitmap, Wave, Icon };

bool FindResourceBytes(ResourceKind kind, int32_t id, const uint8_t** data, size_t* size);

}  // namespace platform

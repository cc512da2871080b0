// The pictures and sounds built into the executable, looked up by type and
// number. The bytes stay valid and unchanged for the whole run.
#pragma once
#include <cstddef>

namespace res {

enum class ResourceType { Bitmap, Wave, Icon };

struct ByteView {
  const unsigned char* data = nullptr;
  size_t size = 0;
};

bool FindEmbedded(ResourceType type, int id, ByteView* out);

}  // namespace res

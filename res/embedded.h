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

// Hands the memory pages that lie wholly inside the resources back to the
// system. They stay readable: a later read brings them back from the
// executable's file, so the bytes stay valid and unchanged.
void ReleaseEmbeddedPages();

}  // namespace res

// The real back end's part of the files service: the disk decides alone.
#include <unistd.h>

#include "platform/files.h"

namespace platform {

bool FileStepFails(FileStep /*step*/, const char* /*path*/) { return false; }

bool ProcessIsSuperuser() { return geteuid() == 0; }

}  // namespace platform

// The kernel's form of a thread's scheduling attributes, for sched_setattr
// and sched_getattr, which the C library does not wrap.
#pragma once
#include <cstdint>

namespace qtbackend {

struct SchedulerAttributes {
  uint32_t size;
  uint32_t policy;
  uint64_t flags;
  int32_t nice;
  uint32_t priority;
  uint64_t runtime;
  uint64_t deadline;
  uint64_t period;
};

}  // namespace qtbackend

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

// The attributes are the caller's alone: threads and processes it starts
// later begin with the system's defaults (SCHED_FLAG_RESET_ON_FORK).
constexpr uint64_t kSchedulerResetOnFork = 0x01;

}  // namespace qtbackend

// The millisecond clock, timer resolution and yielding the processor.
#pragma once
#include <cstdint>

namespace platform {

// A 32-bit millisecond count that wraps; only differences are meaningful.
uint32_t GetMilliseconds();
// Asks for a clock and sleep granularity of the given milliseconds.
void SetTimerResolution(uint32_t milliseconds);
// Gives the rest of this time slice to other threads.
void YieldProcessor();

}  // namespace platform

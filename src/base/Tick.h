#pragma once
// The 32-bit millisecond tick and wrap-aware deadlines.

#include <cstdint>

namespace plova {

// Milliseconds from a monotonic clock, truncated to 32 bits (wraps after
// about 49.7 days, like the devices' own counters).
uint32_t GetTickCount32();

// Current tick plus ms, wrapping.
uint32_t TickDeadline(uint32_t ms);

// Whether deadline d has passed at tick t. A deadline that has wrapped past
// zero while the tick has not yet (d below 0x10000000, t above 0xF0000000)
// has not passed; a deadline set just before the wrap (d at or above
// 0xF0000000) has passed once the tick has wrapped (t below 0x10000000).
bool DeadlinePassedAt(uint32_t d, uint32_t t);
bool DeadlinePassed(uint32_t d);

} // namespace plova

#include "base/Tick.h"

#include <chrono>

namespace plova {

uint32_t GetTickCount32() {
  using namespace std::chrono;
  auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

uint32_t TickDeadline(uint32_t ms) { return GetTickCount32() + ms; }

bool DeadlinePassedAt(uint32_t d, uint32_t t) {
  if (d < 0x10000000u && t > 0xF0000000u) return false;
  // The tick has wrapped past zero while the deadline was set just before
  // the wrap: it has passed, although d < t no longer says so.
  if (d >= 0xF0000000u && t < 0x10000000u) return true;
  return d < t;
}

bool DeadlinePassed(uint32_t d) { return DeadlinePassedAt(d, GetTickCount32()); }

} // namespace plova

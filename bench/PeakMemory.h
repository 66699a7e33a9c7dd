#pragma once
// The process's peak resident size, for the benchmarks that show an
// export streams instead of holding its output in memory.

#include <sys/resource.h>

namespace plova::bench {

// Peak resident set size so far, in MiB.
inline double PeakResidentMiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

} // namespace plova::bench

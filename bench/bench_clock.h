// The wall clock and the memory high-water mark the benchmarks report.
#pragma once

#include <sys/resource.h>

#include <chrono>

namespace qv::bench {

using Clock = std::chrono::steady_clock;

inline double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The process's peak resident memory so far, in kB.
inline long peak_kilobytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

inline long peak_megabytes() { return peak_kilobytes() / 1024; }

}  // namespace qv::bench

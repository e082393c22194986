#pragma once

// Checking that work grows linearly, without any absolute time: the same work at two sizes in one
// run, the large kGrowthFactor (16) times the small, timed by the processor time of the calling
// thread (which a busy machine stretches far less than the wall clock), the least of several runs
// each. Linear work at sixteen times the size takes about sixteen times as long; work that grows
// with the square takes 256 times. The bound between them, 64, leaves a factor of four on either
// side: caches that hold the small work but not the large, and a loaded machine that evicts them,
// stretch linear work (up to 34 times was measured on two cores, quiet or running two
// compilations or two busy loops beside the tests), and a quadratic part stays well above it (a
// search of the joints for each joint read: 180 to 270 times).
//
// Where the work can be counted (allocations, bytes held), tests count it instead; time is only
// the witness for work that leaves no other trace, such as a search repeated for every element.

#include <algorithm>
#include <ctime>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kalivor::test {

// The size of the large work over that of the small.
inline constexpr int kGrowthFactor = 16;
// The ratio of times above which growth is not linear, for kGrowthFactor times the size.
inline constexpr double kGrowthBound = 64.0;

inline double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Keeps the memory that a run frees in the process for the next run. Otherwise glibc gives the top
// of its heap back to the system once more than its trim threshold is free, which the large work
// passes and the small one does not: every large run would then pay the kernel for zeroing the
// same pages again (thousands of page faults, three times the run's own time were measured), and
// the small run never.
inline void KeepFreedMemory() {
#if defined(__GLIBC__)
  static const bool kept = [] {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the most glibc accepts
    return true;
  }();
  (void)kept;
#endif
}

// The least processor time of Runs runs of Work().
template <class TWork>
double LeastSeconds(int Runs, TWork&& Work) {
  double least = 0;
  for (int r = 0; r < Runs; ++r) {
    const double start = ThreadSeconds();
    Work();
    const double seconds = ThreadSeconds() - start;
    least = r == 0 ? seconds : std::min(least, seconds);
  }
  return least;
}

// The least processor times of the same work at a size and at kGrowthFactor times that size.
struct TGrowth {
  double Small = 0;
  double Large = 0;
  bool Linear() const { return Large < kGrowthBound * Small; }
};

// Runs Small and Large in turns, so that a burst of load on the machine meets both, and keeps the
// least time of each; stops as soon as the two show linear growth, after at least three and at
// most Runs turns (the first turn also warms caches and the heap). Work that grows with the square
// never gets there; a linear one measured in a burst of load gets there on a later turn.
template <class TSmall, class TLarge>
TGrowth CompareGrowth(TSmall&& Small, TLarge&& Large, int Runs = 9) {
  KeepFreedMemory();
  TGrowth growth;
  for (int r = 0; r < Runs; ++r) {
    const double small = LeastSeconds(1, Small), large = LeastSeconds(1, Large);
    growth.Small = r == 0 ? small : std::min(growth.Small, small);
    growth.Large = r == 0 ? large : std::min(growth.Large, large);
    if (r >= 2 && growth.Linear()) break;
  }
  return growth;
}

}  // namespace kalivor::test

#pragma once

// Checking that work grows linearly, without any absolute time: the same work at two sizes in one
// run, timed by the processor time of the calling thread (which a busy machine does not stretch),
// the least of a few runs each. Linear work at four times the size takes about four times as long;
// work that grows with the square takes sixteen times.

#include <algorithm>
#include <ctime>

namespace kalivor::test {

inline double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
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

// The ratio that separates linear from quadratic growth for four times the size, with room for
// caches and containers that double their capacity.
inline constexpr double kFourTimesTheSizeBound = 10.0;

}  // namespace kalivor::test

#pragma once

// Checking that work grows linearly, without any absolute time: the same work at two sizes in one
// run, timed by the processor time of the calling thread (which a busy machine stretches far less
// than the wall clock), the least of several runs each. Linear work at four times the size takes
// about four times as long; work that grows with the square takes sixteen times.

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

// The least processor times of the same work at a size and at four times that size.
struct TGrowth {
  double Small = 0;
  double Large = 0;
  bool Linear() const { return Large < kFourTimesTheSizeBound * Small; }
};

// Runs Small and Large in turns, so that a burst of load on the machine meets both, and keeps the
// least time of each; stops as soon as the two show linear growth, after at most Runs turns. Work
// that grows with the square never gets there; a linear one measured in a burst of load gets
// there on a later turn.
template <class TSmall, class TLarge>
TGrowth CompareGrowth(TSmall&& Small, TLarge&& Large, int Runs = 9) {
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

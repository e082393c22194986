#pragma once

// A number that changes over a cycle and comes back to where it started: the in-betweens of an
// animator's keys. Phases run from 0 to 1 and on (1.25 is 0.25 of the next cycle).

#include <cmath>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kalivor::examples {

class TLoopCurve {
 public:
  TLoopCurve() = default;
  // Keys as (phase, value) pairs, phases from 0 up to below 1, ascending.
  TLoopCurve(std::initializer_list<std::pair<double, double>> Keys) {
    for (const auto& [phase, value] : Keys) Key(phase, value);
  }

  void Key(double Phase, double Value) {
    if (!(Phase >= 0 && Phase < 1) || (!Phases.empty() && Phase <= Phases.back()))
      throw std::invalid_argument("loop curve keys need ascending phases from 0 to below 1");
    Phases.push_back(Phase);
    Values.push_back(Value);
  }

  // Through every key, with the slope at each key that of the line between its neighbours
  // (Catmull-Rom, for keys at any spacing): no key is overshot by much, and the last key runs
  // into the first of the next cycle as smoothly as any other two.
  double At(double Phase) const {
    const int count = static_cast<int>(Phases.size());
    if (count == 0) return 0;
    if (count == 1) return Values[0];
    const double p = Phase - std::floor(Phase);
    // i is the key at or before p; before the first key, -1: the last key of the previous cycle.
    int i = count - 1;
    while (i >= 0 && Phases[static_cast<size_t>(i)] > p) --i;
    const double from = PhaseOf(i), to = PhaseOf(i + 1);
    const double width = to - from;
    const double s = (p - from) / width;
    const double s2 = s * s, s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * ValueOf(i) + (s3 - 2 * s2 + s) * width * SlopeAt(i) + (-2 * s3 + 3 * s2) * ValueOf(i + 1) +
           (s3 - s2) * width * SlopeAt(i + 1);
  }

 private:
  // The phase of key i, keys beyond the ends belonging to the next or the previous cycle.
  double PhaseOf(int i) const {
    const int count = static_cast<int>(Phases.size());
    const int wrap = static_cast<int>(std::floor(static_cast<double>(i) / count));
    return Phases[static_cast<size_t>(i - wrap * count)] + wrap;
  }
  double ValueOf(int i) const {
    const int count = static_cast<int>(Phases.size());
    return Values[static_cast<size_t>(((i % count) + count) % count)];
  }
  double SlopeAt(int i) const { return (ValueOf(i + 1) - ValueOf(i - 1)) / (PhaseOf(i + 1) - PhaseOf(i - 1)); }

  std::vector<double> Phases, Values;
};

}  // namespace kalivor::examples

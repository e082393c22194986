/*
 * Reduces each channel of a curve group to one low and high band per pixel column for drawing.
 * Values are sampled at Columns + 1 evenly spaced edges from From to To, and each column first
 * spans the values at its two edges. Each key that falls strictly inside the range then widens its
 * own column, so a peak between two samples is not lost. Curves needs an entry for each channel of
 * the group; each entry's vectors are resized here.
 */
#include "app/curves/CurveDecimation.h"

#include <algorithm>
#include <cmath>

namespace kalivor {

void DecimateGroup(const TCurveSource& Source, ECurveGroup Group, double From, double To, int Columns,
                   std::span<TDecimatedCurve> Curves) {
  const int channels = GroupChannelCount(Group);
  // For example, From 0, To 100 and 50 columns give a step of 2 frames per column.
  const double step = (To - From) / Columns;
  for (int i = 0; i < channels; ++i) {
    TDecimatedCurve& curve = Curves[static_cast<size_t>(i)];
    curve.Edge.resize(static_cast<size_t>(Columns) + 1);
    curve.Low.resize(static_cast<size_t>(Columns));
    curve.High.resize(static_cast<size_t>(Columns));
  }

  double values[4];
  for (int c = 0; c <= Columns; ++c) {
    // The last edge is To itself, not the sum of the steps, so the range ends where it was asked to.
    const double t = c == Columns ? To : From + c * step;
    Source.ValuesAt(Group, t, values);
    for (int i = 0; i < channels; ++i) Curves[static_cast<size_t>(i)].Edge[static_cast<size_t>(c)] = values[i];
  }

  for (int i = 0; i < channels; ++i) {
    TDecimatedCurve& curve = Curves[static_cast<size_t>(i)];
    for (int c = 0; c < Columns; ++c) {
      const auto at = static_cast<size_t>(c);
      curve.Low[at] = std::min(curve.Edge[at], curve.Edge[at + 1]);
      curve.High[at] = std::max(curve.Edge[at], curve.Edge[at + 1]);
    }
    const ECurveChannel channel = GroupChannel(Group, i);
    const auto frames = Source.KeyFrames(channel);
    // This finds the first key strictly after From, and the loop below stops before To, so keys at
    // From or To are left to the edge samples taken there.
    auto key = std::upper_bound(frames.begin(), frames.end(), From,
                                [](double t, int32_t frame) { return t < static_cast<double>(frame); });
    for (; key != frames.end() && *key < To; ++key) {
      const int k = static_cast<int>(key - frames.begin());
      // For example, a key at frame 37 with From 0 and step 2 falls in column 18; the clamp keeps
      // rounding at the ends within columns 0 to Columns - 1.
      const auto c = static_cast<size_t>(std::clamp(static_cast<int>((*key - From) / step), 0, Columns - 1));
      const double value = Source.KeyValue(channel, k);
      curve.Low[c] = std::min(curve.Low[c], value);
      curve.High[c] = std::max(curve.High[c], value);
    }
  }
}

}  // namespace kalivor

/*
 * Samples a lane's curves at every column edge and starts each column's range from its two edge
 * values. It then widens that range with each key strictly inside From..To. When a source's
 * channels share key frames, one pass over the keys reads all channels at once. Otherwise, each
 * wanted channel's own keys are read separately.
 */
#include "draw/CurveDecimation.h"

#include <algorithm>
#include <cmath>

namespace kalivor {

void DecimateGroup(const TCurveSource& Source, ECurveGroup Group, double From, double To, int Columns,
                   std::span<TDecimatedCurve> Curves, TCurveChannels Wanted) {
  const int channels = GroupChannelCount(Group);
  // Width of a column in frames. For example, From 0, To 100 and Columns 4 give 25.
  const double step = (To - From) / Columns;
  for (int i = 0; i < channels; ++i) {
    TDecimatedCurve& curve = Curves[static_cast<size_t>(i)];
    // resize keeps the capacity, so a later call with the same or fewer columns allocates nothing.
    curve.Edge.resize(static_cast<size_t>(Columns) + 1);
    curve.Low.resize(static_cast<size_t>(Columns));
    curve.High.resize(static_cast<size_t>(Columns));
  }

  // Four slots, because the largest group (the quaternion) has four channels.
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
      // Each column starts as the span of its two edge samples; keys inside it can only widen it.
      curve.Low[at] = std::min(curve.Edge[at], curve.Edge[at + 1]);
      curve.High[at] = std::max(curve.Edge[at], curve.Edge[at + 1]);
    }
  }

  // Columns per frame, the inverse of step: 4 columns over 100 frames give 0.04.
  const double perTime = Columns / (To - From);
  const auto keysInside = [&](std::span<const int32_t> Frames) {
    // The first key strictly after From and the first at or after To. Keys exactly on From or To
    // are left out, because the edge samples already hold those times.
    const auto first = std::upper_bound(Frames.begin(), Frames.end(), From,
                                        [](double t, int32_t frame) { return t < static_cast<double>(frame); });
    const auto last = std::lower_bound(first, Frames.end(), To,
                                       [](int32_t frame, double t) { return static_cast<double>(frame) < t; });
    return std::pair<int, int>(static_cast<int>(first - Frames.begin()), static_cast<int>(last - Frames.begin()));
  };
  const auto columnOf = [&](int32_t Frame) {
    // Truncates, then clamps into the columns. With 0.04 columns per frame from 0, frame 60 gives
    // 2.4, which is column 2.
    return static_cast<size_t>(std::clamp(static_cast<int>((Frame - From) * perTime), 0, Columns - 1));
  };

  if (Source.SharedKeys(Group)) {
    const auto frames = Source.KeyFrames(GroupChannel(Group, 0));
    const auto [first, last] = keysInside(frames);
    // Unwanted channels keep only their edge range.
    bool wanted[4] = {};
    for (int i = 0; i < channels; ++i) wanted[i] = Wanted.Has(GroupChannel(Group, i));
    for (int k = first; k < last; ++k) {
      const size_t c = columnOf(frames[static_cast<size_t>(k)]);
      // One call gives every channel's value at the k-th key, since the channels share the frame.
      Source.KeyValues(Group, k, values);
      for (int i = 0; i < channels; ++i) {
        if (!wanted[i]) continue;
        TDecimatedCurve& curve = Curves[static_cast<size_t>(i)];
        curve.Low[c] = std::min(curve.Low[c], values[i]);
        curve.High[c] = std::max(curve.High[c], values[i]);
      }
    }
    // Done: the per-channel pass below is only for sources whose channels key on their own frames.
    return;
  }
  for (int i = 0; i < channels; ++i) {
    const ECurveChannel channel = GroupChannel(Group, i);
    if (!Wanted.Has(channel)) continue;
    TDecimatedCurve& curve = Curves[static_cast<size_t>(i)];
    const auto frames = Source.KeyFrames(channel);
    const auto [first, last] = keysInside(frames);
    for (int k = first; k < last; ++k) {
      const size_t c = columnOf(frames[static_cast<size_t>(k)]);
      const double value = Source.KeyValue(channel, k);
      curve.Low[c] = std::min(curve.Low[c], value);
      curve.High[c] = std::max(curve.High[c], value);
    }
  }
}

}  // namespace kalivor

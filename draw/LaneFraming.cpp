/*
 * Works out what a curve lane shows. ValueRangeOver gathers a channel's values over a time window,
 * and LeastValueSpan gives a floor for the span by channel group. FramedValues turns both into the
 * values at the lane's foot and head for its height.
 */
#include "draw/LaneFraming.h"

#include <algorithm>
#include <cmath>

namespace kalivor {

double LeastValueSpan(ECurveGroup Group) {
  switch (Group) {
    case ECurveGroup::Quaternion: return 0.02;
    case ECurveGroup::Angle:
    case ECurveGroup::Euler: return 2;
    // The location group leaves the switch and takes the 0.02 below.
    case ECurveGroup::Location: break;
  }
  return 0.02;
}

bool ValueRangeOver(const TCurveSource& Source, ECurveChannel Channel, double From, double To, TValueRange& Range) {
  const auto frames = Source.KeyFrames(Channel);
  if (frames.empty()) return false;
  const ECurveGroup group = GroupOf(Channel);
  int index = 0;
  while (GroupChannel(group, index) != Channel) ++index;
  double values[4];
  // Both ends of the window count, because the curve there lies between keys and can pass beyond
  // every key inside it.
  Source.ValuesAt(group, From, values);
  Range = {values[index], values[index]};
  Source.ValuesAt(group, To, values);
  Range = {std::min(Range.Low, values[index]), std::max(Range.High, values[index])};
  const auto first = std::lower_bound(frames.begin(), frames.end(), From,
                                      [](int32_t frame, double t) { return static_cast<double>(frame) < t; });
  // Keys from From to To inclusive; KeyValue is indexed by the key's position in the frame list.
  for (auto key = first; key != frames.end() && static_cast<double>(*key) <= To; ++key) {
    const double value = Source.KeyValue(Channel, static_cast<int>(key - frames.begin()));
    Range = {std::min(Range.Low, value), std::max(Range.High, value)};
  }
  return true;
}

TValueRange FramedValues(TValueRange Values, double LeastSpan, double Height, double HeadMargin, double FootMargin) {
  // Halving each bound before adding keeps two large values from overflowing.
  const double middle = Values.Low / 2 + Values.High / 2;
  // Far from 0 a least span is below the spacing of the doubles (at 1e17 they are 16 apart): the
  // span grows with the values, so that the foot and the head stay two values.
  const double span = std::max({Values.High - Values.Low, LeastSpan, std::fabs(middle) * 1e-12});
  // Example: Height 100, HeadMargin 20, FootMargin 6, values -1 to 1. Head 20, foot 6 and drawn 74
  // give 2 / 74 ≈ 0.027 per pixel, so the lane runs from about -1.162 to 1.541.
  const double head = std::min(HeadMargin, Height * 0.3);
  const double foot = std::min(FootMargin, Height * 0.1);
  // At least one pixel, so the span per pixel stays finite in a lane no taller than its margins.
  const double drawn = std::max(1.0, Height - head - foot);
  const double perPixel = span / drawn;
  const double low = middle - span / 2, high = middle + span / 2;
  return {low - foot * perPixel, high + head * perPixel};
}

}  // namespace kalivor

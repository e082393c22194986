#include "motion/KeyIndex.h"

#include <algorithm>
#include <cmath>

#include "geometry/NameFolding.h"
#include "motion/QuatAlgebra.h"

namespace kalivor {

namespace {

// The position of the last key at or before T, or -1 when T is before the first key (or NaN,
// which compares false and so holds the last key instead: see the callers).
int KeyAtOrBefore(std::span<const int32_t> Frames, double T) {
  const auto after = std::upper_bound(Frames.begin(), Frames.end(), T,
                                      [](double t, int32_t frame) { return t < static_cast<double>(frame); });
  return static_cast<int>(after - Frames.begin()) - 1;
}

// Where T lies between the keys at i and i + 1, from 0 to 1.
double Fraction(std::span<const int32_t> Frames, int i, double T) {
  const double from = Frames[static_cast<size_t>(i)];
  const double to = Frames[static_cast<size_t>(i) + 1];
  return (T - from) / (to - from);
}

}  // namespace

TQuaternion TRotationTrack::At(double T) const {
  if (KeyFrames.empty()) return {};
  const int i = KeyAtOrBefore(KeyFrames, T);
  if (i < 0) return QuatUnitOrIdentity(KeyValues.front());
  const auto at = static_cast<size_t>(i);
  if (at + 1 >= KeyFrames.size() || T == KeyFrames[at]) return QuatUnitOrIdentity(KeyValues[at]);
  return QuatSlerp(QuatUnitOrIdentity(KeyValues[at]), QuatUnitOrIdentity(KeyValues[at + 1]), Fraction(KeyFrames, i, T));
}

void TRotationTrack::ShrinkIfSparse() {
  if (KeyFrames.size() >= KeyFrames.capacity() / 2) return;
  KeyFrames.shrink_to_fit();
  KeyValues.shrink_to_fit();
}

namespace {

// A key that is not a finite number (a damaged file may hold one) counts as 0, as a rotation that
// is not finite counts as the identity: the figure stays where it can be drawn.
double FiniteOrZero(double Value) { return std::isfinite(Value) ? Value : 0; }

}  // namespace

double TScalarTrack::At(double T) const {
  if (KeyFrames.empty()) return 0;
  const int i = KeyAtOrBefore(KeyFrames, T);
  if (i < 0) return FiniteOrZero(KeyValues.front());
  const auto at = static_cast<size_t>(i);
  if (at + 1 >= KeyFrames.size() || T == KeyFrames[at]) return FiniteOrZero(KeyValues[at]);
  const double from = FiniteOrZero(KeyValues[at]), to = FiniteOrZero(KeyValues[at + 1]);
  return from + (to - from) * Fraction(KeyFrames, i, T);
}

bool NextKeyFrame(std::span<const int32_t> Frames, double T, int32_t& Frame) {
  const int i = KeyAtOrBefore(Frames, T) + 1;
  if (i >= static_cast<int>(Frames.size())) return false;
  Frame = Frames[static_cast<size_t>(i)];
  return true;
}

bool PreviousKeyFrame(std::span<const int32_t> Frames, double T, int32_t& Frame) {
  const auto before = std::lower_bound(Frames.begin(), Frames.end(), T,
                                       [](int32_t frame, double t) { return static_cast<double>(frame) < t; });
  if (before == Frames.begin()) return false;
  Frame = *(before - 1);
  return true;
}

int TKeyIndex::JointIndex(std::string_view Name) const {
  for (size_t i = 0; i < Names.size(); ++i)
    if (SameAsciiFolded(Names[i], Name)) return static_cast<int>(i);
  return -1;
}

void TKeyIndex::Reset(std::vector<std::string> JointNames, double FramesPerSecond) {
  Names = std::move(JointNames);
  Rotations.assign(Names.size(), TRotationTrack());
  for (TScalarTrack& axis : Location) axis = TScalarTrack();
  Rotation = TRotationTrack();
  Frames.clear();
  Rate = FramesPerSecond;
}

}  // namespace kalivor

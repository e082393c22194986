/*
 * Two curve sources over a key index. TRotationCurves normalises each key on construction and
 * gives it a sign, so that consecutive keys as drawn never point apart, and records the quaternion
 * ranges. Angles and Euler triples are derived on first use into mutable caches and then reused.
 * Between keys, values come from the track's interpolation, flipped with the sign of the key at or
 * before the time. TFigureLocationCurves reads the three location tracks directly, with each
 * axis's range worked out once and non-finite keys read as 0.
 */
#include "draw/CurveSources.h"

#include <algorithm>
#include <cmath>

#include "geometry/Quaternion.h"
#include "motion/QuatAlgebra.h"

namespace kalivor {

namespace {

// Maps a location channel to its axis; every other channel, LocationX included, gives 0.
int AxisOf(ECurveChannel Channel) {
  switch (Channel) {
    case ECurveChannel::LocationY: return 1;
    case ECurveChannel::LocationZ: return 2;
    default: return 0;
  }
}

// A key that is not finite counts as 0, as TScalarTrack::At takes it.
double FiniteOrZero(double Value) { return std::isfinite(Value) ? Value : 0; }

}  // namespace

// Fetches the k-th key of each channel separately, so k must be valid for every channel of the
// group.
void TCurveSource::KeyValues(ECurveGroup Group, int k, double* Values) const {
  for (int i = 0; i < GroupChannelCount(Group); ++i) Values[i] = KeyValue(GroupChannel(Group, i), k);
}

// Channels that are neither a quaternion component nor the angle give 0.
double RotationChannelValue(const TQuaternion& q, ECurveChannel Channel) {
  switch (Channel) {
    case ECurveChannel::QuatX: return q.x;
    case ECurveChannel::QuatY: return q.y;
    case ECurveChannel::QuatZ: return q.z;
    case ECurveChannel::QuatW: return q.w;
    case ECurveChannel::Angle: return TRotationCurves::AngleOf(q);
    default: return 0;
  }
}

double EulerChannelValue(const TEulerZXY& e, ECurveChannel Channel) {
  switch (Channel) {
    case ECurveChannel::EulerX: return e.X * kRadToDegFactor;
    case ECurveChannel::EulerY: return e.Y * kRadToDegFactor;
    case ECurveChannel::EulerZ: return e.Z * kRadToDegFactor;
    default: return 0;
  }
}

TRotationCurves::TRotationCurves(const TRotationTrack& Track) : Keys(Track) {
  const auto values = Track.Values();
  Shown.resize(values.size());
  // The interpolation between two keys starts at the first and takes the shorter arc to the
  // second: the second is drawn with the first's sign, flipped when the two point apart (as
  // QuatSlerp decides it, on the unit keys).
  bool negated = false;
  TQuaternion previous{};
  for (size_t k = 0; k < values.size(); ++k) {
    const TQuaternion unit = QuatUnitOrIdentity(values[k]);
    // The test uses the previous key unflipped: flipping both keys keeps the dot's sign, so the
    // drawn sign simply toggles. For example, stored q, -q, -q are drawn q, q, q, with the last
    // two marked negated.
    if (k > 0 && QuatDot(previous, unit) < 0) negated = !negated;
    previous = unit;
    Shown[k].Unit = negated ? QuatOpposite(unit) : unit;
    Shown[k].Negated = negated;
    if (negated) ++NegatedKeys;
    const TQuaternion& q = Shown[k].Unit;
    const double components[4] = {q.x, q.y, q.z, q.w};
    for (int i = 0; i < 4; ++i) {
      // Each range starts at the first key's signed components, so no sentinel value is needed.
      QuatLow[i] = k == 0 ? components[i] : std::min(QuatLow[i], components[i]);
      QuatHigh[i] = k == 0 ? components[i] : std::max(QuatHigh[i], components[i]);
    }
  }
}

// upper_bound finds the first key after T, and the one before it is the key at or before T,
// clamped to 0. For example, frames 0, 10, 20 with T 15 give 1, and T -5 gives 0.
int TRotationCurves::KeyAtOrBefore(double T) const {
  const auto frames = Keys.Frames();
  const auto after = std::upper_bound(frames.begin(), frames.end(), T,
                                      [](double t, int32_t frame) { return t < static_cast<double>(frame); });
  return std::max(0, static_cast<int>(after - frames.begin()) - 1);
}

TQuaternion TRotationCurves::RotationAt(double T) const {
  const TQuaternion q = Keys.At(T);
  if (Shown.empty()) return q;
  // The interpolated rotation takes the sign of the key that starts its segment, so it joins the
  // drawn keys on both sides.
  return Shown[static_cast<size_t>(KeyAtOrBefore(T))].Negated ? QuatOpposite(q) : q;
}

TQuaternion TRotationCurves::MarkerRotation(int k) const {
  const TShownKey& key = Shown[static_cast<size_t>(k)];
  const TQuaternion stored = Keys.Values()[static_cast<size_t>(k)];
  // A non-finite stored key has no position of its own, so its marker sits on the line.
  if (!QuatIsFinite(stored)) return key.Unit;
  return key.Negated ? QuatOpposite(stored) : stored;
}

double TRotationCurves::AngleOf(const TQuaternion& q) {
  // atan2 of the vector part's length against w gives the half angle from 0 to 180 degrees, and
  // doubling it gives 0 to 360. For example, w 0.7071 with a vector length of 0.7071 gives 90.
  return 2 * std::atan2(std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z), q.w) * kRadToDegFactor;
}

void TRotationCurves::NeedAngles() const {
  // Equal sizes mean the angles are already built; with no keys, both vectors are empty, nothing
  // is built, and the range stays 0, 0.
  if (Angles.size() == Shown.size()) return;
  Angles.resize(Shown.size());
  for (size_t k = 0; k < Shown.size(); ++k) {
    Angles[k] = AngleOf(Shown[k].Unit);
    AngleLow = k == 0 ? Angles[k] : std::min(AngleLow, Angles[k]);
    AngleHigh = k == 0 ? Angles[k] : std::max(AngleHigh, Angles[k]);
  }
}

void TRotationCurves::NeedEuler() const {
  if (EulerReady) return;
  Euler.resize(Shown.size());
  TEulerZXY previous;
  for (size_t k = 0; k < Shown.size(); ++k) {
    const TEulerZXY e = QuatToEulerZXY(Shown[k].Unit, previous);
    Euler[k] = e;
    // Seeding both bounds with the first triple lets the same min and max below run for k 0.
    if (k == 0) EulerLow = EulerHigh = e;
    // The braces fill the triple in Z, X, Y order, the same as the member reads.
    EulerLow = {std::min(EulerLow.Z, e.Z), std::min(EulerLow.X, e.X), std::min(EulerLow.Y, e.Y)};
    EulerHigh = {std::max(EulerHigh.Z, e.Z), std::max(EulerHigh.X, e.X), std::max(EulerHigh.Y, e.Y)};
    previous = e;
  }
  EulerReady = true;
}

TEulerZXY TRotationCurves::KeyEuler(int k) const {
  NeedEuler();
  return Euler[static_cast<size_t>(k)];
}

TEulerZXY TRotationCurves::EulerAt(double T) const {
  // With no keys there is no earlier triple to stay near, so the conversion's default pick is
  // used.
  if (Shown.empty()) return QuatToEulerZXY(Keys.At(T));
  NeedEuler();
  // The pick stays near the triple of the key at or before T, so the curve between keys continues
  // from that key's unwrapped angles.
  return QuatToEulerZXY(RotationAt(T), Euler[static_cast<size_t>(KeyAtOrBefore(T))]);
}

std::span<const int32_t> TRotationCurves::KeyFrames(ECurveChannel) const { return Keys.Frames(); }

double TRotationCurves::KeyValue(ECurveChannel Channel, int k) const {
  switch (GroupOf(Channel)) {
    case ECurveGroup::Euler: return EulerChannelValue(KeyEuler(k), Channel);
    case ECurveGroup::Angle: NeedAngles(); return Angles[static_cast<size_t>(k)];
    // Quaternion channels read the normalised, signed key (the line's value), not the stored one;
    // a location channel reaches RotationChannelValue here and gives 0.
    default: return RotationChannelValue(KeyRotation(k), Channel);
  }
}

// Reads the caches with one index per key, instead of one switch per channel as the base version
// does.
void TRotationCurves::KeyValues(ECurveGroup Group, int k, double* Values) const {
  const auto at = static_cast<size_t>(k);
  switch (Group) {
    case ECurveGroup::Quaternion: {
      const TQuaternion& q = Shown[at].Unit;
      Values[0] = q.x;
      Values[1] = q.y;
      Values[2] = q.z;
      Values[3] = q.w;
      return;
    }
    case ECurveGroup::Angle:
      NeedAngles();
      Values[0] = Angles[at];
      return;
    case ECurveGroup::Euler:
      NeedEuler();
      // The Euler group's channel order is Z, X, Y, so the values follow the lane's order.
      for (int i = 0; i < 3; ++i) Values[i] = EulerChannelValue(Euler[at], GroupChannel(Group, i));
      return;
    case ECurveGroup::Location: break;
  }
  // The location group has no rotation values, so the base fills it per channel through KeyValue,
  // which gives 0.
  TCurveSource::KeyValues(Group, k, Values);
}

double TRotationCurves::MarkerValue(ECurveChannel Channel, int k) const {
  switch (GroupOf(Channel)) {
    // Only a quaternion marker can leave the line; angle and Euler markers sit on the normalised
    // key.
    case ECurveGroup::Quaternion: return RotationChannelValue(MarkerRotation(k), Channel);
    default: return KeyValue(Channel, k);
  }
}

// Euler angles are the same for q and -q: only the quaternion and its angle change with the sign.
bool TRotationCurves::KeyNegated(ECurveChannel Channel, int k) const {
  // A key counts as negated for the quaternion and angle channels only.
  return GroupOf(Channel) != ECurveGroup::Euler && Negated(k);
}

bool TRotationCurves::KeyRange(ECurveChannel Channel, double& Low, double& High) const {
  if (Shown.empty()) return false;
  if (GroupOf(Channel) == ECurveGroup::Euler) {
    NeedEuler();
    Low = EulerChannelValue(EulerLow, Channel);
    High = EulerChannelValue(EulerHigh, Channel);
    return true;
  }
  if (Channel == ECurveChannel::Angle) {
    NeedAngles();
    Low = AngleLow;
    High = AngleHigh;
    return true;
  }
  // The quaternion channels are the first four enumerators, so their offset from QuatX indexes
  // QuatLow. Location channels fall outside 0 to 3 and give false.
  const int component = static_cast<int>(Channel) - static_cast<int>(ECurveChannel::QuatX);
  if (component < 0 || component > 3) return false;
  Low = QuatLow[component];
  High = QuatHigh[component];
  return true;
}

void TRotationCurves::ValuesAt(ECurveGroup Group, double T, double* Values) const {
  if (Group == ECurveGroup::Euler) {
    const TEulerZXY e = EulerAt(T);
    for (int i = 0; i < GroupChannelCount(Group); ++i) Values[i] = EulerChannelValue(e, GroupChannel(Group, i));
    return;
  }
  const TQuaternion q = RotationAt(T);
  for (int i = 0; i < GroupChannelCount(Group); ++i) Values[i] = RotationChannelValue(q, GroupChannel(Group, i));
}

TFigureLocationCurves::TFigureLocationCurves(const TKeyIndex& Keys) : Index(Keys) {
  for (int axis = 0; axis < 3; ++axis) {
    const auto values = Keys.FigureLocation(axis).Values();
    for (size_t k = 0; k < values.size(); ++k) {
      const double value = FiniteOrZero(values[k]);
      // Each range starts at its axis's first key. An axis without keys keeps 0, 0, and KeyRange
      // reports false for it.
      Low[axis] = k == 0 ? value : std::min(Low[axis], value);
      High[axis] = k == 0 ? value : std::max(High[axis], value);
    }
  }
}

bool TFigureLocationCurves::KeyRange(ECurveChannel Channel, double& KeyLow, double& KeyHigh) const {
  const int axis = AxisOf(Channel);
  // An axis with no keys has no range, whatever Low and High hold.
  if (Index.FigureLocation(axis).Empty()) return false;
  KeyLow = Low[axis];
  KeyHigh = High[axis];
  return true;
}

std::span<const int32_t> TFigureLocationCurves::KeyFrames(ECurveChannel Channel) const {
  return Index.FigureLocation(AxisOf(Channel)).Frames();
}

double TFigureLocationCurves::KeyValue(ECurveChannel Channel, int k) const {
  // Reads the stored key on each call; only the ranges are kept, not per-key values.
  return FiniteOrZero(Index.FigureLocation(AxisOf(Channel)).Values()[static_cast<size_t>(k)]);
}

void TFigureLocationCurves::ValuesAt(ECurveGroup, double T, double* Values) const {
  // Fills three values in axis order without looking at Group, so the call only fits the location
  // group.
  for (int axis = 0; axis < 3; ++axis) Values[axis] = Index.FigureLocation(axis).At(T);
}

}  // namespace kalivor

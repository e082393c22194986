#pragma once

// The values that the curves draw, from an animation's key index: one source per joint rotation
// and one for the figure's location. Between keys every value comes from the key index's own
// interpolation (TRotationTrack::At, TScalarTrack::At), the one that poses the figure, so the curve
// is what plays; the values are the file's, before any of the preview's conventions.
//
// A rotation is drawn continuous: q and -q are the same rotation, and a file may store either, so
// a key is drawn negated when its dot product with the key before it, as drawn, is negative (the
// shorter arc that the interpolation takes between the two). The keys drawn negated are marked.

#include <cstdint>
#include <span>
#include <vector>

#include "draw/CurveChannels.h"
#include "geometry/Quaternion.h"
#include "motion/EulerAngles.h"
#include "motion/KeyIndex.h"

namespace kalivor {

// What the decimation reads of a lane's channels.
class TCurveSource {
 public:
  virtual ~TCurveSource() = default;
  // The frames of Channel's keys, ascending.
  virtual std::span<const int32_t> KeyFrames(ECurveChannel Channel) const = 0;
  // The value that the curve of Channel passes through at its k-th key.
  virtual double KeyValue(ECurveChannel Channel, int k) const = 0;
  // Where the marker of the k-th key of Channel stands: the key's own value, which is the line's
  // unless the interpolation does not take the key as it stands (a quaternion not of unit length).
  virtual double MarkerValue(ECurveChannel Channel, int k) const { return KeyValue(Channel, k); }
  // Whether the k-th key of Channel is drawn negated, and whether any key of the source is.
  virtual bool KeyNegated(ECurveChannel, int) const { return false; }
  virtual bool AnyNegated() const { return false; }
  // Whether the channels of Group share their key frames; KeyValues then gives every channel's
  // value at the k-th key at once, in the group's order.
  virtual bool SharedKeys(ECurveGroup) const { return false; }
  virtual void KeyValues(ECurveGroup Group, int k, double* Values) const;
  // The values of the channels of Group at T, in the group's order (GroupChannel).
  virtual void ValuesAt(ECurveGroup Group, double T, double* Values) const = 0;
  // The least and greatest value of Channel over its keys; false without keys. Worked out once per
  // source and channel: a lane asks for it on every paint.
  virtual bool KeyRange(ECurveChannel Channel, double& Low, double& High) const = 0;
};

// The curves of one joint's rotation: quaternion, angle and Euler angles. Reads its track when
// built (linear in the keys); the track must outlive it.
class TRotationCurves : public TCurveSource {
 public:
  explicit TRotationCurves(const TRotationTrack& Track);

  const TRotationTrack& Track() const { return Keys; }
  int KeyCount() const { return Keys.Count(); }
  // Whether the k-th key is drawn negated.
  bool Negated(int k) const { return Shown[static_cast<size_t>(k)].Negated; }
  int NegatedCount() const { return NegatedKeys; }

  // The rotation as drawn at T: the key index's rotation at T (unit length), with the sign of the
  // key at or before T (of the first key before it).
  TQuaternion RotationAt(double T) const;
  // The k-th key as the line passes through it: normalised (the identity for a key that is zero
  // or not finite, as the interpolation takes it), with its sign.
  TQuaternion KeyRotation(int k) const { return Shown[static_cast<size_t>(k)].Unit; }
  // The k-th key as the file stores it, with its sign: where its marker stands. Off the line only
  // for a key that is not of unit length; the line's value for a key that is not finite.
  TQuaternion MarkerRotation(int k) const;

  // The angle of a rotation as drawn, in degrees from 0 to 360: 2 atan2(|x, y, z|, w). Continuous
  // along the curve, since the sign is.
  static double AngleOf(const TQuaternion& q);
  // The Euler angles of the k-th key in degrees, each pick nearest the key before it (the zero
  // triple before the first), so that they are unwrapped; and at T, nearest the key at or before T.
  TEulerZXY KeyEuler(int k) const;
  TEulerZXY EulerAt(double T) const;

  std::span<const int32_t> KeyFrames(ECurveChannel Channel) const override;
  double KeyValue(ECurveChannel Channel, int k) const override;
  double MarkerValue(ECurveChannel Channel, int k) const override;
  bool KeyNegated(ECurveChannel Channel, int k) const override;
  bool AnyNegated() const override { return NegatedKeys > 0; }
  bool SharedKeys(ECurveGroup) const override { return true; }
  void KeyValues(ECurveGroup Group, int k, double* Values) const override;
  void ValuesAt(ECurveGroup Group, double T, double* Values) const override;
  bool KeyRange(ECurveChannel Channel, double& Low, double& High) const override;

 private:
  struct TShownKey {
    TQuaternion Unit;
    bool Negated = false;
  };
  // The angle of each key, built on first use (an arc tangent per key).
  void NeedAngles() const;
  // The position of the key at or before T; 0 before the first.
  int KeyAtOrBefore(double T) const;
  // Built on first use: an Euler triple costs far more than the rest of a key.
  void NeedEuler() const;

  const TRotationTrack& Keys;
  std::vector<TShownKey> Shown;
  int NegatedKeys = 0;
  // The quaternion's components over the keys as drawn (x, y, z, w), then the angle's (known once
  // the angles are).
  double QuatLow[4] = {0, 0, 0, 0}, QuatHigh[4] = {0, 0, 0, 0};
  mutable double AngleLow = 0, AngleHigh = 0;
  mutable std::vector<double> Angles;  // degrees
  mutable std::vector<TEulerZXY> Euler;  // radians
  mutable TEulerZXY EulerLow, EulerHigh;
  mutable bool EulerReady = false;
};

// The figure's location x, y, z, each from the frames that key that axis.
class TFigureLocationCurves : public TCurveSource {
 public:
  // Keys must outlive it.
  explicit TFigureLocationCurves(const TKeyIndex& Keys);

  std::span<const int32_t> KeyFrames(ECurveChannel Channel) const override;
  double KeyValue(ECurveChannel Channel, int k) const override;
  void ValuesAt(ECurveGroup Group, double T, double* Values) const override;
  bool KeyRange(ECurveChannel Channel, double& Low, double& High) const override;

 private:
  const TKeyIndex& Index;
  double Low[3] = {0, 0, 0}, High[3] = {0, 0, 0};
};

// The value of one channel of a rotation as drawn (a quaternion component or the angle).
double RotationChannelValue(const TQuaternion& q, ECurveChannel Channel);
// One Euler angle of a triple, in degrees.
double EulerChannelValue(const TEulerZXY& e, ECurveChannel Channel);

}  // namespace kalivor

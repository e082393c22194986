// The values that the curves draw: at keys, the file's values (those `dump` prints) with the
// continuity sign; between keys, the pose evaluation's; the sign that keeps a rotation continuous;
// the angle and the unwrapped Euler angles.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CurveFixtures.h"
#include "PreviewFixtures.h"
#include "draw/CurveCache.h"
#include "draw/CurveDecimation.h"
#include "draw/CurveSources.h"
#include "motion/EulerAngles.h"
#include "motion/FigureMotion.h"
#include "support/RotationExpect.h"
#include "support/TestSupport.h"

namespace kalivor {
namespace {

constexpr double kDegrees = 57.29577951308232;

TQuaternion Scaled(const TQuaternion& q, double s) { return {s * q.x, s * q.y, s * q.z, s * q.w}; }
double Dot(const TQuaternion& a, const TQuaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
double Length(const TQuaternion& q) { return std::sqrt(Dot(q, q)); }
double Distance(const TQuaternion& a, const TQuaternion& b) {
  return Length({a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w});
}

// The curve's value of every quaternion channel at T, as the decimation reads it.
TQuaternion DrawnAt(const TCurveSource& Source, double T) {
  double values[4];
  Source.ValuesAt(ECurveGroup::Quaternion, T, values);
  return {values[0], values[1], values[2], values[3]};
}

struct TFileCase {
  const char* Name;
  // Written by the test (an empty Example) or taken from the examples folder.
  const char* Example;
  std::vector<int> Signs;
  const char* Joint;
};

const TFileCase kFileCases[] = {
    {"wave example", "wave-binary.seq", {}, "rtshoulder"},
    {"walk example", "walk-text.seq", {}, "rtshoulder"},
    {"keys stored with flipped signs", "", {1, -1, -1, 1, -1, 1, 1}, "rtelbow"},
    {"every key flipped", "", {-1, -1, -1, -1, -1, -1, -1}, "rtelbow"},
    {"keys of length two", "", {}, "pelvis"},
};

TEST(CurveValues, KeysAreTheDumpValuesWithTheContinuitySignAndBetweenKeysThePose) {
  for (const TFileCase& c : kFileCases) {
    SCOPED_TRACE(c.Name);
    test::TTempDir dir;
    std::string path;
    TSeqAnimation anim;
    if (*c.Example) {
      path = std::string(KALIVOR_EXAMPLES_DIR) + "/" + c.Example;
      test::LoadExample(anim, c.Example);
    } else {
      test::BuildFlippingElbow(anim, c.Signs);
      path = dir.File("flips.seq");
      ASSERT_TRUE(anim.SaveBinary(path));
      anim.LoadFromFile(path);
      anim.RebaseFrameNumbers();
    }
    const std::vector<test::TDumpedKey> dumped = test::DumpedRotationKeys(path, c.Joint);
    TFigureMotion motion;
    motion.Rebuild(anim);
    const int joint = motion.Keys().JointIndex(c.Joint);
    ASSERT_GE(joint, 0);
    const TRotationCurves curves(motion.Keys().JointRotation(joint));
    ASSERT_EQ(curves.KeyCount(), static_cast<int>(dumped.size()));
    ASSERT_GE(dumped.size(), 2u);

    for (int k = 0; k < curves.KeyCount(); ++k) {
      const test::TDumpedKey& key = dumped[static_cast<size_t>(k)];
      ASSERT_EQ(curves.Track().Frames()[static_cast<size_t>(k)], key.Frame);
      const double sign = curves.Negated(k) ? -1 : 1;
      // The marker: the dump's numbers exactly, with the sign.
      const TQuaternion marker = curves.MarkerRotation(k);
      EXPECT_EQ(marker.x, sign * key.Rotation.x) << "key " << k;
      EXPECT_EQ(marker.y, sign * key.Rotation.y) << "key " << k;
      EXPECT_EQ(marker.z, sign * key.Rotation.z) << "key " << k;
      EXPECT_EQ(marker.w, sign * key.Rotation.w) << "key " << k;
      // The line at the key's frame: the same key, of unit length as it plays.
      const TQuaternion drawn = DrawnAt(curves, key.Frame);
      const TQuaternion expected = Scaled(key.Rotation, sign / Length(key.Rotation));
      EXPECT_NEAR(drawn.x, expected.x, 1e-15) << "key " << k;
      EXPECT_NEAR(drawn.y, expected.y, 1e-15) << "key " << k;
      EXPECT_NEAR(drawn.z, expected.z, 1e-15) << "key " << k;
      EXPECT_NEAR(drawn.w, expected.w, 1e-15) << "key " << k;
      for (int i = 0; i < 4; ++i) {
        const ECurveChannel channel = GroupChannel(ECurveGroup::Quaternion, i);
        EXPECT_EQ(curves.KeyValue(channel, k), RotationChannelValue(drawn, channel));
      }
    }

    // Between keys, and before the first and after the last: the pose evaluation's local rotation
    // of the joint, with the sign of the key before.
    TPose pose;
    const int figureJoint = motion.Figure().IndexOfAnimationJoint(joint);
    const auto frames = curves.Track().Frames();
    for (double t = frames.front() - 3.5; t <= frames.back() + 3; t += 0.25) {
      motion.Evaluate(t, {}, pose);
      const TQuaternion played = pose.Joints[static_cast<size_t>(figureJoint)].Local;
      const TQuaternion drawn = DrawnAt(curves, t);
      EXPECT_TRUE(test::SameRotation(drawn, played, 0)) << "t " << t;
    }
  }
}

// Stored signs and which keys are drawn negated: each key's sign follows the key before it as
// drawn, so that the drawn curve has no jump.
struct TSignCase {
  std::vector<int> Stored;
  std::vector<bool> Negated;
};

const TSignCase kSignCases[] = {
    {{1, 1, 1, 1, 1, 1, 1}, {false, false, false, false, false, false, false}},
    {{1, -1, 1, 1, 1, 1, 1}, {false, true, false, false, false, false, false}},
    {{1, -1, -1, -1, 1, 1, 1}, {false, true, true, true, false, false, false}},
    {{-1, 1, -1, 1, -1, 1, -1}, {false, true, false, true, false, true, false}},
    {{-1, -1, -1, -1, -1, -1, -1}, {false, false, false, false, false, false, false}},
};

TEST(CurveValues, KeysAreNegatedToKeepTheRotationContinuous) {
  for (const TSignCase& c : kSignCases) {
    TSeqAnimation anim;
    test::BuildFlippingElbow(anim, c.Stored);
    TFigureMotion motion;
    motion.Rebuild(anim);
    ASSERT_EQ(motion.Keys().JointIndex("rtelbow"), 1);
    const TRotationCurves curves(motion.Keys().JointRotation(1));
    ASSERT_EQ(curves.KeyCount(), static_cast<int>(c.Negated.size()));
    int negated = 0;
    for (int k = 0; k < curves.KeyCount(); ++k) {
      EXPECT_EQ(curves.Negated(k), c.Negated[static_cast<size_t>(k)]) << "key " << k;
      negated += c.Negated[static_cast<size_t>(k)] ? 1 : 0;
      if (k > 0) {
        EXPECT_GE(Dot(curves.KeyRotation(k - 1), curves.KeyRotation(k)), 0) << "key " << k;
      }
    }
    EXPECT_EQ(curves.NegatedCount(), negated);
    // No jump along the drawn curve, also across the keys: each step is as short as the step of
    // the rotation that plays, taken with the nearer of its two signs.
    TQuaternion previous = curves.RotationAt(1), previousPlayed = motion.Keys().JointRotation(1).At(1);
    for (double t = 1.25; t <= 36; t += 0.25) {
      const TQuaternion q = curves.RotationAt(t), played = motion.Keys().JointRotation(1).At(t);
      const double step = std::min(Distance(played, previousPlayed), Distance(played, Scaled(previousPlayed, -1)));
      EXPECT_LE(Distance(q, previous), step + 1e-12) << "t " << t;
      EXPECT_TRUE(test::SameRotation(q, played, 0)) << "t " << t;
      previous = q;
      previousPlayed = played;
    }
  }
}

TEST(CurveValues, KeyOffUnitLengthHasItsMarkerOffTheLine) {
  TSeqAnimation anim;
  test::BuildFlippingElbow(anim, {});
  TFigureMotion motion;
  motion.Rebuild(anim);
  const TRotationCurves pelvis(motion.Keys().JointRotation(motion.Keys().JointIndex("pelvis")));
  ASSERT_EQ(pelvis.KeyCount(), 2);
  for (int k = 0; k < 2; ++k) {
    EXPECT_NEAR(Length(pelvis.MarkerRotation(k)), 2, 1e-6);
    EXPECT_NEAR(Length(pelvis.KeyRotation(k)), 1, 1e-15);
    EXPECT_NEAR(pelvis.MarkerValue(ECurveChannel::QuatW, k), 2 * pelvis.KeyValue(ECurveChannel::QuatW, k), 1e-6);
    // The angle does not depend on the length.
    EXPECT_DOUBLE_EQ(pelvis.MarkerValue(ECurveChannel::Angle, k), pelvis.KeyValue(ECurveChannel::Angle, k));
  }
}

struct TAngleCase {
  TQuaternion Rotation;
  double Degrees;
};

TEST(CurveValues, AngleRunsFromZeroToAFullTurn) {
  const TQuaternion quarter = test::AboutX(90);
  const TAngleCase cases[] = {{{0, 0, 0, 1}, 0},
                              {quarter, 90},
                              {Scaled(quarter, -1), 270},
                              {test::AboutX(180), 180},
                              {{0, 0, 0, -1}, 360},
                              {Scaled(test::AboutX(10), 3), 10}};
  for (const TAngleCase& c : cases) EXPECT_NEAR(TRotationCurves::AngleOf(c.Rotation), c.Degrees, 1e-12);
}

// A joint that spins twice about y, then back: the Euler angles keep counting past 180 degrees
// (unwrapped) and give the drawn rotation back at every time, keys and between.
TEST(CurveValues, EulerAnglesAreUnwrappedAndReproduceTheRotation) {
  TSeqAnimation anim;
  test::BuildKeyedEveryFrame(
      anim, 200, [](int n) { return QuatFromAxisAngleDeg({0.1, 1, 0.2}, n <= 150 ? 5.0 * n : 5.0 * (300 - n)); },
      [](int) { return 0.0; });
  TFigureMotion motion;
  motion.Rebuild(anim);
  const TRotationCurves curves(motion.Keys().JointRotation(0));
  double previous = EulerChannelValue(curves.EulerAt(1), ECurveChannel::EulerY);
  double highest = previous;
  for (double t = 1; t <= 200; t += 0.5) {
    const TEulerZXY e = curves.EulerAt(t);
    const TQuaternion back = QuatFromEuler({EAxis::Z, EAxis::X, EAxis::Y}, {e.Z, e.X, e.Y});
    EXPECT_TRUE(test::SameRotation(back, curves.RotationAt(t), 1e-9)) << "t " << t;
    const double y = EulerChannelValue(e, ECurveChannel::EulerY);
    EXPECT_LT(std::fabs(y - previous), 10) << "t " << t;
    previous = y;
    highest = std::max(highest, y);
  }
  EXPECT_GT(highest, 600);
  // The keys' own triples are the ones the curve passes through.
  for (int k = 0; k < curves.KeyCount(); k += 17) {
    const TEulerZXY key = curves.KeyEuler(k), at = curves.EulerAt(curves.Track().Frames()[static_cast<size_t>(k)]);
    EXPECT_NEAR(key.Y * kDegrees, curves.KeyValue(ECurveChannel::EulerY, k), 1e-9);
    EXPECT_NEAR(at.Y, key.Y, 1e-12);
    EXPECT_NEAR(at.X, key.X, 1e-12);
    EXPECT_NEAR(at.Z, key.Z, 1e-12);
  }
}

TEST(CurveValues, FigureLocationIsTheFileValueAtKeysAndLinearBetween) {
  TSeqAnimation anim;
  test::BuildFlippingElbow(anim, {});
  TFigureMotion motion;
  motion.Rebuild(anim);
  const TFigureLocationCurves location(motion.Keys());
  ASSERT_EQ(location.KeyFrames(ECurveChannel::LocationX).size(), 2u);
  ASSERT_EQ(location.KeyFrames(ECurveChannel::LocationY).size(), 1u);
  EXPECT_TRUE(location.KeyFrames(ECurveChannel::LocationZ).empty());
  EXPECT_EQ(location.KeyValue(ECurveChannel::LocationX, 0), 0.5);
  EXPECT_EQ(location.KeyValue(ECurveChannel::LocationX, 1), -1.5);
  EXPECT_EQ(location.KeyValue(ECurveChannel::LocationY, 0), 0.25);
  double values[3];
  TPose pose;
  for (const double t : {0.0, 1.0, 7.25, 19.5, 20.0, 30.0}) {
    location.ValuesAt(ECurveGroup::Location, t, values);
    motion.Evaluate(t, {}, pose);
    const TVec3 root = pose.Joints.front().Position, rest = motion.Figure().Joint(0).Offset;
    EXPECT_DOUBLE_EQ(values[0], root.x - rest.x) << t;
    EXPECT_DOUBLE_EQ(values[1], root.y - rest.y) << t;
    EXPECT_DOUBLE_EQ(values[2], root.z - rest.z) << t;
  }
  double low = 0, high = 0;
  EXPECT_TRUE(location.KeyRange(ECurveChannel::LocationX, low, high));
  EXPECT_EQ(low, -1.5);
  EXPECT_EQ(high, 0.5);
  EXPECT_FALSE(location.KeyRange(ECurveChannel::LocationZ, low, high));
}

// The ranges that frame the lanes, worked out once, are the least and greatest of the keys as
// drawn (negated keys with their sign, the angles of the unit keys), channel by channel.
TEST(CurveValues, KeyRangesAreThoseOfTheKeysAsDrawn) {
  TSeqAnimation anim;
  test::BuildFlippingElbow(anim, {1, -1, -1, 1, -1, 1, 1});
  TFigureMotion motion;
  motion.Rebuild(anim);
  for (const char* joint : {"rtelbow", "pelvis"}) {
    const TRotationCurves curves(motion.Keys().JointRotation(motion.Keys().JointIndex(joint)));
    ASSERT_GT(curves.KeyCount(), 1);
    for (const ECurveChannel channel : {ECurveChannel::QuatX, ECurveChannel::QuatY, ECurveChannel::QuatZ,
                                        ECurveChannel::QuatW, ECurveChannel::Angle, ECurveChannel::EulerX}) {
      SCOPED_TRACE(std::string(joint) + " " + std::string(ChannelTitle(channel)));
      double low = 0, high = 0;
      ASSERT_TRUE(curves.KeyRange(channel, low, high));
      double least = curves.KeyValue(channel, 0), most = least;
      for (int k = 1; k < curves.KeyCount(); ++k) {
        least = std::min(least, curves.KeyValue(channel, k));
        most = std::max(most, curves.KeyValue(channel, k));
      }
      EXPECT_EQ(low, least);
      EXPECT_EQ(high, most);
    }
  }
}

}  // namespace
}  // namespace kalivor

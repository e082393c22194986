// Key reduction on generated dense motion (a key per frame per joint) of both kinds: smooth curves,
// a sudden stop, a one-frame pop that must survive, hemisphere flips, holds, jitter below the
// tolerance and fast turns. Every pose stays within the tolerance at every original frame, checked
// through the pose evaluation (the key index and LocalRotationAt), not through the keys.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "model/SeqAnimation.h"
#include "motion/KeyIndexBuilder.h"
#include "motion/KeyReduction.h"
#include "motion/PoseEvaluator.h"
#include "support/AnimDump.h"
#include "support/RotationExpect.h"

namespace kalivor {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kFrames = 600;

TQuaternion About(const TVec3& Axis, double Degrees) { return QuatFromAxisAngleDeg(Axis, Degrees); }

// A small, repeatable jitter in -1 .. 1.
double Jitter(int Frame, int Seed) {
  const double x = std::sin(Frame * 12.9898 + Seed * 78.233) * 43758.5453;
  return 2 * (x - std::floor(x)) - 1;
}

// The rotation of each generated joint at frame index f (0 .. kFrames - 1).
TQuaternion Motion(const std::string& Joint, int f) {
  if (Joint == "back") return About({0.3, 1, 0.2}, 40 * std::sin(2 * kPi * f / 120));  // smooth swing
  if (Joint == "neck") return About({1, 0, 0}, 60.0 * std::min(f, 200) / 200);  // a ramp that stops dead
  if (Joint == "head") return About({1, 0, 0}, f == 300 ? 40 : 10);              // a one-frame pop
  if (Joint == "lfshoulder") {  // a smooth swing, every other key from the other hemisphere
    const TQuaternion q = About({0, 0, 1}, 70 * std::sin(2 * kPi * f / 200));
    return f % 2 ? TQuaternion{-q.x, -q.y, -q.z, -q.w} : q;
  }
  if (Joint == "rtshoulder") return About({0, 0, 1}, -25);  // a hold
  if (Joint == "lfelbow")  // motion capture: a slow bend with jitter of a twentieth of a degree
    return About({1, 0, 0}, 30 + 20 * std::sin(2 * kPi * f / 300) + 0.05 * Jitter(f, 1));
  if (Joint == "rtelbow") return About({0, 1, 0}, 4.0 * f);  // full turns, every 90 frames
  return {};
}

const char* const kJoints[] = {"back", "neck", "head", "lfshoulder", "rtshoulder", "lfelbow", "rtelbow"};

// Binary: frames 1 to kFrames at 30 per second. Text: a frame every 33 or 34 ms from 0, with a
// location on every row (the back's changing). The figure walks along z, swaying, and turns slowly.
void MakeDenseTake(TSeqAnimation& a, uint8_t Kind) {
  a.Clear();
  a.FileKind = Kind;
  a.FramesPerSecond = Kind == 2 ? 1000 : 30;
  a.EndGroupCount = 4;
  for (const char* name : kJoints) a.FindOrAddJoint(name).HasRotation = true;
  for (int f = 0; f < kFrames; ++f) {
    const int32_t number = Kind == 2 ? static_cast<int32_t>(std::lround(f * 1000.0 / 30)) : f + 1;
    int position = 0;
    TSeqFrame& frame = a.FindOrAddFrame(number, &position);
    frame.LocationX = static_cast<float>(0.05 * std::sin(2 * kPi * f / 60));
    frame.LocationY = static_cast<float>(0.9 + 0.02 * std::sin(2 * kPi * f / 30));
    frame.LocationZ = static_cast<float>(0.02 * f);
    frame.HasLocationX = frame.HasLocationY = frame.HasLocationZ = true;
    const TQuaternion turn = About({0, 1, 0}, 30 * std::sin(2 * kPi * f / 600));
    frame.RotationW = static_cast<float>(turn.w);
    frame.RotationY = static_cast<float>(turn.y);
    frame.HasRotation = true;
    for (int j = 0; j < static_cast<int>(std::size(kJoints)); ++j) {
      TSeqJoint s;
      s.Rotation = Motion(kJoints[j], f);
      s.HasRotation = true;
      if (Kind == 2) {
        s.HasLocation = s.HasLocationX = s.HasLocationY = s.HasLocationZ = true;
        if (j == 0) s.Location = {0.01 * std::sin(2 * kPi * f / 90), 0, 0};
      }
      a.SetSample(position, j, s);
    }
  }
}

// The angle of the turn from a to b (unit rotations, either sign), accurate for small angles too:
// twice the angle of the turn's quaternion conj(a) x b from its real axis.
double AngleDegrees(const TQuaternion& a, const TQuaternion& b) {
  const double w = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
  // Products that cancel for a = b are paired, so that a rotation against itself gives exactly 0.
  const double x = (a.w * b.x - a.x * b.w) + (a.z * b.y - a.y * b.z);
  const double y = (a.w * b.y - a.y * b.w) + (a.x * b.z - a.z * b.x);
  const double z = (a.w * b.z - a.z * b.w) + (a.y * b.x - a.x * b.y);
  return 2 * std::atan2(std::sqrt(x * x + y * y + z * z), std::fabs(w)) * 180 / kPi;
}

double Distance(const TVec3& a, const TVec3& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

struct TWorst {
  double Degrees = 0;
  double Metres = 0;
};

// The largest differences between two animations' poses at the given times, through the pose
// evaluation: every joint's rotation, the figure's location and rotation.
TWorst WorstDifference(const TKeyIndex& Before, const TKeyIndex& After, const std::vector<int32_t>& Times) {
  TWorst worst;
  for (const int32_t t : Times) {
    for (int j = 0; j < Before.JointCount(); ++j)
      worst.Degrees = std::max(worst.Degrees, AngleDegrees(LocalRotationAt(Before, j, t, {}), LocalRotationAt(After, j, t, {})));
    worst.Degrees = std::max(worst.Degrees, AngleDegrees(FigureRotationAt(Before, t, {}), FigureRotationAt(After, t, {})));
    worst.Metres = std::max(worst.Metres, Distance(FigureLocationAt(Before, t, {}), FigureLocationAt(After, t, {})));
  }
  return worst;
}

std::vector<int32_t> FrameNumbers(const TKeyIndex& Index) {
  return {Index.FrameNumbers().begin(), Index.FrameNumbers().end()};
}

size_t KeysOf(const TSeqAnimation& Anim, const char* Joint) {
  return KeyFrames(Anim, TKeyChannel::OfJoint(Anim.JointIndex(Joint)), std::numeric_limits<int32_t>::min(),
                   std::numeric_limits<int32_t>::max())
      .size();
}

struct TToleranceCase {
  double Degrees;
  double Metres;
};

TEST(KeyReduction, EveryPoseStaysWithinTheToleranceAtEveryOriginalFrame) {
  const TToleranceCase cases[] = {{1, 0.001}, {0.25, 0.0001}, {5, 0.01}, {0.01, 0.00001}};
  for (const uint8_t kind : {uint8_t{1}, uint8_t{2}}) {
    for (const TToleranceCase& c : cases) {
      SCOPED_TRACE(std::string(kind == 2 ? "text" : "binary") + " within " + std::to_string(c.Degrees) + " degrees, " +
                   std::to_string(c.Metres) + " m");
      TSeqAnimation a;
      MakeDenseTake(a, kind);
      const TKeyIndex before = BuildKeyIndex(a);
      const std::vector<int32_t> frames = FrameNumbers(before);
      TKeyReductionOptions options;
      options.Degrees = c.Degrees;
      options.Metres = c.Metres;
      TReduceKeysEdit reduce(options);
      ASSERT_TRUE(reduce.Apply(a)) << reduce.Refusal();
      const TKeyIndex after = BuildKeyIndex(a);
      const TWorst worst = WorstDifference(before, after, frames);
      EXPECT_LE(worst.Degrees, c.Degrees);
      EXPECT_LE(worst.Metres, c.Metres);
      // The report measures what the pose evaluation gives (and, for the metres, a text file's joint
      // locations, which no pose shows).
      const TKeyReductionReport& report = reduce.Report();
      EXPECT_NEAR(report.LargestDegrees, worst.Degrees, 1e-9);
      EXPECT_GE(report.LargestMetres, worst.Metres - 1e-12);
      EXPECT_LE(report.LargestMetres, c.Metres);
      if (kind == 1) {
        EXPECT_NEAR(report.LargestMetres, worst.Metres, 1e-12);
      }
      // Its counts are the keys there were and are.
      size_t kept = 0;
      for (const TReducedChannel& channel : report.Channels) {
        const std::vector<int32_t> keys = KeyFrames(a, channel.Channel, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max());
        EXPECT_EQ(keys.size(), channel.Kept);
        EXPECT_EQ(channel.Before, static_cast<size_t>(kFrames));
        kept += keys.size();
        // The first and the last key stay.
        EXPECT_EQ(keys.front(), frames.front());
        EXPECT_EQ(keys.back(), frames.back());
      }
      EXPECT_EQ(report.Kept, kept);
      EXPECT_EQ(report.Before, (std::size(kJoints) + 4) * kFrames);
      // The pop survives, exactly; the hold keeps its two ends.
      const std::optional<TKeyValue> pop = KeyAt(a, TKeyChannel::OfJoint(a.JointIndex("head")), frames[300]);
      ASSERT_TRUE(pop);
      EXPECT_TRUE(test::SameRotation(pop->Sample.Rotation, Motion("head", 300), 0));
      EXPECT_EQ(KeysOf(a, "rtshoulder"), 2u);
      if (c.Degrees >= 1) {
        EXPECT_LE(report.Kept * 5, report.Before) << "kept " << report.Kept << " of " << report.Before;
        EXPECT_LE(KeysOf(a, "neck"), 4u);  // a ramp and a hold
        EXPECT_LE(KeysOf(a, "head"), 5u);
        // Flips cost nothing: the flipped swing keeps no more keys than the smooth one of its size.
        EXPECT_LE(KeysOf(a, "lfshoulder"), KeysOf(a, "back") * 2);
        // Jitter below the tolerance is no motion to keep.
        EXPECT_LE(KeysOf(a, "lfelbow") * 10, static_cast<size_t>(kFrames));
      }
    }
  }
}

TEST(KeyReduction, KeysWhereTheMotionTurnsBackStay) {
  TSeqAnimation a;
  MakeDenseTake(a, 1);
  TKeyReductionOptions options;
  options.Degrees = 2;
  TReduceKeysEdit reduce(options);
  ASSERT_TRUE(reduce.Apply(a));
  // The smooth swing turns back every 60 frames, at 30 + 60k (0-based frame indices): each of those
  // keys stays, exactly where the swing ends.
  for (int f = 30; f < kFrames; f += 60)
    EXPECT_TRUE(KeyAt(a, TKeyChannel::OfJoint(a.JointIndex("back")), f + 1)) << "frame index " << f;
  // The jitter of the motion capture turns back all the time, below the tolerance: those keys go.
  EXPECT_LE(KeysOf(a, "lfelbow"), 20u);
}

TEST(KeyReduction, ARangeLeavesThePosesOutsideItAsTheyWere) {
  TSeqAnimation a;
  MakeDenseTake(a, 1);
  const TKeyIndex before = BuildKeyIndex(a);
  TKeyReductionOptions options;
  options.Degrees = 1;
  options.First = 201;
  options.Last = 400;
  TReduceKeysEdit reduce(options);
  ASSERT_TRUE(reduce.Apply(a));
  const TKeyIndex after = BuildKeyIndex(a);
  std::vector<int32_t> outside, inside;
  for (const int32_t n : FrameNumbers(before)) (n >= 201 && n <= 400 ? inside : outside).push_back(n);
  const TWorst out = WorstDifference(before, after, outside);
  EXPECT_EQ(out.Degrees, 0);
  EXPECT_EQ(out.Metres, 0);
  EXPECT_LE(WorstDifference(before, after, inside).Degrees, 1);
  const std::vector<int32_t> back = KeyFrames(a, TKeyChannel::OfJoint(0), 1, 200);
  EXPECT_EQ(back.size(), 200u);
  EXPECT_LT(KeyFrames(a, TKeyChannel::OfJoint(0), 201, 400).size(), 100u);
}

TEST(KeyReduction, OnlyTheJointsAndChannelsAsked) {
  TSeqAnimation a;
  MakeDenseTake(a, 1);
  TKeyReductionOptions options;
  options.Joints = {a.JointIndex("neck")};
  options.Figure = false;
  TReduceKeysEdit reduce(options);
  ASSERT_TRUE(reduce.Apply(a));
  EXPECT_EQ(reduce.Report().Channels.size(), 1u);
  EXPECT_LE(KeysOf(a, "neck"), 4u);
  EXPECT_EQ(KeysOf(a, "back"), static_cast<size_t>(kFrames));
  EXPECT_EQ(KeyFrames(a, TKeyChannel::OfFigure(0), 1, kFrames).size(), static_cast<size_t>(kFrames));
}

TEST(KeyReduction, FramesLeftWithoutKeysGoAndUndoBringsEverythingBack) {
  TSeqAnimation a;
  MakeDenseTake(a, 2);
  const std::string before = test::DumpAnimation(a);
  TKeyReductionOptions options;
  options.Degrees = 1;
  options.Metres = 0.01;
  TReduceKeysEdit reduce(options);
  ASSERT_TRUE(reduce.Apply(a));
  EXPECT_TRUE(reduce.Changed());
  EXPECT_LT(a.FrameCount(), kFrames);
  // Every frame left holds a key.
  for (int p = 0; p < a.FrameCount(); ++p) {
    bool key = false;
    for (const TKeySpan& span : EveryChannel(a, a.FrameNumber(p), a.FrameNumber(p)))
      key = key || KeyAt(a, span.Channel, a.FrameNumber(p)).has_value();
    EXPECT_TRUE(key) << a.FrameNumber(p);
  }
  reduce.Revert(a);
  EXPECT_EQ(test::DumpAnimation(a), before);
}

TEST(KeyReduction, ToleranceThatIsNoNumberIsRefused) {
  TSeqAnimation a;
  MakeDenseTake(a, 1);
  const std::string before = test::DumpAnimation(a);
  const std::pair<TToleranceCase, const char*> cases[] = {
      {{-1, 0.001}, "the rotation tolerance must be a finite number of degrees, 0 or more"},
      {{std::numeric_limits<double>::quiet_NaN(), 0.001}, "the rotation tolerance must be a finite number of degrees, 0 or more"},
      {{1, -0.001}, "the location tolerance must be a finite number of metres, 0 or more"},
      {{1, std::numeric_limits<double>::infinity()}, "the location tolerance must be a finite number of metres, 0 or more"},
  };
  for (const auto& [tolerance, message] : cases) {
    TKeyReductionOptions options;
    options.Degrees = tolerance.Degrees;
    options.Metres = tolerance.Metres;
    TReduceKeysEdit reduce(options);
    EXPECT_FALSE(reduce.Apply(a));
    EXPECT_EQ(reduce.Refusal(), message);
  }
  EXPECT_EQ(test::DumpAnimation(a), before);
}

}  // namespace
}  // namespace kalivor

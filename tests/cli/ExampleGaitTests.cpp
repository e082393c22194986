// The committed examples move like people, measured as the viewer poses them (the built-in
// skeleton, the pose evaluation) at every key and halfway between keys: knees that bend forwards
// only, standing feet that stay where they stand, nothing under the ground, a pelvis that rises
// and falls a few centimetres, arms that swing against the legs, and cycles that loop.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "CliRun.h"
#include "examples/LoopCurve.h"
#include "model/SeqAnimation.h"
#include "motion/FigureMotion.h"
#include "motion/GroundContact.h"

namespace kalivor::test {
namespace {

constexpr double kDegrees = 180 / std::numbers::pi;

TVec3 Minus(const TVec3& a, const TVec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(const TVec3& a, const TVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(const TVec3& v) { return std::sqrt(Dot(v, v)); }

// Pearson's correlation of two series of the same length.
double Correlation(const std::vector<double>& a, const std::vector<double>& b) {
  const auto n = static_cast<double>(a.size());
  double ma = 0, mb = 0;
  for (size_t i = 0; i < a.size(); ++i) ma += a[i] / n, mb += b[i] / n;
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    ab += (a[i] - ma) * (b[i] - mb);
    aa += (a[i] - ma) * (a[i] - ma);
    bb += (b[i] - mb) * (b[i] - mb);
  }
  return ab / std::sqrt(aa * bb);
}

// What an example's motion measures over its frames.
struct TGait {
  // The most a knee bends backwards and forwards (degrees; forwards positive: the knee in front of
  // the line from its hip to its ankle, as a human knee bends).
  double LeastKnee = std::numeric_limits<double>::infinity();
  double MostKnee = -std::numeric_limits<double>::infinity();
  // The most that a point of a foot moved along the ground while it touched it (GroundContact.h),
  // from where it touched down.
  double MostSlide = 0;
  // The lowest joint or bone end.
  double Lowest = std::numeric_limits<double>::infinity();
  // The pelvis's height, least and most; whether it ever went backwards.
  double PelvisLow = std::numeric_limits<double>::infinity(), PelvisHigh = -std::numeric_limits<double>::infinity();
  bool PelvisBack = false;
  // Samples in which a side's foot touches the ground, both do, neither does.
  int RightDown = 0, LeftDown = 0, BothDown = 0, NoneDown = 0;
  // Over the samples, each side's wrist ahead of the pelvis against its ankle ahead of it.
  double RightOpposition = 0, LeftOpposition = 0;
  // The largest difference between the first and the last pose's local rotations (degrees), and
  // the figure's travel from the first to the last.
  double LoopDegrees = 0;
  TVec3 LoopTravel;
};

int Joint(const TFigure& Figure, const char* Name) {
  const int i = Figure.IndexOf(Name);
  EXPECT_GE(i, 0) << Name;
  return i;
}

TGait Measure(const std::string& Name) {
  TSeqAnimation anim;
  EXPECT_TRUE(anim.LoadFromFile(ExampleFile(Name)));
  TFigureMotion motion;
  motion.Rebuild(anim);
  const TFigure& figure = motion.Figure();
  const std::span<const int32_t> frames = motion.Keys().FrameNumbers();
  std::vector<double> times;
  for (size_t i = 0; i < frames.size(); ++i) {
    if (i > 0) times.push_back((frames[i - 1] + frames[i]) / 2.0);
    times.push_back(frames[i]);
  }
  const double rate = motion.Keys().FramesPerSecond();

  const int pelvis = Joint(figure, "pelvis");
  const char* legs[2][3] = {{"rthip", "rtknee", "rtankle"}, {"lfhip", "lfknee", "lfankle"}};
  const int wrists[2] = {Joint(figure, "rtwrist"), Joint(figure, "lfwrist")};
  const std::vector<TContactPoint> points = FootPoints(figure);
  const int rightFoot[2] = {Joint(figure, "rtankle"), Joint(figure, "rttoes")};
  const auto isRight = [&](const TContactPoint& p) { return p.FigureJoint == rightFoot[0] || p.FigureJoint == rightFoot[1]; };

  TGait gait;
  std::vector<double> wristAhead[2], ankleAhead[2];
  std::vector<TVec3> previous(points.size()), anchor(points.size());
  std::vector<bool> touching(points.size(), false);
  TPose pose, first;
  double lastZ = 0;
  for (size_t s = 0; s < times.size(); ++s) {
    motion.Evaluate(times[s], {}, pose);
    if (s == 0) first = pose;
    const TVec3& hips = pose.Joints[static_cast<size_t>(pelvis)].Position;
    for (int side = 0; side < 2; ++side) {
      const TVec3& hip = pose.Joints[static_cast<size_t>(Joint(figure, legs[side][0]))].Position;
      const TVec3& knee = pose.Joints[static_cast<size_t>(Joint(figure, legs[side][1]))].Position;
      const TVec3& ankle = pose.Joints[static_cast<size_t>(Joint(figure, legs[side][2]))].Position;
      const TVec3 thigh = Minus(knee, hip), shin = Minus(ankle, knee), line = Minus(ankle, hip);
      const double bend = std::acos(std::clamp(Dot(thigh, shin) / (Length(thigh) * Length(shin)), -1.0, 1.0)) * kDegrees;
      // Where the knee stands from the hip-to-ankle line, forwards (+z: every example faces +z).
      const double along = Dot(thigh, line) / Dot(line, line);
      const double ahead = thigh.z - along * line.z;
      const double signedBend = ahead >= 0 ? bend : -bend;
      gait.LeastKnee = std::min(gait.LeastKnee, signedBend);
      gait.MostKnee = std::max(gait.MostKnee, signedBend);
      wristAhead[side].push_back(pose.Joints[static_cast<size_t>(wrists[side])].Position.z - hips.z);
      ankleAhead[side].push_back(ankle.z - hips.z);
    }
    for (const TJointPose& joint : pose.Joints) gait.Lowest = std::min({gait.Lowest, joint.Position.y, joint.End.y});
    gait.PelvisLow = std::min(gait.PelvisLow, hips.y);
    gait.PelvisHigh = std::max(gait.PelvisHigh, hips.y);
    if (s > 0 && hips.z < lastZ - 1e-9) gait.PelvisBack = true;
    lastZ = hips.z;

    bool down[2] = {false, false};
    for (size_t k = 0; k < points.size(); ++k) {
      const TVec3 at = ContactPointIn(pose, points[k]);
      if (s > 0 && TouchesGround(previous[k], at, (times[s] - times[s - 1]) / rate)) {
        if (!touching[k]) anchor[k] = previous[k];
        touching[k] = true;
        gait.MostSlide = std::max(gait.MostSlide, GroundDistance(anchor[k], at));
        down[isRight(points[k]) ? 0 : 1] = true;
      } else {
        touching[k] = false;
      }
      previous[k] = at;
    }
    if (s > 0) {
      gait.RightDown += down[0];
      gait.LeftDown += down[1];
      gait.BothDown += down[0] && down[1];
      gait.NoneDown += !down[0] && !down[1];
    }
  }
  gait.RightOpposition = Correlation(wristAhead[0], ankleAhead[0]);
  gait.LeftOpposition = Correlation(wristAhead[1], ankleAhead[1]);
  for (size_t j = 0; j < pose.Joints.size(); ++j) {
    const TQuaternion& a = first.Joints[j].Local;
    const TQuaternion& b = pose.Joints[j].Local;
    const double dot = std::min(1.0, std::abs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w));
    gait.LoopDegrees = std::max(gait.LoopDegrees, 2 * std::acos(dot) * kDegrees);
  }
  gait.LoopTravel = Minus(pose.Joints[static_cast<size_t>(pelvis)].Position, first.Joints[static_cast<size_t>(pelvis)].Position);
  return gait;
}

struct TExpected {
  const char* File;
  // Travels one stride of this length per cycle (0: stays on the spot).
  double Stride;
  // The knee bends at least this much somewhere (degrees).
  double KneeBend;
  // The pelvis rises and falls at least this much (and at most 8 cm).
  double Bob;
  // Both feet on the ground at some time (a walk, standing), or neither (a run's flight).
  bool DoubleSupport, Flight;
};

TEST(ExampleGait, MovesLikeAPerson) {
  const TExpected cases[] = {
      {"walk-binary.seq", 1.3, 50, 0.02, true, false},
      {"walk-text.seq", 1.3, 50, 0.02, true, false},
      {"run-binary.seq", 2.1, 90, 0.03, false, true},
      {"wave-binary.seq", 0, 0, 0, true, false},
  };
  for (const TExpected& c : cases) {
    SCOPED_TRACE(c.File);
    const TGait g = Measure(c.File);
    std::printf("[ figures  ] %s: knee %.1f to %.1f degrees, slide %.4f m, lowest %.4f m, pelvis %.3f to %.3f m, "
                "feet down %d/%d both %d none %d, opposition %.2f %.2f, loop %.2f degrees %.3f m\n",
                c.File, g.LeastKnee, g.MostKnee, g.MostSlide, g.Lowest, g.PelvisLow, g.PelvisHigh, g.RightDown, g.LeftDown,
                g.BothDown, g.NoneDown, g.RightOpposition, g.LeftOpposition, g.LoopDegrees, g.LoopTravel.z);
    // Knees bend forwards only (a degree of rounding aside), and as far as the move needs.
    EXPECT_GE(g.LeastKnee, -1.0);
    EXPECT_GE(g.MostKnee, c.KneeBend);
    // A standing foot stays where it stands.
    EXPECT_LE(g.MostSlide, 0.01);
    // Nothing under the ground, and the feet reach it.
    EXPECT_GE(g.Lowest, -0.002);
    EXPECT_LE(g.Lowest, 0.01);
    // Each foot stands in the cycle; both at once, or neither, as the move has it.
    EXPECT_GT(g.RightDown, 0);
    EXPECT_GT(g.LeftDown, 0);
    EXPECT_EQ(g.BothDown > 0, c.DoubleSupport);
    EXPECT_EQ(g.NoneDown > 0, c.Flight);
    // The pelvis rises and falls a few centimetres and never goes back.
    EXPECT_GE(g.PelvisHigh - g.PelvisLow, c.Bob);
    EXPECT_LE(g.PelvisHigh - g.PelvisLow, 0.08);
    EXPECT_FALSE(g.PelvisBack);
    // The cycle loops: the last pose is the first, one stride on.
    EXPECT_LE(g.LoopDegrees, 0.5);
    EXPECT_NEAR(g.LoopTravel.z, c.Stride, 0.005);
    EXPECT_NEAR(g.LoopTravel.x, 0, 0.001);
    EXPECT_NEAR(g.LoopTravel.y, 0, 0.001);
    // Each arm swings against the leg of its side.
    if (c.Stride > 0) {
      EXPECT_LT(g.RightOpposition, -0.6);
      EXPECT_LT(g.LeftOpposition, -0.6);
    }
  }
}

// The generator's in-betweens: through every key, the same a cycle on, smooth where a cycle meets
// the next, and never far past the keys, whatever phase the first key has.
TEST(LoopCurve, PassesThroughItsKeysAndLoops) {
  struct TCase {
    const char* Name;
    examples::TLoopCurve Curve;
    std::vector<std::pair<double, double>> Keys;
  };
  const TCase cases[] = {
      {"first key at 0", {{0, 1}, {0.5, -1}}, {{0, 1}, {0.5, -1}}},
      {"first key after 0", {{0.25, -1}, {0.75, 1}}, {{0.25, -1}, {0.75, 1}}},
      {"uneven keys", {{0.1, 0.95}, {0.3, 0.98}, {0.6, 0.95}, {0.8, 0.98}}, {{0.1, 0.95}, {0.3, 0.98}, {0.6, 0.95}, {0.8, 0.98}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    double low = 1e9, high = -1e9;
    for (const auto& [phase, value] : c.Keys) {
      EXPECT_NEAR(c.Curve.At(phase), value, 1e-12);
      EXPECT_NEAR(c.Curve.At(phase + 1), value, 1e-12);
      EXPECT_NEAR(c.Curve.At(phase + 3), value, 1e-12);
      low = std::min(low, value);
      high = std::max(high, value);
    }
    const double span = high - low;
    for (double p = 0; p < 1; p += 0.01) {
      EXPECT_NEAR(c.Curve.At(p), c.Curve.At(p + 1), 1e-12) << p;
      // No jump anywhere, the end of a cycle into the next included.
      EXPECT_NEAR(c.Curve.At(p), c.Curve.At(p + 0.001), 0.05 * span) << p;
      EXPECT_GE(c.Curve.At(p), low - 0.25 * span) << p;
      EXPECT_LE(c.Curve.At(p), high + 0.25 * span) << p;
    }
  }
  // Two opposite keys half a cycle apart make a curve symmetric about each key and the opposite
  // of itself half a cycle on: halfway between the keys, the middle.
  const examples::TLoopCurve swing{{0.25, -1}, {0.75, 1}};
  EXPECT_NEAR(swing.At(0), 0, 1e-12);
  EXPECT_NEAR(swing.At(0.5), 0, 1e-12);
  for (const double d : {0.05, 0.1, 0.2}) {
    EXPECT_NEAR(swing.At(0.25 - d), swing.At(0.25 + d), 1e-12) << d;
    EXPECT_NEAR(swing.At(0.25 - d), -swing.At(0.75 - d), 1e-12) << d;
  }
}

}  // namespace
}  // namespace kalivor::test

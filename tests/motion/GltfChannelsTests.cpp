// The glTF animation's channels: as a reader interpolates them, they give the pose evaluation at
// every time of the export rate within 1e-6; a joint's own keys are kept as they are, and the pose
// is keyed at the export rate exactly where the keys alone would miss it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "model/SeqAnimation.h"
#include "motion/FigureMotion.h"
#include "motion/GltfChannels.h"
#include "motion/QuatAlgebra.h"
#include "support/RandomAnimation.h"
#include "support/RotationExpect.h"

namespace kalivor {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Positions are linear between their keys, but a key's time is its frame's time in single
// precision (within 6e-8 s in the first two seconds): the figure of a generated animation, which
// moves up to 120 m/s, is where it is 6e-8 s away, and the stored values are rounded too.
constexpr double kPositionTolerance = 1e-5;

void Key(TSeqAnimation& Anim, int32_t Frame, const char* Joint, const TQuaternion& q) {
  Anim.FindOrAddJoint(Joint).SetHasRotation(true);
  TSeqJoint sample;
  sample.SetRotation(q);
  sample.SetHasRotation(true);
  Anim.SetFrameJoint(Frame, Joint, sample);
}

void FigureRotationKey(TSeqAnimation& Anim, int32_t Frame, const TQuaternion& q) {
  TSeqFrame& frame = Anim.FindOrAddFrame(Frame);
  frame.RotationX = static_cast<float>(q.x);
  frame.RotationY = static_cast<float>(q.y);
  frame.RotationZ = static_cast<float>(q.z);
  frame.RotationW = static_cast<float>(q.w);
  frame.HasRotation = true;
}

// A binary animation of frames 1 to 9 (30 per second).
void NineFrames(TSeqAnimation& Anim) {
  Anim.FileKind = 1;
  Anim.FramesPerSecond = 30;
  Anim.FindOrAddFrame(1);
  Anim.FindOrAddFrame(9);
}

double RotationDifference(const TQuaternion& a, const TQuaternion& b) {
  const double plus = std::max({std::fabs(a.x - b.x), std::fabs(a.y - b.y), std::fabs(a.z - b.z), std::fabs(a.w - b.w)});
  const double minus = std::max({std::fabs(a.x + b.x), std::fabs(a.y + b.y), std::fabs(a.z + b.z), std::fabs(a.w + b.w)});
  return std::min(plus, minus);
}

// The translation at Seconds as a reader interpolates the channel: linear, held outside.
TVec3 TranslationAt(const TGltfTranslationChannel& Channel, double Seconds) {
  const auto after = std::upper_bound(Channel.Times.begin(), Channel.Times.end(), Seconds,
                                      [](double s, float t) { return s < static_cast<double>(t); });
  auto value = [&](size_t i) {
    return TVec3{Channel.Values[i][0], Channel.Values[i][1], Channel.Values[i][2]};
  };
  if (after == Channel.Times.begin()) return value(0);
  const auto i = static_cast<size_t>(after - Channel.Times.begin()) - 1;
  if (i + 1 >= Channel.Times.size()) return value(i);
  const double u = (Seconds - Channel.Times[i]) / (static_cast<double>(Channel.Times[i + 1]) - Channel.Times[i]);
  const TVec3 a = value(i), b = value(i + 1);
  return {a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u, a.z + (b.z - a.z) * u};
}

std::vector<float> SecondsOf(std::initializer_list<int> Frames, int First, double Rate) {
  std::vector<float> seconds;
  for (const int f : Frames) seconds.push_back(static_cast<float>((f - First) / Rate));
  return seconds;
}

TEST(GltfChannels, FollowThePoseAtEveryExportTime) {
  double worstRotation = 0, worstPosition = 0;
  // Roots whose figure and own rotation turn at once; joints with two keys half a turn apart.
  int animations = 0, resampledRoots = 0, resampledJoints = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    for (const uint8_t kind : {1, 2}) {
      TSeqAnimation anim;
      test::TRandomAnimationOptions random;
      random.Kind = kind;
      test::MakeRandomAnimation(anim, seed, random);
      TFigureMotion motion;
      motion.Rebuild(anim);
      TGltfChannelOptions options;
      options.FramesPerSecond = std::vector<double>{30, 24, 7, 60}[seed % 4];
      options.Conventions.MirrorZ = seed % 3 == 0;
      options.Conventions.Turn = seed % 5 == 0;
      const TGltfChannels channels = BuildGltfChannels(motion, options);
      const std::string what = "seed " + std::to_string(seed) + " kind " + std::to_string(kind);
      ASSERT_EQ(channels.Rotations.size(), static_cast<size_t>(motion.Figure().Count())) << what;

      const double fps = motion.Keys().FramesPerSecond();
      const double step = fps / options.FramesPerSecond;
      TPose pose;
      for (double k = 0;; ++k) {
        const double t = motion.FirstFrame() + k * step;
        if (t > motion.LastFrame()) break;
        // The export time as the file holds times, in single precision.
        const double seconds = static_cast<float>((t - motion.FirstFrame()) / fps);
        motion.Evaluate(t, options.Conventions, pose);
        for (int j = 0; j < motion.Figure().Count(); ++j) {
          const TJointPose& joint = pose.Joints[static_cast<size_t>(j)];
          const bool root = motion.Figure().Joint(j).Parent < 0;
          // The node's rotation is the pose's: the root's global rotation, the others' local ones.
          ASSERT_TRUE(test::SameRotation(GltfNodeRotationAt(motion, j, t, options.Conventions),
                                         root ? joint.Rotation : joint.Local, 1e-15))
              << what;
          const double error = RotationDifference(channels.Rotations[static_cast<size_t>(j)].At(seconds),
                                                  root ? joint.Rotation : joint.Local);
          worstRotation = std::max(worstRotation, error);
          EXPECT_LE(error, kGltfRotationTolerance) << what << " joint " << j << " frame " << t;
        }
        const TVec3 position = TranslationAt(channels.RootTranslation, seconds);
        const TVec3& root = pose.Joints[0].Position;
        const double error =
            std::max({std::fabs(position.x - root.x), std::fabs(position.y - root.y), std::fabs(position.z - root.z)});
        worstPosition = std::max(worstPosition, error);
        EXPECT_LE(error, kPositionTolerance) << what << " frame " << t;
      }
      for (size_t j = 0; j < channels.Rotations.size(); ++j) {
        const TGltfRotationChannel& channel = channels.Rotations[j];
        // Every channel spans the animation, and consecutive keys lie in one hemisphere.
        EXPECT_EQ(channel.Times.front(), 0.0f) << what;
        EXPECT_EQ(channel.Times.back(), static_cast<float>(channels.Duration)) << what;
        for (size_t k = 1; k < channel.Values.size(); ++k) {
          const auto& a = channel.Values[k - 1];
          const auto& b = channel.Values[k];
          EXPECT_GE(a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3], 0) << what;
        }
        (j == 0 ? resampledRoots : resampledJoints) += channel.ResampledSpans > 0;
      }
      ++animations;
    }
  }
  std::printf(
      "[ figures  ] %d animations (%d roots and %d other joints resampled): rotation error %.3g, position error %.3g m\n",
      animations, resampledRoots, resampledJoints, worstRotation, worstPosition);
  EXPECT_GT(resampledRoots, 0);
}

TEST(GltfChannels, KeepAJointsOwnKeys) {
  TSeqAnimation anim;
  NineFrames(anim);
  Key(anim, 1, "pelvis", {});
  Key(anim, 5, "pelvis", QuatFromAxisAngle({0, 1, 0}, 2.5));
  Key(anim, 3, "lfknee", QuatFromAxisAngle({1, 0, 0}, 1));
  Key(anim, 7, "lfknee", QuatFromAxisAngle({1, 0, 0}, -1));
  anim.FindOrAddJoint("lfhip").SetHasRotation(true);
  TFigureMotion motion;
  motion.Rebuild(anim);
  ASSERT_EQ(motion.Figure().Count(), 3);  // pelvis, lfhip, lfknee
  const TGltfChannels channels = BuildGltfChannels(motion, {});
  EXPECT_DOUBLE_EQ(channels.Duration, 8.0 / 30);
  EXPECT_EQ(channels.Rotations[0].Times, SecondsOf({1, 5, 9}, 1, 30));
  // A joint without keys holds the identity from the first frame to the last.
  EXPECT_EQ(channels.Rotations[1].Times, SecondsOf({1, 9}, 1, 30));
  for (const auto& value : channels.Rotations[1].Values) EXPECT_EQ(value, (std::array<float, 4>{0, 0, 0, 1}));
  EXPECT_EQ(channels.Rotations[2].Times, SecondsOf({1, 3, 7, 9}, 1, 30));
  // The root's position: keys at the first and the last frame only.
  EXPECT_EQ(channels.RootTranslation.Times, SecondsOf({1, 9}, 1, 30));
  EXPECT_EQ(channels.RootTranslation.Values[0], (std::array<float, 3>{0, 1, 0}));
  for (const TGltfRotationChannel& channel : channels.Rotations) EXPECT_EQ(channel.ResampledSpans, 0);
  EXPECT_EQ(channels.KeyCount, 3 + 2 + 4 + 2);
}

// The root keyed at 1 and 9, the figure's rotation at 1 and 5, about other axes: the root's global
// rotation between its keys is a product of two slerps, which no slerp between the keys at 1, 5 and
// 9 follows. Keyed at every export time in those spans, the channel meets the pose at each.
TEST(GltfChannels, ResampleTheRootWhereTwoTurnsMeet) {
  TSeqAnimation anim;
  NineFrames(anim);
  Key(anim, 1, "pelvis", {});
  Key(anim, 9, "pelvis", QuatFromAxisAngle({1, 0, 0}, kPi / 2));
  FigureRotationKey(anim, 1, {});
  FigureRotationKey(anim, 5, QuatFromAxisAngle({0, 1, 0}, kPi / 2));
  TFigureMotion motion;
  motion.Rebuild(anim);

  // What the keys alone would give at frame 3, half way between the keys at 1 and 5.
  const TQuaternion at1 = GltfNodeRotationAt(motion, 0, 1, {}), at5 = GltfNodeRotationAt(motion, 0, 5, {});
  const double missed = RotationDifference(QuatSlerp(at1, at5, 0.5), GltfNodeRotationAt(motion, 0, 3, {}));
  EXPECT_GT(missed, 1e-3);

  struct TCase {
    double Rate;
    std::vector<float> Times;
  };
  // From 5 on the figure's rotation holds: the root's slerp alone, which its keys give.
  const TCase cases[] = {{30, SecondsOf({1, 2, 3, 4, 5, 9}, 1, 30)},
                         {15, SecondsOf({1, 3, 5, 9}, 1, 30)},
                         // No export time inside a span: nothing to check, the keys stay.
                         {3, SecondsOf({1, 5, 9}, 1, 30)}};
  for (const TCase& c : cases) {
    TGltfChannelOptions options;
    options.FramesPerSecond = c.Rate;
    const TGltfChannels channels = BuildGltfChannels(motion, options);
    EXPECT_EQ(channels.Rotations[0].Times, c.Times) << c.Rate;
    EXPECT_EQ(channels.Rotations[0].ResampledSpans, c.Rate == 3 ? 0 : 1) << c.Rate;
    for (double frame = 1; frame <= 9; frame += 30 / c.Rate) {
      const double seconds = static_cast<float>((frame - 1) / 30);
      EXPECT_LE(RotationDifference(channels.Rotations[0].At(seconds), GltfNodeRotationAt(motion, 0, frame, {})),
                kGltfRotationTolerance)
          << c.Rate << " frame " << frame;
    }
  }
}

// A text animation (milliseconds) resampled at 30 per second: the export time 15 / 30 s is computed
// as 500.00000000000006 ms, which the file's single-precision time puts on the key at 500. It is
// that key, not a second key at the same time.
TEST(GltfChannels, ExportTimesOnAKeysTimeAreThatKey) {
  TSeqAnimation anim;
  anim.FileKind = 2;
  anim.FramesPerSecond = 1000;
  for (int32_t f = 0; f <= 1000; f += 100) Key(anim, f, "pelvis", QuatFromAxisAngle({1, 0, 0}, f / 1000.0));
  FigureRotationKey(anim, 0, {});
  FigureRotationKey(anim, 1000, QuatFromAxisAngle({0, 1, 0}, 1.5));
  TFigureMotion motion;
  motion.Rebuild(anim);
  ASSERT_NE(15 * (1000.0 / 30), 500.0);
  const TGltfChannels channels = BuildGltfChannels(motion, {});
  const std::vector<float>& times = channels.Rotations[0].Times;
  EXPECT_EQ(std::count(times.begin(), times.end(), 0.5f), 1);
  EXPECT_EQ(channels.Rotations[0].ResampledSpans, 10);
  // Every key (0, 100, ..., 1000 ms) is every third export time: the channel holds the 31 export
  // times and nothing else.
  ASSERT_EQ(times.size(), 31u);
  for (size_t k = 0; k < times.size(); ++k) EXPECT_EQ(times[k], static_cast<float>(k / 30.0)) << k;
}

// A figure's rotation that stays the same only turns the root's slerp: nothing to resample.
TEST(GltfChannels, ConstantFigureRotationNeedsNoResampling) {
  TSeqAnimation anim;
  NineFrames(anim);
  Key(anim, 1, "pelvis", {});
  Key(anim, 9, "pelvis", QuatFromAxisAngle({1, 0, 0}, kPi / 2));
  FigureRotationKey(anim, 4, QuatFromAxisAngle({0, 1, 0}, kPi / 2));
  TFigureMotion motion;
  motion.Rebuild(anim);
  const TGltfChannels channels = BuildGltfChannels(motion, {});
  EXPECT_EQ(channels.Rotations[0].ResampledSpans, 0);
  EXPECT_EQ(channels.Rotations[0].Times, SecondsOf({1, 4, 9}, 1, 30));
}

// Keys that point into opposite hemispheres: the stored values are turned into one, and the
// channel still turns the shorter way, as the preview does.
TEST(GltfChannels, KeepConsecutiveKeysInOneHemisphere) {
  TSeqAnimation anim;
  NineFrames(anim);
  const TQuaternion a = QuatFromAxisAngle({0, 0, 1}, 0.3), b = QuatFromAxisAngle({0, 0, 1}, 0.9);
  Key(anim, 1, "pelvis", a);
  Key(anim, 5, "pelvis", QuatOpposite(b));
  Key(anim, 9, "pelvis", a);
  TFigureMotion motion;
  motion.Rebuild(anim);
  const TGltfChannels channels = BuildGltfChannels(motion, {});
  const auto& values = channels.Rotations[0].Values;
  ASSERT_EQ(values.size(), 3u);
  EXPECT_GT(values[1][2] * values[0][2] + values[1][3] * values[0][3], 0);
  EXPECT_GT(values[2][2] * values[1][2] + values[2][3] * values[1][3], 0);
  EXPECT_TRUE(test::SameRotation(channels.Rotations[0].At(2.0 / 30), QuatFromAxisAngle({0, 0, 1}, 0.6), 1e-6));
}

TEST(GltfChannels, Refusals) {
  TGltfChannelOptions options;
  {
    TFigureMotion empty;
    EXPECT_THROW(
        {
          try {
            BuildGltfChannels(empty, options);
          } catch (const ESeqError& e) {
            EXPECT_STREQ(e.what(), "the animation has no frames: nothing to write");
            throw;
          }
        },
        ESeqError);
  }
  struct TCase {
    const char* What;
    int32_t Second, Third;  // key frames of the pelvis after 0 (a text animation: milliseconds)
    double RootHeight;
    int64_t MaxKeys;
    std::string Message;
  };
  const TCase cases[] = {
      {"keys that meet in single precision", 2000000000, 2000000001, 1, 100,
       "the keys of \"pelvis\" at frames 2000000000 and 2000000001 fall on one time in a glTF file (single precision)"},
      {"a position beyond single precision", 100, 200, 1e300, 100,
       "frame 0: the position of \"pelvis\" is too large for a glTF file"},
      {"too many keys", 100, 200, 1, 4,
       "the glTF animation would hold more than 4 keys; a lower export rate or --crop makes it smaller"},
  };
  for (const TCase& c : cases) {
    TSeqAnimation anim;
    anim.FileKind = 2;
    anim.FramesPerSecond = 1000;
    Key(anim, 0, "pelvis", {});
    Key(anim, c.Second, "pelvis", QuatFromAxisAngle({1, 0, 0}, 1));
    Key(anim, c.Third, "pelvis", {});
    TSkeleton skeleton;
    skeleton.AddJoint("pelvis", {}, {0, c.RootHeight, 0});
    TFigureMotion motion;
    motion.SetSkeleton(skeleton);
    motion.Rebuild(anim);
    options.FramesPerSecond = 0.001;
    options.MaxKeys = c.MaxKeys;
    try {
      BuildGltfChannels(motion, options);
      ADD_FAILURE() << c.What << ": not refused";
    } catch (const ESeqError& e) {
      EXPECT_EQ(e.what(), c.Message) << c.What;
    }
  }
}

}  // namespace
}  // namespace kalivor

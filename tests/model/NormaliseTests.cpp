#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "model/SeqAnimation.h"
#include "support/AnimDump.h"
#include "support/SampleEdit.h"

namespace kalivor {
namespace {

using test::DumpAnimation;

constexpr double kPi = 3.14159265358979323846;

using test::ChangeSample;

// The sample of Name in frame n, adding the definition, the frame and the sample as needed.
TSeqJoint Sample(TSeqAnimation& a, int32_t n, const std::string& Name) { return test::AddSample(a, n, Name); }

TSeqJoint RotationKey(TSeqAnimation& a, int32_t n, const std::string& Name, const TQuaternion& q) {
  return ChangeSample(a, n, Name, [&](TSeqJoint& s) {
    s.SetRotation(q);
    s.HasRotation = true;
  });
}

TSeqJoint At(const TSeqAnimation& a, int32_t n, const std::string& Name) {
  const std::optional<TSeqJoint> s = a.FindFrameJoint(n, Name);
  if (!s) throw std::runtime_error("no sample of " + Name + " in frame " + std::to_string(n));
  return *s;
}

void ExpectSameRotation(const TQuaternion& q, const TQuaternion& r, double Tolerance = 1e-12) {
  EXPECT_NEAR(q.x, r.x, Tolerance);
  EXPECT_NEAR(q.y, r.y, Tolerance);
  EXPECT_NEAR(q.z, r.z, Tolerance);
  EXPECT_NEAR(q.w, r.w, Tolerance);
}

TQuaternion AboutZ(double Degrees) {
  return TQuaternion{0, 0, std::sin(Degrees * kPi / 360), std::cos(Degrees * kPi / 360)};
}

TEST(SeqNormalise, EmptyAnimationsAreRefusedUnchanged) {
  TSeqAnimation noFrames;
  noFrames.Clear();
  noFrames.FindOrAddJoint("pelvis").HasRotation = true;

  TSeqAnimation noJoints;
  noJoints.Clear();
  TSeqFrame& f = noJoints.FindOrAddFrame(0);
  f.LocationX = 5;
  f.HasLocationX = true;
  noJoints.FindOrAddFrame(10);

  for (TSeqAnimation* a : {&noFrames, &noJoints}) {
    const std::string before = DumpAnimation(*a);
    EXPECT_FALSE(a->Normalise());
    EXPECT_EQ(DumpAnimation(*a), before);
  }
}

TEST(SeqNormalise, OneFrameBecomesAKeyOfEveryJointWithItsValues) {
  TSeqAnimation a;
  a.Clear();
  TSeqFrame& f = a.FindOrAddFrame(7);
  f.LocationX = 1.5f;
  f.LocationY = 2;
  f.LocationZ = -3;
  f.HasLocationX = f.HasLocationY = f.HasLocationZ = true;
  RotationKey(a, 7, "pelvis", AboutZ(30));
  ChangeSample(a, 7, "back", [](TSeqJoint& back) { back.Location = TVec3{4, 5, 6}; });
  a.FindOrAddJoint("head");  // no sample at all
  a.FindOrAddJoint("rthip").HasScale = true;

  ASSERT_TRUE(a.Normalise());
  ASSERT_EQ(a.FrameCount(), 1);
  EXPECT_EQ(test::FrameSampleList(a, 7).size(), 4u);
  for (const char* name : {"pelvis", "back", "head", "rthip"}) {
    const TSeqJoint s = At(a, 7, name);
    EXPECT_TRUE(s.HasRotation && s.HasLocation && s.HasLocationX && s.HasLocationY && s.HasLocationZ) << name;
    EXPECT_EQ(s.HasScale, std::string(name) == "rthip" || std::string(name) == "pelvis") << name;
  }
  // The figure's location moved into the pelvis; everything else kept its values.
  EXPECT_DOUBLE_EQ(At(a, 7, "pelvis").Location.x, 1.5);
  EXPECT_DOUBLE_EQ(At(a, 7, "pelvis").Location.z, -3);
  ExpectSameRotation(At(a, 7, "pelvis").Rotation, AboutZ(30));
  EXPECT_DOUBLE_EQ(At(a, 7, "back").Location.y, 5);
  ExpectSameRotation(At(a, 7, "head").Rotation, QuatIdentity());
}

// Location x of the pelvis, fed through the frame-level location as the binary reader leaves it.
struct TLocationCase {
  const char* What;
  std::vector<int32_t> Frames;
  std::vector<std::pair<int32_t, float>> Keys;
  std::vector<double> Expected;  // per frame, in frame order
};

const TLocationCase kLocationCases[] = {
    {"between two keys", {0, 2, 10}, {{0, 0}, {10, 10}}, {0, 2, 10}},
    {"after the last key", {0, 4, 8}, {{0, 1}, {4, 5}}, {1, 5, 5}},
    {"no key anywhere: the first frame's value", {0, 5, 10}, {}, {3, 3, 3}},
    {"first frame below zero, no key", {-4, 5}, {}, {-1, -1}},
    {"several gaps", {0, 1, 2, 6, 10}, {{0, 0}, {2, 4}, {10, 0}}, {0, 2, 4, 2, 0}},
    {"negative frame numbers", {-10, 0, 10}, {{-10, 0}, {10, 20}}, {0, 10, 20}},
};

TEST(SeqNormalise, PelvisLocationIsInterpolatedBetweenKeysAndHeldAfterTheLast) {
  for (const auto& c : kLocationCases) {
    TSeqAnimation a;
    a.Clear();
    a.FindOrAddJoint("pelvis");
    for (int32_t n : c.Frames) {
      TSeqFrame& f = a.FindOrAddFrame(n);
      // Frame-level values without a key are overwritten, and so is what the sample held before.
      f.LocationX = 3.0f + static_cast<float>(n);
      f.LocationY = 7.0f + static_cast<float>(n);
      ChangeSample(a, n, "pelvis", [](TSeqJoint& s) {
        s.Location = TVec3{99, 99, 99};
        s.HasLocationX = true;
      });
    }
    for (const auto& [n, x] : c.Keys) {
      a.FindFrame(n)->LocationX = x;
      a.FindFrame(n)->HasLocationX = true;
    }
    ASSERT_TRUE(a.Normalise()) << c.What;
    for (size_t i = 0; i < c.Frames.size(); ++i) {
      const TSeqJoint s = At(a, c.Frames[i], "pelvis");
      EXPECT_DOUBLE_EQ(s.Location.x, c.Expected[i]) << c.What << ", frame " << c.Frames[i];
      // y has no key anywhere: each pass keeps to its own channel and holds the first frame's y.
      EXPECT_DOUBLE_EQ(s.Location.y, 7.0 + c.Frames[0]) << c.What;
      EXPECT_TRUE(s.HasLocationX && s.HasLocationY && s.HasLocationZ && s.HasRotation && s.HasScale) << c.What;
    }
  }
}

TEST(SeqNormalise, PelvisRotationIsSlerpedBetweenNormalisedKeysAndHeldAsItIs) {
  TSeqAnimation a;
  a.Clear();
  RotationKey(a, 0, "pelvis", TQuaternion{0, 0, 0, 2});  // not of unit length
  // 90 degrees about z, negated and doubled: the same rotation, the far way round.
  const TQuaternion q90 = AboutZ(90);
  RotationKey(a, 10, "pelvis", TQuaternion{0, 0, -2 * q90.z, -2 * q90.w});
  Sample(a, 5, "pelvis");
  Sample(a, 15, "pelvis");

  ASSERT_TRUE(a.Normalise());
  ExpectSameRotation(At(a, 5, "pelvis").Rotation, AboutZ(45));
  EXPECT_TRUE(At(a, 5, "pelvis").HasRotation);
  // After the last key its four components are copied, not normalised.
  ExpectSameRotation(At(a, 15, "pelvis").Rotation, TQuaternion{0, 0, -2 * q90.z, -2 * q90.w});
  // The keys themselves are not touched.
  ExpectSameRotation(At(a, 0, "pelvis").Rotation, TQuaternion{0, 0, 0, 2});
}

struct TScaleCase {
  const char* What;
  bool DefinitionHasScale;
  std::vector<std::pair<int32_t, double>> Keys;  // frame, scale (all three components)
  std::vector<double> Expected;                  // frames 0, 5, 10, 12
};

const TScaleCase kScaleCases[] = {
    // A stored 0 reads as 1e-6, so the blend starts from there.
    {"between 0 and 2", true, {{0, 0}, {10, 2}}, {1e-6, (2 - 1e-6) * 0.5 + 1e-6, 2, 2}},
    {"no key and no scale track: the first frame's scale", false, {}, {1, 1, 1, 1}},
    // The first frame is no key of the scale; it is blended at t = 0 towards the first key.
    {"first key late", false, {{10, 3}}, {1, 2, 3, 3}},
    {"negative below the limit", true, {{0, -5e-7}, {10, -5e-7}}, {-1e-6, -1e-6, -1e-6, -1e-6}},
};

TEST(SeqNormalise, PelvisScaleIsBlendedThroughTheScaleGetters) {
  for (const auto& c : kScaleCases) {
    TSeqAnimation a;
    a.Clear();
    a.FindOrAddJoint("pelvis").HasScale = c.DefinitionHasScale;
    for (int32_t n : {0, 5, 10, 12}) Sample(a, n, "pelvis");
    for (const auto& [n, v] : c.Keys) {
      ChangeSample(a, n, "pelvis", [&](TSeqJoint& s) {
        s.Scale = TVec3{v, v, v};
        s.HasScale = true;
      });
    }
    ASSERT_TRUE(a.Normalise()) << c.What;
    const int32_t frames[] = {0, 5, 10, 12};
    for (size_t i = 0; i < 4; ++i) {
      const TSeqJoint s = At(a, frames[i], "pelvis");
      EXPECT_TRUE(s.HasScale) << c.What;
      EXPECT_NEAR(s.GetScaleX(), c.Expected[i], 1e-15) << c.What << ", frame " << frames[i];
      EXPECT_NEAR(s.GetScaleZ(), c.Expected[i], 1e-15) << c.What << ", frame " << frames[i];
    }
  }
}

TEST(SeqNormalise, OtherJointsGetDefaultSamplesWithoutKeys) {
  TSeqAnimation a;
  a.Clear();
  RotationKey(a, 0, "back", AboutZ(10));
  RotationKey(a, 10, "back", AboutZ(30));
  Sample(a, 5, "neck");
  ChangeSample(a, 5, "neck", [](TSeqJoint& moved) { moved.Location = TVec3{1, 2, 3}; });

  ASSERT_TRUE(a.Normalise());
  const TSeqJoint s = At(a, 5, "back");
  EXPECT_FALSE(s.HasRotation || s.HasLocation || s.HasLocationX || s.HasLocationY || s.HasLocationZ || s.HasScale);
  ExpectSameRotation(s.Rotation, QuatIdentity());
  EXPECT_DOUBLE_EQ(s.Location.x, 0);
  EXPECT_DOUBLE_EQ(s.Scale.x, 1);
  // A joint without a sample in the first frame starts from the defaults, as a key.
  const TSeqJoint first = At(a, 0, "neck");
  EXPECT_TRUE(first.HasRotation && first.HasLocation);
  ExpectSameRotation(first.Rotation, QuatIdentity());
  EXPECT_DOUBLE_EQ(At(a, 5, "neck").Location.y, 2);
}

// A joint keyed only in the first frame gets a copy of that pose as a key in the last frame.
struct TLastFrameCase {
  const char* What;
  std::vector<int32_t> Frames;
  bool DefinitionHasRotation;
  std::vector<int32_t> RotationKeys;          // frames with a rotation key (60 degrees about z)
  std::vector<int32_t> LocationOnlyKeys;      // frames with only a location x key
  bool LastGetsTheFirstPose;
};

const TLastFrameCase kLastFrameCases[] = {
    {"key only at the start", {0, 5, 10}, true, {0}, {}, true},
    {"two frames", {0, 10}, true, {0}, {}, true},
    {"a location key in between", {0, 5, 10}, true, {0}, {5}, false},
    {"a rotation key in between", {0, 5, 10}, true, {0, 5}, {}, false},
    {"the last frame holds a key of its own", {0, 10}, true, {0, 10}, {}, false},
    {"the last frame holds a location key", {0, 10}, true, {0}, {10}, false},
    {"a definition without location or rotation", {0, 5, 10}, false, {0}, {}, false},
};

TEST(SeqNormalise, LastFrameCopiesTheFirstPoseOfJointsWithoutLaterKeys) {
  const TQuaternion pose = AboutZ(60);
  for (const auto& c : kLastFrameCases) {
    TSeqAnimation a;
    a.Clear();
    a.FindOrAddJoint("back").HasRotation = c.DefinitionHasRotation;
    for (int32_t n : c.Frames) Sample(a, n, "back");
    ChangeSample(a, 0, "back", [](TSeqJoint& start) {
      start.Location = TVec3{1, 2, 3};
      start.Scale = TVec3{4, 4, 4};
    });
    for (int32_t n : c.RotationKeys) RotationKey(a, n, "back", n == 0 ? pose : AboutZ(5));
    for (int32_t n : c.LocationOnlyKeys) ChangeSample(a, n, "back", [](TSeqJoint& s) { s.HasLocationX = true; });
    const int32_t last = c.Frames.back();
    const TSeqJoint before = At(a, last, "back");

    ASSERT_TRUE(a.Normalise()) << c.What;
    const TSeqJoint s = At(a, last, "back");
    if (c.LastGetsTheFirstPose) {
      EXPECT_TRUE(s.HasRotation && s.HasLocation && s.HasLocationX && s.HasLocationY && s.HasLocationZ) << c.What;
      ExpectSameRotation(s.Rotation, pose);
      EXPECT_DOUBLE_EQ(s.Location.z, 3) << c.What;
      // The scale is neither copied nor marked.
      EXPECT_DOUBLE_EQ(s.Scale.x, 1) << c.What;
      EXPECT_FALSE(s.HasScale) << c.What;
    } else {
      EXPECT_EQ(s.HasRotation, before.HasRotation) << c.What;
      EXPECT_EQ(s.HasLocation, before.HasLocation) << c.What;
      ExpectSameRotation(s.Rotation, before.Rotation);
      EXPECT_DOUBLE_EQ(s.Location.z, before.Location.z) << c.What;
    }
    // Frames in between are never filled for joints other than the pelvis.
    if (c.Frames.size() == 3 && c.LocationOnlyKeys.empty() && c.RotationKeys.size() == 1) {
      EXPECT_FALSE(At(a, 5, "back").HasRotation) << c.What;
    }
  }
}

TEST(SeqNormalise, FigureLocationStaysInTheFrameWithoutAPelvis) {
  TSeqAnimation a;
  a.Clear();
  RotationKey(a, 0, "back", QuatIdentity());
  RotationKey(a, 10, "back", QuatIdentity());
  TSeqFrame& f = *a.FindFrame(10);
  f.LocationZ = 12;
  f.HasLocationZ = true;

  ASSERT_TRUE(a.Normalise());
  EXPECT_DOUBLE_EQ(At(a, 10, "back").Location.z, 0);
  EXPECT_FALSE(At(a, 10, "back").HasLocationZ);
  EXPECT_FLOAT_EQ(a.FindFrame(10)->LocationZ, 12);
  EXPECT_TRUE(a.FindFrame(10)->HasLocationZ);
}

// Frames whose samples stand in another order than the definitions, under other letter cases,
// as a text file with blocks in varying order leaves them.
TEST(SeqNormalise, SamplesInAnyOrderAndCaseAreFoundAndMissingOnesAppended) {
  TSeqAnimation a;
  a.Clear();
  a.FindOrAddJoint("PELVIS");
  a.FindOrAddJoint("back");
  a.FindOrAddJoint("neck");
  ChangeSample(a, 0, "NECK", [](TSeqJoint& s) { s.Location.x = 1; });
  ChangeSample(a, 0, "Back", [](TSeqJoint& s) { s.Location.x = 2; });
  ChangeSample(a, 0, "pelvis", [](TSeqJoint& s) { s.HasRotation = true; });
  ChangeSample(a, 10, "BACK", [](TSeqJoint& s) { s.Location.x = 3; });
  TSeqFrame& f1 = *a.FindFrame(10);
  f1.LocationX = 8;
  f1.HasLocationX = true;

  ASSERT_TRUE(a.Normalise());
  const std::vector<TFrameSample> f0 = test::FrameSampleList(a, 0);
  ASSERT_EQ(f0.size(), 3u);
  EXPECT_EQ(f0[0].Name, "NECK");
  EXPECT_EQ(f0[2].Name, "pelvis");
  EXPECT_DOUBLE_EQ(f0[0].Sample.Location.x, 1);
  EXPECT_DOUBLE_EQ(f0[1].Sample.Location.x, 2);
  // The pelvis is added first, then the others in definition order.
  const std::vector<TFrameSample> f10 = test::FrameSampleList(a, 10);
  ASSERT_EQ(f10.size(), 3u);
  EXPECT_EQ(f10[0].Name, "BACK");
  EXPECT_EQ(f10[1].Name, "PELVIS");
  EXPECT_EQ(f10[2].Name, "neck");
  EXPECT_DOUBLE_EQ(f10[0].Sample.Location.x, 3);
  EXPECT_DOUBLE_EQ(f10[1].Sample.Location.x, 8);
  EXPECT_TRUE(f10[1].Sample.HasLocationX);
}

TEST(SeqNormalise, SecondCallChangesNothing) {
  TSeqAnimation a;
  a.Clear();
  a.FindOrAddJoint("pelvis").HasScale = true;
  for (int32_t n : {0, 3, 7, 12, 20}) {
    TSeqFrame& f = a.FindOrAddFrame(n);
    f.LocationX = static_cast<float>(n) * 0.5f;
    f.HasLocationX = n % 2 == 0;
    f.LocationZ = static_cast<float>(n);
    f.HasLocationZ = n == 7;
  }
  RotationKey(a, 3, "pelvis", AboutZ(40));
  ChangeSample(a, 3, "pelvis", [](TSeqJoint& s) {
    s.Scale = TVec3{2, 0, 1};
    s.HasScale = true;
  });
  RotationKey(a, 12, "pelvis", AboutZ(-70));
  RotationKey(a, 0, "back", AboutZ(15));
  RotationKey(a, 7, "neck", AboutZ(25));

  ASSERT_TRUE(a.Normalise());
  const std::string once = DumpAnimation(a);
  ASSERT_TRUE(a.Normalise());
  EXPECT_EQ(DumpAnimation(a), once);
}

}  // namespace
}  // namespace kalivor

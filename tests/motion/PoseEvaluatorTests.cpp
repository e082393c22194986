// The pose at a time: a table of small animations, each with the positions and global rotations
// that its joints must take, worked out by hand from the default skeleton's table.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "model/SeqAnimation.h"
#include "motion/FigureMotion.h"
#include "support/RotationExpect.h"
#include "support/SampleEdit.h"

namespace kalivor {
namespace {

using test::NearVec3;
using test::SameRotation;

constexpr double kPi = 3.14159265358979323846;
// The component of quaternions for quarter turns, as in the root case, where Ry(180) x Rx(90)
// works out to (0, kHalf, -kHalf, 0).
const double kHalf = std::sqrt(0.5);

// Components are stored (x, y, z, w), with the half angle in radians as Degrees * pi / 360, so
// Rz(90) is (0, 0, sin 45, cos 45); the axis must already be of unit length.
TQuaternion About(double x, double y, double z, double Degrees) {
  const double h = Degrees * kPi / 360;
  return {x * std::sin(h), y * std::sin(h), z * std::sin(h), std::cos(h)};
}
TQuaternion Rx(double Degrees) { return About(1, 0, 0, Degrees); }
TQuaternion Ry(double Degrees) { return About(0, 1, 0, Degrees); }
TQuaternion Rz(double Degrees) { return About(0, 0, 1, Degrees); }
// Scales all four components, giving a quaternion of another length for the same turn, which the
// normalisation case relies on.
TQuaternion Scaled(const TQuaternion& q, double f) { return {q.x * f, q.y * f, q.z * f, q.w * f}; }
double Sin(double Degrees) { return std::sin(Degrees * kPi / 180); }
double Cos(double Degrees) { return std::cos(Degrees * kPi / 180); }

void Define(TSeqAnimation& a, std::initializer_list<const char*> Names) {
  for (const char* name : Names) a.FindOrAddJoint(name).HasRotation = true;
}
// HasRotation set is what makes this sample a key for the evaluator; Filler below writes the same
// rotation with the flag cleared.
void Key(TSeqAnimation& a, int32_t Frame, const char* Joint, const TQuaternion& q) {
  test::ChangeSample(a, Frame, Joint, [&](TSeqJoint& s) {
    s.SetRotation(q);
    s.HasRotation = true;
  });
}
// A sample that holds a rotation but is not a key, as the binary reader fills frames.
void Filler(TSeqAnimation& a, int32_t Frame, const char* Joint, const TQuaternion& q) {
  test::ChangeSample(a, Frame, Joint, [&](TSeqJoint& s) {
    s.SetRotation(q);
    s.HasRotation = false;
  });
}
// Axis 0 is x, 1 is y and any other value is z; each axis carries its own Has flag, so the axes
// are keyed independently.
void FigureLocation(TSeqAnimation& a, int32_t Frame, int Axis, float Value) {
  TSeqFrame& f = a.FindOrAddFrame(Frame);
  (Axis == 0 ? f.LocationX : Axis == 1 ? f.LocationY : f.LocationZ) = Value;
  (Axis == 0 ? f.HasLocationX : Axis == 1 ? f.HasLocationY : f.HasLocationZ) = true;
}
// The rotation is narrowed to float here, which is why the figure rotation slerp case uses a
// tolerance of 1e-7.
void FigureRotation(TSeqAnimation& a, int32_t Frame, const TQuaternion& q) {
  TSeqFrame& f = a.FindOrAddFrame(Frame);
  f.RotationW = static_cast<float>(q.w);
  f.RotationX = static_cast<float>(q.x);
  f.RotationY = static_cast<float>(q.y);
  f.RotationZ = static_cast<float>(q.z);
  f.HasRotation = true;
}

// The right arm of an animation without sternum and back: the shoulder hangs from the pelvis.
constexpr TVec3 kShoulder{-0.19, 1.48, 0};
// The forearm is 0.26 m long. Rz(d) carries the offset (0, -0.26, 0) to (0.26 sin d, -0.26 cos d,
// 0), which is what WristBentBy computes.
constexpr TVec3 kElbow{-0.19, 1.18, 0};

// An elbow bent by Degrees about z: where its wrist is.
TVec3 WristBentBy(double Degrees) { return {kElbow.x + 0.26 * Sin(Degrees), kElbow.y - 0.26 * Cos(Degrees), 0}; }

void Arm(TSeqAnimation& a) { Define(a, {"pelvis", "rtshoulder", "rtelbow", "rtwrist"}); }

// Keys at frames 0 and 10 only, so at t = 2.5 the elbow is a quarter of the way from the identity
// to Rz(90), which is 22.5 degrees.
void SparseElbowKeys(TSeqAnimation& a) {
  Arm(a);
  Key(a, 0, "rtelbow", QuatIdentity());
  Key(a, 10, "rtelbow", Rz(90));
}

struct TJointExpect {
  const char* Joint;
  TVec3 Position;
  TQuaternion Rotation;  // global
};

// Build fills a cleared animation. T is the evaluation time, and Expected lists global positions
// and rotations. Tolerance bounds both the position and the rotation checks.
struct TPoseCase {
  const char* Name;
  void (*Build)(TSeqAnimation&);
  double T;
  TPoseConventions Conventions;
  std::vector<TJointExpect> Expected;
  double Tolerance = 1e-12;
};

// The three flags, in the order the cases use them, are mirror z, turn, and leaving out the figure
// rotation; this value clears all three.
const TPoseConventions kPlain{};

std::vector<TPoseCase> PoseCases() {
  return {
      {"sparse keys: slerp between the keys around t", SparseElbowKeys, 2.5, kPlain,
       {{"rtshoulder", kShoulder, {}}, {"rtelbow", kElbow, Rz(22.5)}, {"rtwrist", WristBentBy(22.5), Rz(22.5)}}},
      {"at a key frame: that key", SparseElbowKeys, 10, kPlain,
       {{"rtelbow", kElbow, Rz(90)}, {"rtwrist", WristBentBy(90), Rz(90)}}},
      {"keys are normalised before the slerp",
       [](TSeqAnimation& a) {
         Arm(a);
         // This is the identity at length 3 and Rz(90) at length 0.5; after normalising, the
         // halfway time 5 gives Rz(45).
         Key(a, 0, "rtelbow", {0, 0, 0, 3});
         Key(a, 10, "rtelbow", Scaled(Rz(90), 0.5));
       },
       5, kPlain, {{"rtwrist", WristBentBy(45), Rz(45)}}},
      {"filler samples are not keys",
       [](TSeqAnimation& a) {
         SparseElbowKeys(a);
         // The fillers at frames 1 to 9 hold Rx(90) but are no keys, so at t = 2 the elbow is 2/10
         // of the way to Rz(90), which is 18 degrees.
         for (int32_t n = 1; n < 10; ++n) Filler(a, n, "rtelbow", Rx(90));
       },
       2, kPlain, {{"rtwrist", WristBentBy(18), Rz(18)}}},
      {"before the first key: the first key held",
       [](TSeqAnimation& a) {
         Arm(a);
         // The filler at frame 0 comes before the first key and is ignored, so at t = -5 the key
         // at 10, Rz(30), is held.
         Filler(a, 0, "rtelbow", Rx(50));
         Key(a, 10, "rtelbow", Rz(30));
         Key(a, 20, "rtelbow", Rz(60));
       },
       -5, kPlain, {{"rtwrist", WristBentBy(30), Rz(30)}}},
      {"after the last key: the last key held",
       [](TSeqAnimation& a) {
         Arm(a);
         Key(a, 10, "rtelbow", Rz(30));
         Key(a, 20, "rtelbow", Rz(60));
         Filler(a, 30, "rtelbow", Rx(50));
       },
       25.5, kPlain, {{"rtwrist", WristBentBy(60), Rz(60)}}},
      {"no keys: the rest pose",
       [](TSeqAnimation& a) {
         Arm(a);
         // With only fillers there are no keys, so the elbow stays at rest and the wrist hangs
         // straight below it.
         Filler(a, 0, "rtelbow", Rx(50));
         Filler(a, 10, "rtelbow", Rx(70));
       },
       5, kPlain, {{"rtelbow", kElbow, {}}, {"rtwrist", WristBentBy(0), {}}}},
      {"zero and non-finite keys count as the identity",
       [](TSeqAnimation& a) {
         Arm(a);
         // The four keys are a zero quaternion, one with a NaN, one with an infinity, and one of
         // length 1e-31. Each reads as the identity, so the arm keeps its rest pose.
         Key(a, 0, "rtshoulder", {0, 0, 0, 0});
         Key(a, 10, "rtshoulder", {std::numeric_limits<double>::quiet_NaN(), 0, 0, 1});
         Key(a, 0, "rtelbow", {std::numeric_limits<double>::infinity(), 0, 0, 1});
         Key(a, 10, "rtelbow", {0, 0, 1e-31, 0});
       },
       5, kPlain, {{"rtelbow", kElbow, {}}, {"rtwrist", WristBentBy(0), {}}}},
      {"the shorter arc: 80 to 280 degrees passes through 0",
       [](TSeqAnimation& a) {
         Arm(a);
         // The quaternions of 80 and 280 degrees have a negative dot product, so the slerp takes
         // the 160 degree way back through 0, reaching 0 at its midpoint.
         Key(a, 0, "rtelbow", Rz(80));
         Key(a, 10, "rtelbow", Rz(280));
       },
       5, kPlain, {{"rtwrist", WristBentBy(0), {}}}},
      {"figure location: each axis from its own keys",
       [](TSeqAnimation& a) {
         Define(a, {"pelvis"});
         // At t = 5, x lies halfway from 0 to 1, giving 0.5. The lone y key 2.5 is held and sits
         // above the pelvis's rest height of 1, giving 3.5. z lies 5/20 of the way to 4, giving 1.
         FigureLocation(a, 0, 0, 0);
         FigureLocation(a, 10, 0, 1);
         FigureLocation(a, 5, 1, 2.5f);
         FigureLocation(a, 0, 2, 0);
         FigureLocation(a, 20, 2, 4);
         // LocationX is written without its Has flag, so 100 never enters the x channel.
         a.FindOrAddFrame(7).LocationX = 100;  // not a key
       },
       5, kPlain, {{"pelvis", {0.5, 3.5, 1}, {}}}},
      {"figure location: held outside its keys",
       [](TSeqAnimation& a) {
         Define(a, {"pelvis"});
         FigureLocation(a, 0, 0, 0);
         FigureLocation(a, 10, 0, 1);
         FigureLocation(a, 5, 1, 2.5f);
         FigureLocation(a, 0, 2, 0);
         // At t = 15, x holds its last key of 1, y is 2.5 + 1 = 3.5, and z is 15/20 of 4, which is
         // 3.
         FigureLocation(a, 20, 2, 4);
       },
       15, kPlain, {{"pelvis", {1, 3.5, 3}, {}}}},
      {"figure location: keys that are not finite count as 0",
       [](TSeqAnimation& a) {
         Define(a, {"pelvis"});
         // The NaN key counts as 0, so x at t = 5 is halfway to 2, giving 1. The infinite y key is
         // 0, which leaves the pelvis at height 1.
         FigureLocation(a, 0, 0, std::numeric_limits<float>::quiet_NaN());
         FigureLocation(a, 10, 0, 2);
         FigureLocation(a, 0, 1, std::numeric_limits<float>::infinity());
       },
       5, kPlain, {{"pelvis", {1, 1, 0}, {}}}},
      {"figure location: 0 without keys",
       [](TSeqAnimation& a) {
         Define(a, {"pelvis"});
         TSeqFrame& f = a.FindOrAddFrame(0);
         // The values are set with no Has flags, so the location stays 0 and only the rest height
         // of 1 shows.
         f.LocationX = f.LocationY = f.LocationZ = 7;
       },
       0, kPlain, {{"pelvis", {0, 1, 0}, {}}}},
      {"root: figure rotation x pelvis rotation",
       [](TSeqAnimation& a) {
         Define(a, {"pelvis", "rthip"});
         // The expectations put rthip at (-0.09, -0.05, 0) from the pelvis. Rx(90) then gives
         // (-0.09, 0, -0.05), and Ry(180) negates x and z.
         FigureRotation(a, 0, Ry(180));
         Key(a, 0, "pelvis", Rx(90));
       },
       0, kPlain, {{"pelvis", {0, 1, 0}, {0, kHalf, -kHalf, 0}}, {"rthip", {0.09, 1, 0.05}, {0, kHalf, -kHalf, 0}}}},
      {"figure rotation: slerp between its keys",
       [](TSeqAnimation& a) {
         Define(a, {"pelvis", "rthip"});
         FigureRotation(a, 0, QuatIdentity());
         // The slerp reaches Ry(90) at t = 5, which carries the hip offset to (0, -0.05, 0.09),
         // placing the hip at (0, 0.95, 0.09).
         FigureRotation(a, 10, Ry(180));
       },
       5, kPlain, {{"rthip", {0, 0.95, 0.09}, Ry(90)}}, 1e-7},
      {"skipped parents: offsets summed, rotations from the drawn parent",
       [](TSeqAnimation& a) {
         // Without sternum, shoulder or elbow, rtwrist lands where the arm's offsets sum to, and
         // obj sits 0.14 below it. The head and hair4 turn with the neck's Rz(90).
         Define(a, {"pelvis", "neck", "head", "rtwrist", "obj", "hair4"});
         Key(a, 0, "neck", Rz(90));
       },
       0, kPlain,
       {{"neck", {0, 1.52, 0}, Rz(90)},
        {"head", {-0.13, 1.52, 0.02}, Rz(90)},
        {"hair4", {-0.03, 1.52, -0.07}, Rz(90)},
        {"rtwrist", {-0.19, 0.92, 0}, {}},
        {"obj", {-0.19, 0.78, 0}, {}}}},
      {"unknown joint: at the pelvis, turned by it",
       [](TSeqAnimation& a) {
         Define(a, {"tentacle", "pelvis"});
         FigureLocation(a, 0, 0, 2);
         Key(a, 0, "pelvis", Rx(90));
         // The tentacle's global rotation is Rx(90) x Rz(90), which works out to (0.5, -0.5, 0.5,
         // 0.5).
         Key(a, 0, "tentacle", Rz(90));
       },
       0, kPlain, {{"pelvis", {2, 1, 0}, Rx(90)}, {"tentacle", {2, 1, 0}, {0.5, -0.5, 0.5, 0.5}}}},
      {"no pelvis: a root without keys carries the figure",
       [](TSeqAnimation& a) {
         // No pelvis is defined, yet the figure still has one at the figure location (1, 1, 0)
         // with no rotation, and back sits 0.1 above it.
         Define(a, {"back"});
         FigureLocation(a, 0, 0, 1);
         Key(a, 0, "back", Rx(90));
       },
       0, kPlain, {{"pelvis", {1, 1, 0}, {}}, {"back", {1, 1.1, 0}, Rx(90)}}},
      {"mirror z: rotations (x, y, z, w) read as (-x, -y, z, w), location z as -z",
       [](TSeqAnimation& a) {
         Define(a, {"pelvis", "back", "neck"});
         FigureLocation(a, 0, 0, 1);
         FigureLocation(a, 0, 2, 2);
         // Under mirror z, Rx(30) reads as Rx(-30), which tips the neck's 0.42 offset to (0, 0.42
         // cos 30, -0.42 sin 30). The location z of 2 becomes -2.
         Key(a, 0, "back", Rx(30));
       },
       0, {true, false, false},
       {{"pelvis", {1, 1, -2}, {}},
        {"back", {1, 1.1, -2}, Rx(-30)},
        {"neck", {1, 1.1 + 0.42 * Cos(30), -2 - 0.42 * Sin(30)}, Rx(-30)}}},
      {"mirror z leaves a rotation about z alone",
       [](TSeqAnimation& a) {
         Arm(a);
         // Rz(40) has zero x and y, so negating them changes nothing.
         Key(a, 0, "rtelbow", Rz(40));
       },
       0, {true, false, false}, {{"rtwrist", WristBentBy(40), Rz(40)}}},
      {"turn: the figure and its location 180 degrees about y",
       [](TSeqAnimation& a) {
         Define(a, {"pelvis", "back", "neck"});
         FigureLocation(a, 0, 0, 1);
         FigureLocation(a, 0, 2, 2);
         // The turn negates location x and z and multiplies rotations on the left by (0, 1, 0, 0).
         // This gives (0, cos 15, -sin 15, 0) for back's Rx(30).
         Key(a, 0, "back", Rx(30));
       },
       0, {false, true, false},
       {{"pelvis", {-1, 1, -2}, {0, 1, 0, 0}},
        {"back", {-1, 1.1, -2}, {0, Cos(15), -Sin(15), 0}},
        {"neck", {-1, 1.1 + 0.42 * Cos(30), -2 - 0.42 * Sin(30)}, {0, Cos(15), -Sin(15), 0}}}},
      {"no figure rotation: the pelvis's own rotation only",
       [](TSeqAnimation& a) {
         Define(a, {"pelvis", "rthip"});
         FigureRotation(a, 0, Ry(180));
         // With the figure rotation left out, the hip follows Rx(90) alone and ends at (-0.09, 1,
         // -0.05).
         Key(a, 0, "pelvis", Rx(90));
       },
       0, {false, false, true}, {{"rthip", {-0.09, 1, -0.05}, Rx(90)}}},
  };
}

TEST(PoseEvaluator, TableOfPoses) {
  for (const TPoseCase& c : PoseCases()) {
    SCOPED_TRACE(c.Name);
    TSeqAnimation anim;
    anim.Clear();
    anim.FileKind = 1;
    c.Build(anim);
    TFigureMotion motion;
    motion.Rebuild(anim);
    TPose pose;
    motion.Evaluate(c.T, c.Conventions, pose);
    // The pose holds every joint of the figure, including ones the figure supplies, such as the
    // pelvis in the no pelvis case.
    ASSERT_EQ(pose.Joints.size(), static_cast<size_t>(motion.Figure().Count()));
    EXPECT_EQ(pose.Time, c.T);
    for (const TJointExpect& e : c.Expected) {
      SCOPED_TRACE(e.Joint);
      // A joint missing from the figure ends this case through ASSERT, and the remaining cases
      // still run.
      const int i = motion.Figure().IndexOf(e.Joint);
      ASSERT_GE(i, 0);
      EXPECT_TRUE(NearVec3(pose.Joints[static_cast<size_t>(i)].Position, e.Position, c.Tolerance));
      EXPECT_TRUE(SameRotation(pose.Joints[static_cast<size_t>(i)].Rotation, e.Rotation, c.Tolerance));
    }
  }
}

TEST(PoseEvaluator, LocalRotationIsRelativeToTheParent) {
  TSeqAnimation anim;
  anim.Clear();
  Define(anim, {"pelvis", "back"});
  Key(anim, 0, "pelvis", Ry(90));
  Key(anim, 0, "back", Rx(20));
  TFigureMotion motion;
  motion.Rebuild(anim);
  TPose pose;
  motion.Evaluate(0, {}, pose);
  const int back = motion.Figure().IndexOf("back");
  // Local is back's own key, not pelvis x back.
  EXPECT_TRUE(SameRotation(pose.Joints[static_cast<size_t>(back)].Local, Rx(20)));
  // Index 1 is back, the second joint defined; with mirror z its Rx(20) reads as Rx(-20).
  EXPECT_TRUE(SameRotation(LocalRotationAt(motion.Keys(), 1, 0, {true, false, false}), Rx(-20)));
  // The index -1 names no joint, and the result is the identity.
  EXPECT_TRUE(SameRotation(LocalRotationAt(motion.Keys(), -1, 0, {}), QuatIdentity()));
}

}  // namespace
}  // namespace kalivor

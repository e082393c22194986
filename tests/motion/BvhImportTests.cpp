// BVH import: the name tables and their detection, the rest correction (bones point where the BVH's
// point), folding, units, frame rates and the failures. The BVH side is posed here with rotation
// matrices, independently of the importer's quaternions.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "model/SeqAnimation.h"
#include "motion/BvhExport.h"
#include "motion/BvhImport.h"
#include "motion/BvhReader.h"
#include "motion/FigureMotion.h"
#include "support/RotationExpect.h"
#include "support/TestSupport.h"

namespace kalivor {
namespace {

using test::NearVec3;
using test::SameRotation;

constexpr double kPi = 3.14159265358979323846;

TBvhFile Fixture(const char* Name) { return LoadBvhFile(test::TestDataFile(std::string("bvh/") + Name)); }

// ---- The BVH posed with 3 x 3 matrices ----
using TMatrix = std::array<std::array<double, 3>, 3>;

TMatrix Identity() { return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }
TMatrix Multiply(const TMatrix& a, const TMatrix& b) {
  TMatrix m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) m[i][j] += a[i][k] * b[k][j];
  return m;
}
TVec3 Apply(const TMatrix& m, const TVec3& v) {
  return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
          m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}
TMatrix About(EBvhChannel Axis, double Degrees) {
  const double c = std::cos(Degrees * kPi / 180), s = std::sin(Degrees * kPi / 180);
  switch (Axis) {
    case EBvhChannel::XRotation: return {{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
    case EBvhChannel::YRotation: return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
    default: return {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
  }
}

// Where every BVH joint stands in frame k.
std::vector<TVec3> BvhPositions(const TBvhFile& File, int k) {
  std::vector<TMatrix> global(File.Joints.size());
  std::vector<TVec3> position(File.Joints.size());
  for (size_t b = 0; b < File.Joints.size(); ++b) {
    const TBvhJoint& joint = File.Joints[b];
    TMatrix local = Identity();
    TVec3 t = joint.Offset;
    for (size_t c = 0; c < joint.Channels.size(); ++c) {
      const double v = File.Frame(k)[static_cast<size_t>(joint.FirstChannel) + c];
      switch (joint.Channels[c]) {
        case EBvhChannel::XPosition: t.x = v; break;
        case EBvhChannel::YPosition: t.y = v; break;
        case EBvhChannel::ZPosition: t.z = v; break;
        default: local = Multiply(local, About(joint.Channels[c], v));
      }
    }
    if (joint.Parent < 0) {
      global[b] = local;
      position[b] = t;
    } else {
      const auto p = static_cast<size_t>(joint.Parent);
      global[b] = Multiply(global[p], local);
      const TVec3 moved = Apply(global[p], t);
      position[b] = {position[p].x + moved.x, position[p].y + moved.y, position[p].z + moved.z};
    }
  }
  return position;
}

int BvhIndex(const TBvhFile& File, const std::string& Name) {
  for (size_t b = 0; b < File.Joints.size(); ++b)
    if (File.Joints[b].Name == Name) return static_cast<int>(b);
  return -1;
}

TVec3 Direction(const TVec3& From, const TVec3& To) {
  TVec3 d{To.x - From.x, To.y - From.y, To.z - From.z};
  const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  return {d.x / length, d.y / length, d.z / length};
}

double AngleBetween(const TVec3& a, const TVec3& b) {
  const TVec3 c{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  return std::atan2(std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z), a.x * b.x + a.y * b.y + a.z * b.z);
}

struct TImported {
  TSeqAnimation Anim;
  TFigureMotion Motion;
  TBvhImportReport Report;
};

void Import(const TBvhFile& File, TImported& Out, TBvhImportOptions Options = {}) {
  Out.Report = ImportBvh(File, DefaultSkeleton(), Options, Out.Anim);
  Out.Motion.Rebuild(Out.Anim);
}

TJointPose PoseOf(const TImported& In, int Frame, const char* Joint) {
  TPose pose;
  In.Motion.Evaluate(In.Anim.FrameNumber(Frame), {}, pose);
  const int at = In.Motion.Figure().IndexOf(Joint);
  EXPECT_GE(at, 0) << Joint;
  return at < 0 ? TJointPose{} : pose.Joints[static_cast<size_t>(at)];
}

// ---- Names ----

TBvhFile Chain(const std::vector<std::string>& Names) {
  TBvhFile file;
  for (size_t i = 0; i < Names.size(); ++i) {
    TBvhJoint joint;
    joint.Name = Names[i];
    joint.Parent = static_cast<int>(i) - 1;
    joint.Offset = {0, i == 0 ? 0.0 : 10.0, 0};
    joint.Channels = {EBvhChannel::ZRotation};
    joint.FirstChannel = static_cast<int>(i);
    file.Joints.push_back(joint);
  }
  file.ChannelCount = static_cast<int>(Names.size());
  file.FrameCount = 1;
  file.FrameTime = 1.0 / 30;
  file.Values.assign(Names.size(), 0.0);
  return file;
}

TEST(BvhImport, DetectsTheNameTableThatKnowsTheMostNames) {
  struct TCase {
    std::vector<std::string> Names;
    EBvhNames Expected;
  };
  const TCase cases[] = {
      {{"hip", "abdomen", "chest", "lShldr", "lForeArm"}, EBvhNames::Sl},
      {{"HIP", "ABDOMEN", "neck"}, EBvhNames::Sl},
      {{"Hips", "Spine", "Spine1", "LeftArm"}, EBvhNames::Generic},
      {{"Hips", "neck", "head"}, EBvhNames::Generic},
      {{"pelvis", "back", "neck", "rtshoulder"}, EBvhNames::Seq},
      {{"Pelvis", "Back", "LFELBOW"}, EBvhNames::Seq},
      {{"mixamorig:Hips", "mixamorig:Spine", "mixamorig:LeftArm", "mixamorig:LeftHandIndex1"}, EBvhNames::Library},
      {{"mixamorig1:Hips", "mixamorig1:Neck"}, EBvhNames::Library},
      {{"mixamorig_Hips", "MIXAMORIG:HEAD", "Hips"}, EBvhNames::Library},
      {{"mixamorigHips", "Hips", "Spine"}, EBvhNames::Generic},
      {{"neck", "head"}, EBvhNames::Seq},  // a tie: seq first
      {{"foo", "bar"}, EBvhNames::Seq},
  };
  for (const TCase& c : cases) EXPECT_EQ(DetectBvhNames(Chain(c.Names), DefaultSkeleton()), c.Expected) << c.Names[0];
}

TEST(BvhImport, NameTablesGiveTheSeqJoints) {
  struct TCase {
    EBvhNames Names;
    const char* Bvh;
    const char* Seq;
  };
  const TCase cases[] = {
      {EBvhNames::Sl, "hip", "pelvis"},         {EBvhNames::Sl, "abdomen", "back"},
      {EBvhNames::Sl, "chest", ""},             {EBvhNames::Sl, "lShldr", "lfshoulder"},
      {EBvhNames::Sl, "RFOREARM", "rtelbow"},   {EBvhNames::Sl, "rFoot", "rtankle"},
      {EBvhNames::Sl, "Hips", ""},              {EBvhNames::Generic, "Hips", "pelvis"},
      {EBvhNames::Generic, "spine1", ""},       {EBvhNames::Generic, "Spine2", ""},
      {EBvhNames::Generic, "LeftShoulder", "lfsternum"}, {EBvhNames::Generic, "RightToeBase", "rttoes"},
      {EBvhNames::Generic, "LeftLeg", "lfknee"}, {EBvhNames::Seq, "LFELBOW", "lfelbow"},
      {EBvhNames::Seq, "hips", ""},             {EBvhNames::Seq, "hair4", "hair4"},
      {EBvhNames::Library, "mixamorig:Hips", "pelvis"}, {EBvhNames::Library, "mixamorig:LeftForeArm", "lfelbow"},
      {EBvhNames::Library, "mixamorig2:RightToeBase", "rttoes"}, {EBvhNames::Library, "mixamorig_Spine1", ""},
      {EBvhNames::Library, "Hips", ""},          {EBvhNames::Library, "mixamorig:", ""},
      {EBvhNames::Library, "mixamorig:HeadTop_End", ""}, {EBvhNames::Generic, "mixamorig:Hips", ""},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(SeqNameOf(c.Names, c.Bvh, DefaultSkeleton()), c.Seq) << BvhNamesText(c.Names) << " " << c.Bvh;
  EXPECT_EQ(BvhNameTable(EBvhNames::Sl).size(), 19u);
  EXPECT_EQ(BvhNameTable(EBvhNames::Generic).size(), 22u);
  EXPECT_EQ(BvhNamesFromText("generic"), EBvhNames::Generic);
  EXPECT_EQ(BvhNamesFromText("library"), EBvhNames::Library);
  EXPECT_FALSE(BvhNamesFromText("table").has_value());
  EXPECT_FALSE(BvhNamesFromText("SL").has_value());
}

// ---- The T-pose with sl names ----

TEST(BvhImport, TPoseWithSlNamesHasTheArmsSideways) {
  TImported in;
  Import(Fixture("tpose-sl.bvh"), in);
  EXPECT_EQ(in.Report.Names, EBvhNames::Sl);
  EXPECT_TRUE(in.Report.NamesDetected);
  EXPECT_EQ(in.Report.Unit, EBvhUnit::Centimetres);
  EXPECT_EQ(in.Report.Folded, std::vector<std::string>{"chest"});
  EXPECT_EQ(in.Report.Joints.size(), 18u);
  EXPECT_GT(in.Report.CorrectedJoints, 0);
  // The skeleton's arms hang down in its rest pose; the BVH's rest pose is a T: the figure's left
  // arm (+x) and right arm (-x) point sideways, level.
  const struct {
    const char *From, *To;
    TVec3 Direction;
  } bones[] = {{"lfshoulder", "lfelbow", {1, 0, 0}}, {"lfelbow", "lfwrist", {1, 0, 0}},
               {"rtshoulder", "rtelbow", {-1, 0, 0}}, {"rtelbow", "rtwrist", {-1, 0, 0}},
               {"lfsternum", "lfshoulder", {1, 0, 0}}, {"pelvis", "back", {0, 1, 0}},
               {"lfknee", "lfankle", {0, -42 / std::sqrt(42 * 42 + 4.0), -2 / std::sqrt(42 * 42 + 4.0)}}};
  for (const auto& bone : bones)
    EXPECT_TRUE(NearVec3(Direction(PoseOf(in, 0, bone.From).Position, PoseOf(in, 0, bone.To).Position), bone.Direction, 1e-12))
        << bone.From << " -> " << bone.To;
  // Frame 2 lowers the arms by 80 degrees about z.
  const double c = std::cos(80 * kPi / 180), s = std::sin(80 * kPi / 180);
  EXPECT_TRUE(NearVec3(Direction(PoseOf(in, 1, "lfshoulder").Position, PoseOf(in, 1, "lfwrist").Position), {c, -s, 0}, 1e-12));
  EXPECT_TRUE(NearVec3(Direction(PoseOf(in, 1, "rtshoulder").Position, PoseOf(in, 1, "rtwrist").Position), {-c, -s, 0}, 1e-12));
  // The hips stand 92 cm high in a figure whose legs are 90 cm long (5 + 43 + 42): the skeleton's
  // legs are 93 cm (5 + 44 + 44), so the pelvis stands 3 cm higher than the BVH's.
  // (The figure's location is kept in single precision.)
  EXPECT_TRUE(NearVec3(PoseOf(in, 0, "pelvis").Position, {0, 0.95, 0}, 1e-7));
  EXPECT_TRUE(NearVec3(PoseOf(in, 1, "pelvis").Position, {0, 0.95, 0.10}, 1e-7));
}

// Every SEQ bone keeps, at every frame, the angle it makes with its BVH bone in the rest pose: the
// correction is fixed and the folded joints' rotations reach their children (neck and the collar
// bones below sl's chest, generic's Spine1 and Spine2). The first bone of each joint (and the only
// bone of the others) points exactly where the BVH's points. A bone that spans a folded joint
// (back to neck across the chest) cannot follow the folded joint's own turn, and is not listed.
TEST(BvhImport, BonesFollowTheBvhBonesAtEveryFrame) {
  struct TBone {
    const char *Seq, *SeqChild, *Bvh, *BvhChild;
    bool Exact;
  };
  struct TCase {
    const char* File;
    std::vector<TBone> Bones;
  };
  const TCase cases[] = {
      {"tpose-sl.bvh",
       {{"pelvis", "back", "hip", "abdomen", true},
        {"pelvis", "lfhip", "hip", "lThigh", false},
        {"neck", "head", "neck", "head", true},
        {"lfsternum", "lfshoulder", "lCollar", "lShldr", true},
        {"lfshoulder", "lfelbow", "lShldr", "lForeArm", true},
        {"rtelbow", "rtwrist", "rForeArm", "rHand", true},
        {"rthip", "rtknee", "rThigh", "rShin", true},
        {"lfknee", "lfankle", "lShin", "lFoot", true}}},
      {"generic-root.bvh",
       {{"pelvis", "back", "Hips", "Spine", true},
        {"neck", "head", "Neck", "Head", true},
        {"lfshoulder", "lfelbow", "LeftArm", "LeftForeArm", true},
        {"rtknee", "rtankle", "RightLeg", "RightFoot", true}}},
  };
  for (const TCase& c : cases) {
    const TBvhFile file = Fixture(c.File);
    TImported in;
    Import(file, in);
    ASSERT_EQ(in.Anim.FrameCount(), file.FrameCount) << c.File;
    for (const TBone& bone : c.Bones) {
      double restAngle = 0;
      for (int k = 0; k < file.FrameCount; ++k) {
        const std::vector<TVec3> bvh = BvhPositions(file, k);
        const TVec3 bvhDirection = Direction(bvh[static_cast<size_t>(BvhIndex(file, bone.Bvh))],
                                             bvh[static_cast<size_t>(BvhIndex(file, bone.BvhChild))]);
        const TVec3 seqDirection = Direction(PoseOf(in, k, bone.Seq).Position, PoseOf(in, k, bone.SeqChild).Position);
        const double angle = AngleBetween(seqDirection, bvhDirection);
        if (k == 0) restAngle = angle;
        EXPECT_NEAR(angle, restAngle, 1e-9) << c.File << " " << bone.Seq << " frame " << k;
        if (bone.Exact) {
          EXPECT_NEAR(angle, 0, 1e-9) << c.File << " " << bone.Seq << " frame " << k;
        }
      }
    }
  }
}

TEST(BvhImport, FoldsARootAboveTheHipsAndJointsWithoutSeqNames) {
  const TBvhFile file = Fixture("generic-root.bvh");
  TImported in;
  Import(file, in);
  EXPECT_EQ(in.Report.Names, EBvhNames::Generic);
  EXPECT_EQ(in.Report.Unit, EBvhUnit::Metres);
  EXPECT_EQ(in.Report.Folded, (std::vector<std::string>{"Root", "Spine1", "Spine2"}));
  EXPECT_EQ(in.Report.Joints, (std::vector<std::string>{"pelvis", "back", "neck", "head", "lfsternum", "lfshoulder",
                                                        "lfelbow", "rthip", "rtknee", "rtankle"}));
  // The pelvis follows the Hips, which the Root moves and turns: frame 2 puts the Root at (0.5,
  // 0.02, -0.3), turned 30 degrees about y, which does not move the Hips 0.9 above it sideways.
  // Legs of 0.88 m against the skeleton's 0.93 raise the figure by 0.05.
  EXPECT_TRUE(NearVec3(PoseOf(in, 1, "pelvis").Position, {0.5, 0.92 + 0.05, -0.3}, 1e-7));
  EXPECT_TRUE(SameRotation(PoseOf(in, 1, "pelvis").Rotation, {0, std::sin(15 * kPi / 180), 0, std::cos(15 * kPi / 180)}, 1e-12));
}

TEST(BvhImport, AKalivorNamedBvhWithoutPelvisTakesTheRootAsPelvis) {
  TBvhFile file = Chain({"hips", "back", "neck"});
  TImported in;
  Import(file, in);
  EXPECT_EQ(in.Report.Names, EBvhNames::Seq);
  EXPECT_EQ(in.Report.Joints, (std::vector<std::string>{"pelvis", "back", "neck"}));
  EXPECT_TRUE(in.Report.Folded.empty());
  EXPECT_EQ(in.Anim.RootName, "pelvis");
}

// ---- Symmetric rest poses ----

// A BVH figure with generic names, its left side the mirror of its right, posed in its rest pose in
// frame 1: Hips, Spine, Neck and Head as the skeleton's (the head 13 cm above the neck and 2 cm
// before it), the collars, arms and legs. Collar is the left collar's offset from Spine, Shoulder the
// left upper arm's from the collar, Arm the direction of the left upper arm, forearm and hand.
// Turned puts every offset half a turn about the vertical (a figure facing -z).
struct TRestPose {
  const char* What;
  TVec3 Collar, Shoulder, Arm;
  bool Turned = false;
};

TBvhFile RestPoseBvh(const TRestPose& Pose) {
  struct TBone {
    std::string Name, Parent;
    TVec3 Offset;
    std::vector<TVec3> Ends;
  };
  const double armLength = std::sqrt(Pose.Arm.x * Pose.Arm.x + Pose.Arm.y * Pose.Arm.y + Pose.Arm.z * Pose.Arm.z);
  auto along = [&](double Length) { return TVec3{Pose.Arm.x * Length / armLength, Pose.Arm.y * Length / armLength, Pose.Arm.z * Length / armLength}; };
  std::vector<TBone> bones = {{"Hips", "", {0, 0, 0}, {}}, {"Spine", "Hips", {0, 10, 0}, {}}, {"Neck", "Spine", {0, 42, 0}, {}},
                              {"Head", "Neck", {0, 13, 2}, {{0, 20, 0}}}};
  for (const int side : {1, -1}) {
    const std::string s = side > 0 ? "Left" : "Right";
    auto m = [&](const TVec3& v) { return TVec3{v.x * side, v.y, v.z}; };
    bones.push_back({s + "Shoulder", "Spine", m(Pose.Collar), {}});
    bones.push_back({s + "Arm", s + "Shoulder", m(Pose.Shoulder), {}});
    bones.push_back({s + "ForeArm", s + "Arm", m(along(28)), {}});
    bones.push_back({s + "Hand", s + "ForeArm", m(along(25)), {m(along(10))}});
    bones.push_back({s + "UpLeg", "Hips", m({9, -5, 0}), {}});
    bones.push_back({s + "Leg", s + "UpLeg", {0, -44, 0}, {}});
    bones.push_back({s + "Foot", s + "Leg", {0, -44, -2}, {{0, -5, 13}}});
  }
  auto turned = [&](const TVec3& v) { return Pose.Turned ? TVec3{-v.x, v.y, -v.z} : v; };
  TBvhFile file;
  for (const TBone& bone : bones) {
    TBvhJoint joint;
    joint.Name = bone.Name;
    joint.Parent = bone.Parent.empty() ? -1 : BvhIndex(file, bone.Parent);
    joint.Offset = turned(bone.Offset);
    for (const TVec3& end : bone.Ends) joint.EndSites.push_back(turned(end));
    joint.Channels = {EBvhChannel::ZRotation, EBvhChannel::XRotation, EBvhChannel::YRotation};
    if (joint.Parent < 0)
      joint.Channels.insert(joint.Channels.begin(), {EBvhChannel::XPosition, EBvhChannel::YPosition, EBvhChannel::ZPosition});
    joint.FirstChannel = file.ChannelCount;
    file.ChannelCount += static_cast<int>(joint.Channels.size());
    file.Joints.push_back(joint);
  }
  file.FrameCount = 1;
  file.FrameTime = 1.0 / 30;
  file.Values.assign(static_cast<size_t>(file.ChannelCount), 0.0);
  file.Values[1] = 93;
  return file;
}

// The built-in skeleton's rest pose as Kalivor exports it: the main joints, every one unturned.
TBvhFile BuiltInRestBvh() {
  TSeqAnimation anim;
  anim.FileKind = 1;
  anim.FramesPerSecond = 30;
  for (const char* name : {"pelvis", "back", "neck", "head", "rtsternum", "rtshoulder", "rtelbow", "rtwrist", "lfsternum",
                           "lfshoulder", "lfelbow", "lfwrist", "rthip", "rtknee", "rtankle", "lfhip", "lfknee", "lfankle"}) {
    anim.FindOrAddJoint(name).SetHasRotation(true);
    TSeqJoint sample;
    sample.SetHasRotation(true);
    anim.SetFrameJoint(1, name, sample);
  }
  TFigureMotion motion;
  motion.Rebuild(anim);
  return ReadBvh(BvhText(motion, {}));
}

// A symmetric rest pose imports symmetric and untwisted: every left joint stands where its right
// joint stands mirrored (x -> -x) and turns as it turns mirrored, the middle joints stand at x = 0,
// and the spine joints (pelvis, back, neck) carry no rotation where the BVH's spine is the skeleton's
// (tpose-sl's neck leans 1 cm back: its spine may only bend forward or back, about x).
TEST(BvhImport, ASymmetricRestPoseImportsSymmetricAndUntwisted) {
  const double r = 1 / std::sqrt(2.0);
  struct TCase {
    const char* What;
    TBvhFile File;
    bool StraightSpine;
    TQuaternion Pelvis;  // the pelvis's rotation
  };
  const TCase cases[] = {
      {"T-pose, collars sideways", RestPoseBvh({"", {4, 20, 0}, {14, 0, 0}, {1, 0, 0}}), true, {}},
      {"T-pose, collars forward", RestPoseBvh({"", {4, 20, 0}, {12, 0, 7}, {1, 0, 0}}), true, {}},
      {"T-pose, collars set forward", RestPoseBvh({"", {4, 20, 5}, {14, 0, -5}, {1, 0, 0}}), true, {}},
      {"A-pose", RestPoseBvh({"", {4, 20, 0}, {14, 0, 0}, {r, -r, 0}}), true, {}},
      {"arms forward", RestPoseBvh({"", {4, 20, 0}, {14, 0, 0}, {0, 0, 1}}), true, {}},
      {"T-pose facing -z", RestPoseBvh({"", {4, 20, 0}, {14, 0, 0}, {1, 0, 0}, true}), true, {0, 1, 0, 0}},
      {"the built-in rest written as BVH", BuiltInRestBvh(), true, {}},
      {"tpose-sl.bvh", Fixture("tpose-sl.bvh"), false, {}},
  };
  for (const TCase& c : cases) {
    TImported in;
    Import(c.File, in);
    TPose pose;
    in.Motion.Evaluate(in.Anim.FrameNumber(0), {}, pose);
    const TFigure& figure = in.Motion.Figure();
    EXPECT_EQ(figure.Count(), 18) << c.What;
    for (int j = 0; j < figure.Count(); ++j) {
      const std::string name = figure.Joint(j).Name;
      const TJointPose& joint = pose.Joints[static_cast<size_t>(j)];
      if (name.rfind("lf", 0) != 0 && name.rfind("rt", 0) != 0) {
        EXPECT_NEAR(joint.Position.x, 0, 1e-6) << c.What << ": " << name;
        continue;
      }
      if (name.rfind("lf", 0) != 0) continue;
      const int right = figure.IndexOf("rt" + name.substr(2));
      ASSERT_GE(right, 0) << name;
      const TJointPose& mirror = pose.Joints[static_cast<size_t>(right)];
      EXPECT_TRUE(NearVec3(joint.Position, {-mirror.Position.x, mirror.Position.y, mirror.Position.z}, 1e-6))
          << c.What << ": " << name << " against its right joint";
      EXPECT_TRUE(SameRotation(joint.Local, {mirror.Local.x, -mirror.Local.y, -mirror.Local.z, mirror.Local.w}, 1e-6))
          << c.What << ": " << name << " turns as its right joint mirrored";
    }
    EXPECT_TRUE(SameRotation(PoseOf(in, 0, "pelvis").Local, c.Pelvis, 1e-9)) << c.What;
    for (const char* spine : {"back", "neck"}) {
      const TQuaternion local = PoseOf(in, 0, spine).Local;
      if (c.StraightSpine) {
        EXPECT_TRUE(SameRotation(local, {}, 1e-9)) << c.What << ": " << spine;
      } else {
        EXPECT_NEAR(local.y, 0, 1e-9) << c.What << ": " << spine;
        EXPECT_NEAR(local.z, 0, 1e-9) << c.What << ": " << spine;
      }
    }
  }
}

// Offsets far from a centimetre, with the scale that brings them back, import as the same figure:
// the directions of the bones do not depend on their size (1e-200 squared is 0, 1e200 squared
// infinite), and the range of the positions is checked in metres, after the scale.
TEST(BvhImport, TheSizeOfTheOffsetsDoesNotChangeThePose) {
  const TBvhFile reference = RestPoseBvh({"", {4, 20, 0}, {14, 0, 0}, {1, 0, 0}});
  TImported expected;
  Import(reference, expected);
  TPose want;
  expected.Motion.Evaluate(expected.Anim.FrameNumber(0), {}, want);
  for (const double factor : {1e-200, 1e200, 1e39, 1e-39, 1.0}) {
    TBvhFile file = reference;
    for (TBvhJoint& joint : file.Joints) {
      joint.Offset = Vec3Scale(joint.Offset, factor);
      for (TVec3& end : joint.EndSites) end = Vec3Scale(end, factor);
    }
    for (int c = 0; c < 3; ++c) file.Values[static_cast<size_t>(c)] *= factor;
    TBvhImportOptions options;
    options.Scale = 0.01 / factor;
    TImported in;
    try {
      Import(file, in, options);
    } catch (const EBvhError& e) {
      ADD_FAILURE() << factor << ": " << e.what();
      continue;
    }
    TPose pose;
    in.Motion.Evaluate(in.Anim.FrameNumber(0), {}, pose);
    ASSERT_EQ(pose.Joints.size(), want.Joints.size());
    EXPECT_EQ(in.Report.CorrectedJoints, expected.Report.CorrectedJoints) << factor;
    for (size_t j = 0; j < pose.Joints.size(); ++j)
      EXPECT_TRUE(NearVec3(pose.Joints[j].Position, want.Joints[j].Position, 1e-6))
          << factor << ": " << expected.Motion.Figure().Joint(static_cast<int>(j)).Name;
  }
}

// ---- Units ----

// The T-pose file with every length in another unit.
TBvhFile InUnit(double PerCentimetre) {
  TBvhFile file = Fixture("tpose-sl.bvh");
  for (TBvhJoint& joint : file.Joints) {
    joint.Offset = {joint.Offset.x * PerCentimetre, joint.Offset.y * PerCentimetre, joint.Offset.z * PerCentimetre};
    for (TVec3& end : joint.EndSites) end = {end.x * PerCentimetre, end.y * PerCentimetre, end.z * PerCentimetre};
  }
  for (int k = 0; k < file.FrameCount; ++k)
    for (int c = 0; c < 3; ++c) file.Values[static_cast<size_t>(k * file.ChannelCount + c)] *= PerCentimetre;
  return file;
}

TEST(BvhImport, DetectsTheUnitFromTheHipHeight) {
  struct TCase {
    double PerCentimetre;
    EBvhUnit Unit;
    double Scale;
  };
  const TCase cases[] = {{1, EBvhUnit::Centimetres, 0.01}, {0.01, EBvhUnit::Metres, 1}, {1 / 2.54, EBvhUnit::Inches, 0.0254}};
  TImported reference;
  Import(InUnit(1), reference);
  for (const TCase& c : cases) {
    TImported in;
    Import(InUnit(c.PerCentimetre), in);
    EXPECT_EQ(in.Report.Unit, c.Unit) << c.PerCentimetre;
    EXPECT_EQ(in.Report.Scale, c.Scale) << c.PerCentimetre;
    EXPECT_NEAR(in.Report.HipHeight, 92 * c.PerCentimetre, 1e-9) << c.PerCentimetre;
    for (int k = 0; k < 3; ++k)
      EXPECT_TRUE(NearVec3(PoseOf(in, k, "pelvis").Position, PoseOf(reference, k, "pelvis").Position, 1e-6)) << k;
  }
  // The scale given wins: centimetres read as metres put the figure a hundred times as far.
  TImported given;
  TBvhImportOptions options;
  options.Scale = 1;
  Import(InUnit(1), given, options);
  EXPECT_EQ(given.Report.Unit, EBvhUnit::Given);
  EXPECT_NEAR(PoseOf(given, 1, "pelvis").Position.z, 10, 1e-9);
}

TEST(BvhImport, AFigureWithoutLegsTakesItsUnitFromItsHeight) {
  TBvhFile file = Chain({"pelvis", "back", "neck"});
  file.Joints[0].Channels = {EBvhChannel::XPosition, EBvhChannel::YPosition, EBvhChannel::ZPosition};
  for (size_t b = 1; b < file.Joints.size(); ++b) file.Joints[b].FirstChannel += 2;
  file.ChannelCount += 2;
  for (const double height : {95.0, 0.95, 37.4}) {
    file.Values = {0, height, 0, 0, 0};
    TImported in;
    Import(file, in);
    EXPECT_EQ(in.Report.Unit, height > 60 ? EBvhUnit::Centimetres : height < 6 ? EBvhUnit::Metres : EBvhUnit::Inches)
        << height;
  }
}

// ---- Frames ----

// One joint turning about y by 2 degrees and moving 1 cm along x per frame, at Rate frames per second.
TBvhFile Turning(int Frames, double Rate) {
  TBvhFile file = Chain({"pelvis"});
  file.Joints[0].Channels = {EBvhChannel::XPosition, EBvhChannel::YPosition, EBvhChannel::ZPosition, EBvhChannel::YRotation};
  file.ChannelCount = 4;
  file.FrameCount = Frames;
  file.FrameTime = 1 / Rate;
  file.FrameTimeDecimals = 17;
  file.Values.clear();
  for (int k = 0; k < Frames; ++k) file.Values.insert(file.Values.end(), {1.0 * k, 100, 0, 2.0 * k});
  return file;
}

TBvhFile WithFrameTime(TBvhFile File, double FrameTime) {
  File.FrameTime = FrameTime;
  return File;
}

TEST(BvhImport, BinaryFramesAreAt30PerSecond) {
  struct TCase {
    double Rate;
    int Frames, Expected;
  };
  const TCase cases[] = {{30, 31, 31}, {60, 61, 31}, {24, 25, 31}, {120, 10, 3}, {10, 4, 10}};
  for (const TCase& c : cases) {
    TImported in;
    Import(Turning(c.Frames, c.Rate), in);
    ASSERT_EQ(in.Anim.FrameCount(), c.Expected) << c.Rate;
    EXPECT_EQ(in.Report.Resampled, c.Rate != 30) << c.Rate;
    EXPECT_EQ(in.Anim.FramesPerSecond, 30);
    EXPECT_EQ(in.Anim.FileKind, 1);
    for (int j = 0; j < c.Expected; ++j) {
      EXPECT_EQ(in.Anim.FrameNumber(j), j + 1);
      // BVH frame j * Rate / 30: angle and distance are linear in it, which slerp and lerp keep.
      const double bvhFrame = j * c.Rate / 30;
      const double half = bvhFrame * kPi / 180;
      EXPECT_TRUE(SameRotation(PoseOf(in, j, "pelvis").Rotation, {0, std::sin(half), 0, std::cos(half)}, 1e-12)) << c.Rate << " " << j;
      EXPECT_NEAR(PoseOf(in, j, "pelvis").Position.x, bvhFrame / 100, 1e-7) << c.Rate << " " << j;
    }
  }
}

// A text animation's times are whole milliseconds. Up to 1000 frames per second every BVH frame is
// kept at its millisecond (rounded); above, two frames may share a millisecond, and the motion is
// resampled to 1000 per second (slerp and lerp, as for a binary animation at 30), which the report
// says: no frame is left out unsaid.
TEST(BvhImport, TextFramesAreAtTheirMilliseconds) {
  struct TCase {
    double Rate;
    int Frames;
    std::vector<int32_t> Numbers;
    bool Resampled;
  };
  const TCase cases[] = {
      {30, 5, {0, 33, 67, 100, 133}, false},
      {1000, 5, {0, 1, 2, 3, 4}, false},
      // Frames at 0, 0.67, 1.33, 2 and 2.67 ms: the motion at 0, 1 and 2 ms.
      {1500, 5, {0, 1, 2}, true},
      // Frames every half millisecond up to 4.5 ms.
      {2000, 10, {0, 1, 2, 3, 4}, true},
  };
  TBvhImportOptions options;
  options.Kind = 2;
  for (const TCase& c : cases) {
    TImported in;
    Import(Turning(c.Frames, c.Rate), in, options);
    EXPECT_EQ(in.Anim.FileKind, 2);
    EXPECT_EQ(in.Anim.FramesPerSecond, 1000);
    EXPECT_EQ(in.Report.FramesRead, c.Frames) << c.Rate;
    EXPECT_EQ(in.Report.FramesWritten, static_cast<int>(c.Numbers.size())) << c.Rate;
    EXPECT_EQ(in.Report.Resampled, c.Resampled) << c.Rate;
    ASSERT_EQ(in.Anim.FrameCount(), static_cast<int>(c.Numbers.size())) << c.Rate;
    for (int k = 0; k < in.Anim.FrameCount(); ++k) {
      EXPECT_EQ(in.Anim.FrameNumber(k), c.Numbers[static_cast<size_t>(k)]) << c.Rate;
      // The BVH frame shown: the k-th, or the one at the frame's millisecond.
      const double bvhFrame = c.Resampled ? c.Numbers[static_cast<size_t>(k)] * c.Rate / 1000 : k;
      const double half = bvhFrame * kPi / 180;
      EXPECT_TRUE(SameRotation(PoseOf(in, k, "pelvis").Rotation, {0, std::sin(half), 0, std::cos(half)}, 1e-12))
          << c.Rate << " " << k;
      EXPECT_NEAR(PoseOf(in, k, "pelvis").Position.x, bvhFrame / 100, 1e-7) << c.Rate << " " << k;
    }
  }
}

TEST(BvhImport, EveryFrameHoldsEveryJointAndTheFourEndGroups) {
  TImported in;
  Import(Fixture("tpose-sl.bvh"), in);
  EXPECT_EQ(in.Anim.EndGroupCount, 4);
  EXPECT_EQ(in.Anim.RootName, "pelvis");
  for (int i = 0; i < in.Anim.FrameCount(); ++i) {
    const TSeqFrame& frame = *in.Anim.FrameAt(i);
    EXPECT_TRUE(frame.HasLocationX && frame.HasLocationY && frame.HasLocationZ && frame.HasRotation);
    EXPECT_EQ(frame.RotationW, 1);
    for (int j = 0; j < in.Anim.JointCount(); ++j) {
      const std::optional<TSeqJoint> sample = in.Anim.FindFrameJoint(in.Anim.FrameNumber(i), in.Anim.JointName(j));
      ASSERT_TRUE(sample.has_value());
      EXPECT_TRUE(sample->HasRotation);
    }
  }
}

// ---- Failures ----

TEST(BvhImport, FailuresLeaveAnEmptyAnimation) {
  TBvhFile empty = Turning(1, 30);
  empty.FrameCount = 0;
  empty.Values.clear();
  TBvhImportOptions zeroScale;
  zeroScale.Scale = 0;
  TBvhImportOptions text;
  text.Kind = 2;
  const TBvhImportOptions defaults;
  // A joint without a SEQ name between the pelvis and the back: the bone from the one to the other
  // spans both offsets, whose sum is infinite.
  TBvhFile beyond = Chain({"pelvis", "wing", "back"});
  beyond.Joints[1].Offset = {0, 1.5e308, 0};
  beyond.Joints[2].Offset = {0, 1.5e308, 0};
  struct TCase {
    const char* What;
    TBvhFile File;
    TBvhImportOptions Options;
    int64_t SampleLimit;
    std::string Message;
  };
  const TCase cases[] = {
      {"no frames", empty, defaults, kMaxSamples, "the BVH file holds no frames"},
      {"scale 0", Turning(2, 30), zeroScale, kMaxSamples, "the BVH scale must be a number above 0"},
      {"too many samples (a frame's end groups count as one)", Fixture("tpose-sl.bvh"), defaults, 56,
       "the animation would hold 3 frames of 18 joints and their end groups, more than the 56 samples an animation "
       "may hold"},
      {"too many samples after resampling", Turning(3, 1), defaults, 121,
       "the animation would hold 61 frames of 1 joints and their end groups, more than the 121 samples an animation "
       "may hold"},
      {"a rate so low that no integer counts its frames", Turning(200, std::ldexp(1.0, -19)), defaults, kMaxSamples,
       "the animation would hold 3129999361 frames of 1 joints and their end groups, more than the 10000000 samples an "
       "animation may hold"},
      {"milliseconds beyond the frame numbers", Turning(6, std::ldexp(1.0, -19)), text, kMaxSamples,
       "the motion lasts longer than the frame numbers of a text SEQ can count in milliseconds"},
      {"offsets that add up beyond the range of numbers", beyond, defaults, kMaxSamples,
       "the offsets below \"pelvis\" add up to more than a number can hold"},
      {"a rate too low to be sane", Turning(2, 1e-18), defaults, kMaxSamples,
       "the BVH Frame Time must be from 0.000001 to 1000000 seconds"},
      {"an infinite rate (binary)", WithFrameTime(Turning(2, 30), 1e-310), defaults, kMaxSamples,
       "the BVH Frame Time must be from 0.000001 to 1000000 seconds"},
      {"an infinite rate (text)", WithFrameTime(Turning(1, 30), 1e-310), text, kMaxSamples,
       "the BVH Frame Time must be from 0.000001 to 1000000 seconds"},
      {"a rate above a million", Turning(3, 2e6), text, kMaxSamples,
       "the BVH Frame Time must be from 0.000001 to 1000000 seconds"},
      {"a Frame Time that is not a number", WithFrameTime(Turning(1, 30), std::numeric_limits<double>::quiet_NaN()),
       defaults, kMaxSamples, "the BVH Frame Time must be from 0.000001 to 1000000 seconds"},
  };
  for (const TCase& c : cases) {
    TSeqAnimation anim;
    anim.SampleLimit = c.SampleLimit;
    anim.LoadTextFromBuffer("AWSQ Version=1 Limbs=1 Duration=40\r\npelvis frames=2\r\n0 1 0 0 10 0 0 0\r\n40 1 0 0 20 0 0 0\r\n",
                            "old.seq");
    try {
      ImportBvh(c.File, DefaultSkeleton(), c.Options, anim);
      ADD_FAILURE() << c.What << ": no error";
    } catch (const EBvhError& e) {
      EXPECT_EQ(std::string(e.what()), c.Message) << c.What;
    }
    EXPECT_EQ(anim.FileKind, 0) << c.What;
    EXPECT_EQ(anim.FrameCount(), 0) << c.What;
    EXPECT_EQ(anim.JointCount(), 0) << c.What;
  }
}

TEST(BvhImport, TheSampleLimitItselfIsAllowed) {
  TSeqAnimation anim;
  anim.SampleLimit = 57;  // 3 frames x (18 joints + 1)
  ImportBvh(Fixture("tpose-sl.bvh"), DefaultSkeleton(), {}, anim);
  EXPECT_EQ(anim.FrameCount(), 3);
}

TEST(BvhImport, LoadsAFileWithItsNameAsTheModel) {
  TSeqAnimation anim;
  const TBvhImportReport report = LoadBvhAnimation(test::TestDataFile("bvh/tpose-sl.bvh"), DefaultSkeleton(), {}, anim);
  EXPECT_EQ(anim.ModelName, "tpose-sl.bvh");
  EXPECT_EQ(report.FramesRead, 3);
  EXPECT_EQ(report.FrameRate, 30);
}

}  // namespace
}  // namespace kalivor

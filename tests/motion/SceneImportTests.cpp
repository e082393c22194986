// The import of glTF, FBX and BVH rigs: the fixtures of tests/data/interchange (made by
// scripts/make-interchange-fixtures) import to the pose their rig shows, whatever the rest pose,
// the names, the unit and the up axis.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "model/SeqAnimation.h"
#include "motion/BvhImport.h"
#include "motion/BvhReader.h"
#include "motion/FigureMotion.h"
#include "motion/SceneImport.h"
#include "support/TestSupport.h"

namespace kalivor {
namespace {

std::string Fixture(const std::string& Name) { return test::TestDataFile("interchange/" + Name); }

// poses.txt: where each joint of the rig (generic names) stands at each key, in metres, y up.
using TKeyPoses = std::vector<std::map<std::string, TVec3>>;

TKeyPoses ReadPoses() {
  std::ifstream in(Fixture("poses.txt"));
  TKeyPoses poses;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    size_t key = 0;
    std::string joint;
    TVec3 p;
    fields >> key >> joint >> p.x >> p.y >> p.z;
    if (poses.size() <= key) poses.resize(key + 1);
    poses[key][joint] = p;
  }
  return poses;
}

TVec3 Minus(const TVec3& a, const TVec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Length(const TVec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
double AngleDegrees(const TVec3& a, const TVec3& b) {
  const TVec3 c{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  return std::atan2(std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z), a.x * b.x + a.y * b.y + a.z * b.z) * 180 / M_PI;
}

// The bones compared: from a SEQ joint to another, and from the rig's joint to another.
struct TBone {
  const char *SeqFrom, *SeqTo, *RigFrom, *RigTo;
};
const TBone kBones[] = {
    {"pelvis", "back", "Hips", "Spine"},
    {"back", "neck", "Spine", "Neck"},
    {"neck", "head", "Neck", "Head"},
    {"lfsternum", "lfshoulder", "LeftShoulder", "LeftArm"},
    {"lfshoulder", "lfelbow", "LeftArm", "LeftForeArm"},
    {"lfelbow", "lfwrist", "LeftForeArm", "LeftHand"},
    {"rtsternum", "rtshoulder", "RightShoulder", "RightArm"},
    {"rtshoulder", "rtelbow", "RightArm", "RightForeArm"},
    {"rtelbow", "rtwrist", "RightForeArm", "RightHand"},
    {"pelvis", "lfhip", "Hips", "LeftUpLeg"},
    {"lfhip", "lfknee", "LeftUpLeg", "LeftLeg"},
    {"lfknee", "lfankle", "LeftLeg", "LeftFoot"},
    {"lfankle", "lftoes", "LeftFoot", "LeftToeBase"},
    {"rthip", "rtknee", "RightUpLeg", "RightLeg"},
    {"rtknee", "rtankle", "RightLeg", "RightFoot"},
    {"rtankle", "rttoes", "RightFoot", "RightToeBase"},
};

struct TFixture {
  const char* Rig;
  double Rate;  // the keys' frames per second
  EBvhNames Names;
};
const TFixture kRigs[] = {
    {"tpose-library-m", 30, EBvhNames::Library},
    {"apose-library-cm", 30, EBvhNames::Library},
    {"tpose-generic-cm", 24, EBvhNames::Generic},
    {"apose-generic-m", 24, EBvhNames::Generic},
};
const char* const kForms[] = {".glb", ".fbx", "-zup.bvh", "-yup.bvh"};

// Imports a fixture into a text animation (every sample at its millisecond).
TBvhImportReport ImportFixture(const std::string& File, TSeqAnimation& Anim) {
  TBvhImportOptions options;
  options.Kind = 2;
  if (HasSceneExtension(File)) {
    TSceneImportOptions scene;
    scene.Import = options;
    return LoadSceneAnimation(Fixture(File), DefaultSkeleton(), scene, Anim).Import;
  }
  return LoadBvhAnimation(Fixture(File), DefaultSkeleton(), options, Anim);
}

TEST(SceneImport, EveryFixtureImportsToThePoseOfItsRig) {
  const TKeyPoses truth = ReadPoses();
  ASSERT_EQ(truth.size(), 4u);
  for (const TFixture& rig : kRigs) {
    for (const char* form : kForms) {
      const std::string file = std::string(rig.Rig) + form;
      SCOPED_TRACE(file);
      TSeqAnimation anim;
      TBvhImportReport report;
      ASSERT_NO_THROW(report = ImportFixture(file, anim));
      EXPECT_EQ(report.Names, rig.Names);
      EXPECT_EQ(report.Joints.size(), 20u);
      EXPECT_EQ(report.Up, std::string(form) == "-zup.bvh" ? EFileAxis::PlusZ : EFileAxis::PlusY);
      EXPECT_EQ(report.Facing, EFileAxis::PlusZ);
      TFigureMotion motion;
      motion.Rebuild(anim);
      const TFigure& figure = motion.Figure();
      TPose first, pose;
      motion.Evaluate(0, {}, first);
      double worst = 0;
      for (size_t key = 0; key < truth.size(); ++key) {
        motion.Evaluate(std::llround(key * 1000 / rig.Rate), {}, pose);
        for (const TBone& bone : kBones) {
          const int from = figure.IndexOf(bone.SeqFrom), to = figure.IndexOf(bone.SeqTo);
          ASSERT_GE(from, 0);
          ASSERT_GE(to, 0);
          const TVec3 seq = Minus(pose.Joints[static_cast<size_t>(to)].Position, pose.Joints[static_cast<size_t>(from)].Position);
          const TVec3 source = Minus(truth[key].at(bone.RigTo), truth[key].at(bone.RigFrom));
          const double angle = AngleDegrees(seq, source);
          worst = std::max(worst, angle);
          EXPECT_LT(angle, 1.0) << "key " << key << ": " << bone.SeqFrom << " to " << bone.SeqTo;
        }
        // The hips move by as many metres as the rig's (the unit is right).
        const TVec3 moved = Minus(pose.Joints[0].Position, first.Joints[0].Position);
        const TVec3 want = Minus(truth[key].at("Hips"), truth[0].at("Hips"));
        EXPECT_LT(Length(Minus(moved, want)), 1e-3) << "key " << key;
      }
      std::printf("%-28s largest error of a bone's direction: %.4f degrees\n", file.c_str(), worst);
    }
  }
}

// ---- Tables of names ----

TEST(SceneImport, ATableOfNamesReadsOrSaysWhichLineIsWrong) {
  const TJointNameTable table =
      ReadJointNameTable("# rig = skeleton\r\n\n  bip01 pelvis = pelvis \nrig=a=b = lfelbow\n", DefaultSkeleton());
  ASSERT_EQ(table.Pairs.size(), 2u);
  EXPECT_EQ(table.Pairs[0].Theirs, "bip01 pelvis");
  EXPECT_EQ(table.Pairs[0].Ours, "pelvis");
  EXPECT_EQ(table.Pairs[1].Theirs, "rig=a=b");
  const struct {
    const char* Text;
    const char* Message;
  } refused[] = {
      {"hips pelvis\n", "line 1: expected \"theirs = ours\""},
      {"\nhips =\n", "line 2: expected \"theirs = ours\" with both names"},
      {"= pelvis", "line 1: expected \"theirs = ours\" with both names"},
      {"hips = hip", "line 1: \"hip\" is no joint of the skeleton"},
      {"hips = pelvis\nHIPS = back", "line 2: \"HIPS\" is named twice"},
  };
  for (const auto& c : refused) {
    try {
      ReadJointNameTable(c.Text, DefaultSkeleton());
      ADD_FAILURE() << c.Text;
    } catch (const EBvhError& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
  }
}

// A rig of names no preset knows imports through a table as the generic rig does.
TEST(SceneImport, ATableOfNamesMapsAnyRig) {
  TSeqAnimation generic;
  TBvhImportOptions options;
  options.Kind = 2;
  const TBvhImportReport want = LoadBvhAnimation(Fixture("tpose-generic-cm-yup.bvh"), DefaultSkeleton(), options, generic);
  TBvhFile file = LoadBvhFile(Fixture("tpose-generic-cm-yup.bvh"));
  std::string text;
  for (TBvhJoint& joint : file.Joints) {
    const std::string ours = SeqNameOf(EBvhNames::Generic, joint.Name, DefaultSkeleton());
    joint.Name = "jnt_" + joint.Name;
    if (!ours.empty()) text += joint.Name + " = " + ours + "\n";
  }
  options.NameTable = ReadJointNameTable(text, DefaultSkeleton());
  TSeqAnimation renamed;
  const TBvhImportReport got = ImportBvh(file, DefaultSkeleton(), options, renamed);
  EXPECT_EQ(got.Names, EBvhNames::Table);
  EXPECT_FALSE(got.NamesDetected);
  EXPECT_EQ(got.Joints, want.Joints);
  EXPECT_EQ(got.Folded, (std::vector<std::string>{"jnt_Spine1", "jnt_Spine2"}));
  ASSERT_EQ(renamed.FrameCount(), generic.FrameCount());
  for (int j = 0; j < generic.JointCount(); ++j)
    for (int k = 0; k < generic.FrameCount(); ++k) {
      const TQuaternion a = generic.Timeline(j).Rotation(k), b = renamed.Timeline(j).Rotation(k);
      EXPECT_EQ(a.x, b.x);
      EXPECT_EQ(a.w, b.w);
    }
}

// ---- The up axis ----

// The y-up BVH turned so that each axis is up: the rest pose (key 0) stands up again, its bones as
// the y-up file's, and the axis is reported; --bvh-up overrides it.
TEST(SceneImport, TheUpAxisIsFoundFromTheFeetToTheHead) {
  struct TCase {
    EFileAxis Up;
    // The coordinate i of the turned file is Sign[i] times coordinate From[i] of the y-up one.
    int From[3];
    double Sign[3];
  };
  const TCase cases[] = {
      {EFileAxis::PlusY, {0, 1, 2}, {1, 1, 1}},   {EFileAxis::PlusZ, {0, 2, 1}, {1, -1, 1}},
      {EFileAxis::MinusZ, {0, 2, 1}, {1, 1, -1}}, {EFileAxis::PlusX, {1, 0, 2}, {1, -1, 1}},
      {EFileAxis::MinusX, {1, 0, 2}, {-1, 1, 1}}, {EFileAxis::MinusY, {0, 1, 2}, {-1, -1, 1}},
  };
  const TBvhFile upright = LoadBvhFile(Fixture("tpose-library-m-yup.bvh"));
  TBvhImportOptions options;
  options.Kind = 2;
  TSeqAnimation reference;
  ImportBvh(upright, DefaultSkeleton(), options, reference);
  TFigureMotion want;
  want.Rebuild(reference);
  TPose wantPose;
  want.Evaluate(0, {}, wantPose);
  for (const TCase& c : cases) {
    SCOPED_TRACE(FileAxisText(c.Up));
    auto turn = [&](const TVec3& v) {
      const double x[3] = {v.x, v.y, v.z};
      return TVec3{c.Sign[0] * x[c.From[0]], c.Sign[1] * x[c.From[1]], c.Sign[2] * x[c.From[2]]};
    };
    TBvhFile file = upright;
    for (TBvhJoint& joint : file.Joints) {
      joint.Offset = turn(joint.Offset);
      for (TVec3& end : joint.EndSites) end = turn(end);
    }
    // The root's position channels, frame 0 (the rest pose: every angle 0).
    const TVec3 root = turn({file.Values[0], file.Values[1], file.Values[2]});
    file.Values[0] = root.x;
    file.Values[1] = root.y;
    file.Values[2] = root.z;
    TSeqAnimation anim;
    const TBvhImportReport report = ImportBvh(file, DefaultSkeleton(), options, anim);
    EXPECT_EQ(report.Up, c.Up);
    EXPECT_TRUE(report.UpDetected);
    TFigureMotion motion;
    motion.Rebuild(anim);
    TPose pose;
    motion.Evaluate(0, {}, pose);
    ASSERT_EQ(pose.Joints.size(), wantPose.Joints.size());
    for (size_t j = 0; j < pose.Joints.size(); ++j)
      EXPECT_LT(Length(Minus(pose.Joints[j].Position, wantPose.Joints[j].Position)), 1e-6) << motion.Figure().Joint(static_cast<int>(j)).Name;
  }
  // Told that the z-up file is y up, the figure lies on its back.
  TBvhImportOptions told = options;
  told.Up = EFileAxis::PlusY;
  TSeqAnimation lying;
  const TBvhImportReport report = LoadBvhAnimation(Fixture("tpose-library-m-zup.bvh"), DefaultSkeleton(), told, lying);
  EXPECT_EQ(report.Up, EFileAxis::PlusY);
  EXPECT_TRUE(report.UpGiven);
  EXPECT_FALSE(report.UpDetected);
  TFigureMotion motion;
  motion.Rebuild(lying);
  TPose pose;
  motion.Evaluate(0, {}, pose);
  const TVec3 spine = Minus(pose.Joints[static_cast<size_t>(motion.Figure().IndexOf("neck"))].Position, pose.Joints[0].Position);
  EXPECT_LT(std::fabs(spine.y), 0.01);
  EXPECT_GT(spine.z, 0.4);
}

}  // namespace
}  // namespace kalivor

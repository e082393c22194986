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
        EXPECT_LT(std::sqrt(Minus(moved, want).x * Minus(moved, want).x + Minus(moved, want).y * Minus(moved, want).y +
                            Minus(moved, want).z * Minus(moved, want).z),
                  1e-3)
            << "key " << key;
      }
      std::printf("%-28s largest error of a bone's direction: %.4f degrees\n", file.c_str(), worst);
    }
  }
}

}  // namespace
}  // namespace kalivor

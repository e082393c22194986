// The mannequin's body: closed solids whose triangles face outwards, one per bone and one at each
// end, each following one placed joint, with a small number of triangles.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "geometry/JointTags.h"
#include "motion/Figure.h"
#include "motion/Mannequin.h"
#include "motion/QuatAlgebra.h"

namespace kalivor {
namespace {

TVec3 Cross(const TVec3& a, const TVec3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(const TVec3& a, const TVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

std::vector<std::string> Names(std::initializer_list<const char*> List) { return {List.begin(), List.end()}; }

std::vector<std::string> AllTags() {
  std::vector<std::string> names;
  for (const std::string_view tag : JointTagNames) names.emplace_back(tag);
  return names;
}

// Every triangle winds counter-clockwise seen from the side its vertices' normals point to, the
// normals are of unit length, and each part encloses a positive volume.
void ExpectOutwardSolids(const TMannequinMesh& Mesh, const std::string& What) {
  ASSERT_EQ(Mesh.Normals.size(), Mesh.Positions.size()) << What;
  ASSERT_EQ(Mesh.Joints.size(), Mesh.Positions.size()) << What;
  ASSERT_EQ(Mesh.Indices.size() % 3, 0u) << What;
  for (const TVec3& n : Mesh.Normals) EXPECT_NEAR(Vec3Length(n), 1, 1e-12) << What;
  double volume = 0;
  for (size_t t = 0; t < Mesh.Indices.size(); t += 3) {
    const uint32_t a = Mesh.Indices[t], b = Mesh.Indices[t + 1], c = Mesh.Indices[t + 2];
    ASSERT_LT(std::max({a, b, c}), Mesh.Positions.size()) << What;
    EXPECT_EQ(Mesh.Joints[a], Mesh.Joints[b]) << What;
    EXPECT_EQ(Mesh.Joints[a], Mesh.Joints[c]) << What;
    const TVec3 face = Cross(Vec3Subtract(Mesh.Positions[b], Mesh.Positions[a]), Vec3Subtract(Mesh.Positions[c], Mesh.Positions[a]));
    EXPECT_GT(Vec3Length(face), 1e-9) << What << ": a degenerate triangle";
    for (const uint32_t v : {a, b, c}) EXPECT_GT(Dot(face, Mesh.Normals[v]), 0) << What << " triangle " << t / 3;
    volume += Dot(Mesh.Positions[a], Cross(Mesh.Positions[b], Mesh.Positions[c])) / 6;
  }
  EXPECT_GT(volume, 0) << What;
}

TEST(Mannequin, PartsAreClosedSolidsFacingOutwards) {
  const std::vector<std::vector<std::string>> figures = {
      AllTags(), Names({"pelvis", "lfhip", "lfknee", "prop"}), Names({"pelvis"}), Names({"head"}),
      Names({"pelvis", "back", "neck", "head", "rtshoulder", "rtelbow", "rtwrist", "lfshoulder"})};
  for (const std::vector<std::string>& joints : figures) {
    const TFigure figure(DefaultSkeleton(), joints);
    const TMannequinMesh mesh = BuildMannequin(figure, DefaultSkeleton());
    ExpectOutwardSolids(mesh, joints.front() + " and " + std::to_string(joints.size() - 1) + " more");
    for (const int j : mesh.Joints) EXPECT_TRUE(figure.Joint(j).Placed);
  }
}

TEST(Mannequin, EveryPlacedJointCarriesItsPartsWithFewTriangles) {
  const TFigure figure(DefaultSkeleton(), AllTags());
  const TMannequinMesh mesh = BuildMannequin(figure, DefaultSkeleton());
  // The parts of a joint: a limb per child bone, an end piece when it has no children.
  std::vector<int> children(static_cast<size_t>(figure.Count()), 0);
  for (const TFigureJoint& joint : figure.Joints())
    if (joint.Parent >= 0) ++children[static_cast<size_t>(joint.Parent)];
  const std::set<int> carrying(mesh.Joints.begin(), mesh.Joints.end());
  for (int i = 0; i < figure.Count(); ++i) {
    const TFigureJoint& joint = figure.Joint(i);
    const bool onTheHead = joint.Parent >= 0 && figure.Joint(joint.Parent).Name == "head" && children[static_cast<size_t>(i)] == 0;
    EXPECT_EQ(carrying.count(i), onTheHead ? 0u : 1u) << joint.Name;
  }
  // The head is its sphere alone, though it has children: two poles and five rings of eight.
  const int head = figure.IndexOf("head");
  EXPECT_EQ(std::count(mesh.Joints.begin(), mesh.Joints.end(), head), 2 + 5 * 8);
  const size_t triangles = mesh.Indices.size() / 3;
  std::printf("[ figures  ] the mannequin of the %d joint tags: %zu triangles, %zu vertices\n", figure.Count(), triangles,
              mesh.Positions.size());
  EXPECT_LE(triangles, 42u * 32);
}

// The figure stands on its feet: the boxes at the ankles reach the toes' height, the head's sphere
// sits on the head joint.
TEST(Mannequin, EndPiecesGoWhereTheBonesWouldGoOn) {
  const TFigure figure(DefaultSkeleton(), Names({"pelvis", "lfhip", "lfknee", "lfankle", "neck", "head", "hair", "nose"}));
  const TMannequinMesh mesh = BuildMannequin(figure, DefaultSkeleton());
  const TVec3 toes = DefaultSkeleton().RestPosition(DefaultSkeleton().IndexOf("lftoes"));
  const TVec3 head = DefaultSkeleton().RestPosition(DefaultSkeleton().IndexOf("head"));
  const int ankle = figure.IndexOf("lfankle"), headJoint = figure.IndexOf("head");
  double lowest = 1e9, farthest = -1e9, top = -1e9;
  for (size_t v = 0; v < mesh.Positions.size(); ++v) {
    const TVec3& p = mesh.Positions[v];
    lowest = std::min(lowest, p.y);
    if (mesh.Joints[v] == ankle) farthest = std::max(farthest, p.z);
    if (mesh.Joints[v] == headJoint) top = std::max(top, p.y);
  }
  EXPECT_NEAR(farthest, toes.z, 0.03);
  EXPECT_LT(lowest, toes.y + 0.03);
  EXPECT_GT(lowest, toes.y - 0.05);
  // The head's sphere: 20 cm across (to the skeleton's obj3, 0.2 m above the head joint).
  EXPECT_NEAR(top, head.y + 0.2, 1e-9);
}

}  // namespace
}  // namespace kalivor

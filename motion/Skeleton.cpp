/*
 * Builds skeletons joint by joint and keeps, beside the joints, three tables that AddJoint fills
 * in step: each joint's rest position, its first child and a map from its case-folded name to its
 * position. AddJoint checks everything before it changes anything, so a refused joint leaves the
 * skeleton as it was. The built-in humanoid is built once from a fixed table of rows.
 */
#include "motion/Skeleton.h"

#include <cmath>

#include "geometry/NameFolding.h"
#include "motion/QuatAlgebra.h"

namespace kalivor {

// Names are folded here as AddJoint folds them before storing, so "Head" and "HEAD" find the same
// joint.
int TSkeleton::IndexOf(std::string_view Name) const {
  const auto found = Positions.find(AsciiFolded(Name));
  return found == Positions.end() ? -1 : found->second;
}

// i is not checked; it must lie in 0 to Count() - 1.
TVec3 TSkeleton::RestPosition(int i) const { return RestPositions[static_cast<size_t>(i)]; }

void TSkeleton::AddJoint(std::string_view Name, const std::vector<std::string>& ParentNames, const TVec3& Offset) {
  if (Name.empty()) throw ESkeletonError("a joint needs a name");
  if (IndexOf(Name) >= 0) throw ESkeletonError("the joint \"" + std::string(Name) + "\" is defined twice");
  if (Items.empty() && !ParentNames.empty())
    throw ESkeletonError("the first joint, \"" + std::string(Name) + "\", is the root and has no parents");
  if (!Items.empty() && ParentNames.empty())
    throw ESkeletonError("the joint \"" + std::string(Name) + "\" needs a parent; only the first joint is the root");
  if (!std::isfinite(Offset.x) || !std::isfinite(Offset.y) || !std::isfinite(Offset.z))
    throw ESkeletonError("the offset of \"" + std::string(Name) + "\" is not finite");
  TSkeletonJoint joint{std::string(Name), {}, Offset};
  // Parents resolve only against joints already added, which is what makes every parent come
  // earlier.
  for (const std::string& parent : ParentNames) {
    const int at = IndexOf(parent);
    if (at < 0)
      throw ESkeletonError("the parent \"" + parent + "\" of \"" + std::string(Name) +
                           "\" is not defined on an earlier line");
    joint.Parents.push_back(at);
  }
  // The rest position is summed once here from the table parent's, not walked at each query; two
  // finite numbers can still add up to infinity, hence the second check.
  const TVec3 rest = joint.Parents.empty() ? Offset : Vec3Add(RestPositions[static_cast<size_t>(joint.Parents[0])], Offset);
  if (!std::isfinite(rest.x) || !std::isfinite(rest.y) || !std::isfinite(rest.z))
    throw ESkeletonError("the rest position of \"" + std::string(Name) + "\" is out of range");
  // Count() is still the new joint's position, since Items grows only below; the three tables are
  // appended together so their indices stay aligned.
  Positions.emplace(AsciiFolded(Name), Count());
  // Only the first joint hung from a parent becomes its first child: in the default table pelvis
  // gets back, and head gets obj3 rather than hair or the eyes.
  if (!joint.Parents.empty() && FirstChildren[static_cast<size_t>(joint.Parents[0])] < 0)
    FirstChildren[static_cast<size_t>(joint.Parents[0])] = Count();
  Items.push_back(std::move(joint));
  RestPositions.push_back(rest);
  FirstChildren.push_back(-1);
}

// That child's offset is measured from SkeletonJoint itself, so it points along the bone leaving
// it: for the default head, obj3's (0, 0.20, 0).
std::optional<TVec3> SkeletonLeafDirection(const TSkeleton& Skeleton, int SkeletonJoint) {
  const int child = Skeleton.FirstChild(SkeletonJoint);
  if (child < 0) return std::nullopt;
  return Skeleton.Joint(child).Offset;
}

namespace {

struct TDefaultRow {
  const char* Name;
  std::vector<std::string> Parents;
  TVec3 Offset;
};

TSkeleton BuildDefaultSkeleton() {
  // Every parent precedes its children, as AddJoint needs. Rest positions add up along first
  // parents: head stands at (0, 1, 0) + (0, 0.10, 0) + (0, 0.42, 0) + (0, 0.05, 0.01) + (0, 0.08,
  // 0.01) = (0, 1.65, 0.02).
  const TDefaultRow rows[] = {
      {"pelvis", {}, {0, 1.00, 0}},
      {"back", {"pelvis"}, {0, 0.10, 0}},
      {"neck", {"back", "pelvis"}, {0, 0.42, 0}},
      {"neck2", {"neck", "back", "pelvis"}, {0, 0.05, 0.01}},
      {"head", {"neck2", "neck", "back", "pelvis"}, {0, 0.08, 0.01}},
      {"rtsternum", {"back", "pelvis"}, {-0.03, 0.36, 0.03}},
      {"rtshoulder", {"rtsternum", "back", "pelvis"}, {-0.16, 0.02, -0.03}},
      {"rtelbow", {"rtshoulder"}, {0, -0.30, 0}},
      {"rtwrist", {"rtelbow"}, {0, -0.26, 0}},
      {"rtfingers", {"rtwrist"}, {0, -0.09, 0}},
      {"lfsternum", {"back", "pelvis"}, {0.03, 0.36, 0.03}},
      {"lfshoulder", {"lfsternum", "back", "pelvis"}, {0.16, 0.02, -0.03}},
      {"lfelbow", {"lfshoulder"}, {0, -0.30, 0}},
      {"lfwrist", {"lfelbow"}, {0, -0.26, 0}},
      {"lffingers", {"lfwrist"}, {0, -0.09, 0}},
      {"rthip", {"pelvis"}, {-0.09, -0.05, 0}},
      {"rtknee", {"rthip"}, {0, -0.44, 0}},
      {"rtankle", {"rtknee"}, {0, -0.44, -0.02}},
      {"rttoes", {"rtankle"}, {0, -0.05, 0.13}},
      {"lfhip", {"pelvis"}, {0.09, -0.05, 0}},
      {"lfknee", {"lfhip"}, {0, -0.44, 0}},
      {"lfankle", {"lfknee"}, {0, -0.44, -0.02}},
      {"lftoes", {"lfankle"}, {0, -0.05, 0.13}},
      {"tail", {"pelvis"}, {0, 0.02, -0.10}},
      {"tail2", {"tail"}, {0, 0, -0.15}},
      {"tail3", {"tail2"}, {0, 0, -0.15}},
      {"tail4", {"tail3"}, {0, 0, -0.15}},
      {"obj", {"rtfingers", "rtwrist"}, {0, -0.05, 0}},
      {"obj2", {"lffingers", "lfwrist"}, {0, -0.05, 0}},
      {"obj3", {"head"}, {0, 0.20, 0}},
      {"hair", {"head"}, {0, 0.14, -0.06}},
      {"hair2", {"hair"}, {0, -0.08, -0.03}},
      {"hair3", {"hair2"}, {0, -0.08, 0}},
      {"hair4", {"hair3"}, {0, -0.08, 0}},
      {"rtbreast", {"back"}, {-0.09, 0.26, 0.09}},
      {"lfbreast", {"back"}, {0.09, 0.26, 0.09}},
      {"rteye", {"head"}, {-0.03, 0.09, 0.08}},
      {"lfeye", {"head"}, {0.03, 0.09, 0.08}},
      {"lips", {"head"}, {0, 0.01, 0.09}},
      {"nose", {"head"}, {0, 0.05, 0.10}},
      {"rtear", {"head"}, {-0.075, 0.07, 0}},
      {"lfear", {"head"}, {0.075, 0.07, 0}},
  };
  TSkeleton skeleton;
  for (const TDefaultRow& row : rows) skeleton.AddJoint(row.Name, row.Parents, row.Offset);
  return skeleton;
}

}  // namespace

const TSkeleton& DefaultSkeleton() {
  // Built on the first call only, once even when threads call together; every later call returns
  // the same object.
  static const TSkeleton skeleton = BuildDefaultSkeleton();
  return skeleton;
}

}  // namespace kalivor

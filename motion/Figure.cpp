#include "motion/Figure.h"

#include "geometry/NameFolding.h"
#include "motion/QuatAlgebra.h"

namespace kalivor {

namespace {

// A joint that ends the skeleton ends in this part of its own bone, continued: long enough to see
// which way it points, short enough not to be taken for a joint that the file lacks.
constexpr double kShortEndBone = 1.0 / 3;

bool IsZeroLength(const TVec3& v) { return v.x == 0 && v.y == 0 && v.z == 0; }

EFigureSide SideOf(const TVec3& Rest) {
  if (Rest.x < 0) return EFigureSide::Right;
  if (Rest.x > 0) return EFigureSide::Left;
  return EFigureSide::Centre;
}

// The offset from Ancestor down to Joint in the rest pose. Along the table parents it is their
// offsets summed in order (exact for the common case of one skipped joint: a + b, not a
// difference of two sums); a candidate that is not a table ancestor gets the difference of the
// two rest positions.
TVec3 OffsetFrom(const TSkeleton& Skeleton, int Ancestor, int Joint) {
  TVec3 offset{0, 0, 0};
  for (int at = Joint; at != Ancestor;) {
    const TSkeletonJoint& joint = Skeleton.Joint(at);
    if (joint.Parents.empty()) return Vec3Subtract(Skeleton.RestPosition(Joint), Skeleton.RestPosition(Ancestor));
    offset = Vec3Add(offset, joint.Offset);
    at = joint.Parents[0];
  }
  return offset;
}

}  // namespace

TFigure::TFigure(const TSkeleton& Skeleton, const std::vector<std::string>& AnimationJoints) {
  const int skeletonCount = Skeleton.Count();
  // Which animation joint each skeleton joint is, and which animation joints the skeleton knows.
  std::vector<int> animationOf(static_cast<size_t>(skeletonCount), -1);
  std::vector<bool> known(AnimationJoints.size(), false);
  for (size_t a = 0; a < AnimationJoints.size(); ++a) {
    const int s = Skeleton.IndexOf(AnimationJoints[a]);
    if (s >= 0 && animationOf[static_cast<size_t>(s)] < 0) {
      animationOf[static_cast<size_t>(s)] = static_cast<int>(a);
      known[a] = true;
    }
  }

  ByAnimationJoint.assign(AnimationJoints.size(), -1);
  std::vector<int> figureOf(static_cast<size_t>(skeletonCount), -1);
  for (int s = 0; s < skeletonCount; ++s) {
    const int a = animationOf[static_cast<size_t>(s)];
    const bool root = s == 0;
    if (a < 0 && !root) continue;
    TFigureJoint joint;
    joint.Name = a >= 0 ? AnimationJoints[static_cast<size_t>(a)] : Skeleton.Joint(s).Name;
    joint.AnimationJoint = a;
    joint.SkeletonJoint = s;
    joint.RestPosition = Skeleton.RestPosition(s);
    joint.Side = SideOf(joint.RestPosition);
    if (root) {
      joint.Offset = Skeleton.Joint(s).Offset;
    } else {
      // Candidates in order; when none is drawn, the first candidate's candidates, upwards. The
      // root is always drawn, and parents come before children, so this ends.
      int parent = -1;
      int at = s;
      while (parent < 0) {
        for (const int candidate : Skeleton.Joint(at).Parents) {
          if (figureOf[static_cast<size_t>(candidate)] >= 0) {
            parent = candidate;
            break;
          }
        }
        at = Skeleton.Joint(at).Parents[0];
      }
      joint.Parent = figureOf[static_cast<size_t>(parent)];
      joint.Offset = OffsetFrom(Skeleton, parent, s);
    }
    figureOf[static_cast<size_t>(s)] = Count();
    if (a >= 0) ByAnimationJoint[static_cast<size_t>(a)] = Count();
    Items.push_back(std::move(joint));
  }

  const TVec3 rootRest = Items.front().RestPosition;
  for (size_t a = 0; a < AnimationJoints.size(); ++a) {
    if (known[a]) continue;
    TFigureJoint joint;
    joint.Name = AnimationJoints[a];
    joint.Parent = 0;
    joint.AnimationJoint = static_cast<int>(a);
    joint.Placed = false;
    joint.RestPosition = rootRest;
    ByAnimationJoint[a] = Count();
    Items.push_back(std::move(joint));
  }
  SetEndBones(Skeleton);
}

void TFigure::SetEndBones(const TSkeleton& Skeleton) {
  std::vector<bool> hasChild(Items.size(), false);
  for (const TFigureJoint& joint : Items)
    if (joint.Parent >= 0) hasChild[static_cast<size_t>(joint.Parent)] = true;
  for (size_t i = 0; i < Items.size(); ++i) {
    TFigureJoint& joint = Items[i];
    if (hasChild[i] || joint.SkeletonJoint < 0) continue;
    const int child = Skeleton.FirstChild(joint.SkeletonJoint);
    TVec3 end = child >= 0 ? Skeleton.Joint(child).Offset : TVec3{0, 0, 0};
    // The root's offset is its place above the ground, not a bone to continue.
    if (IsZeroLength(end) && joint.SkeletonJoint > 0)
      end = Vec3Scale(Skeleton.Joint(joint.SkeletonJoint).Offset, kShortEndBone);
    if (IsZeroLength(end)) continue;
    joint.HasEnd = true;
    joint.EndOffset = end;
  }
}

int TFigure::IndexOf(std::string_view Name) const {
  for (size_t i = 0; i < Items.size(); ++i)
    if (SameAsciiFolded(Items[i].Name, Name)) return static_cast<int>(i);
  return -1;
}

int TFigure::IndexOfAnimationJoint(int AnimationJoint) const {
  if (AnimationJoint < 0 || AnimationJoint >= static_cast<int>(ByAnimationJoint.size())) return -1;
  return ByAnimationJoint[static_cast<size_t>(AnimationJoint)];
}

int TFigure::UnplacedCount() const {
  int count = 0;
  for (const TFigureJoint& joint : Items) count += joint.Placed ? 0 : 1;
  return count;
}

}  // namespace kalivor

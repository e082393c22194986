#pragma once

// What a view needs to pose an animation: a skeleton, the animation's key index and the figure
// that binds the two. Built once per animation (and again after each edit or a new skeleton).

#include "model/EditScope.h"
#include "motion/Figure.h"
#include "motion/KeyIndex.h"
#include "motion/PoseEvaluator.h"
#include "motion/Skeleton.h"

namespace kalivor {

class TSeqAnimation;

class TFigureMotion {
 public:
  // The built-in skeleton and no animation: a figure of the root alone.
  TFigureMotion();

  // Reads Anim's keys and binds its joints to the skeleton.
  void Rebuild(const TSeqAnimation& Anim);
  // After an edit of Anim whose scope is Scope: the key index brought up to date in the parts the
  // edit changed (KeyIndexUpdate.h), the figure bound again only when the joints may have changed.
  void Update(const TSeqAnimation& Anim, const TEditScope& Scope);
  // Replaces the skeleton and binds the same animation's joints to it.
  void SetSkeleton(TSkeleton Skeleton);

  const TSkeleton& Skeleton() const { return Bones; }
  const TFigure& Figure() const { return Drawn; }
  const TKeyIndex& Keys() const { return Index; }

  void Evaluate(double T, const TPoseConventions& Conventions, TPose& Pose) const {
    EvaluatePose(Drawn, Index, T, Conventions, Pose);
  }
  // The first and last frame numbers (0 and 0 without frames).
  int32_t FirstFrame() const { return Index.FrameNumbers().empty() ? 0 : Index.FrameNumbers().front(); }
  int32_t LastFrame() const { return Index.FrameNumbers().empty() ? 0 : Index.FrameNumbers().back(); }

 private:
  TSkeleton Bones;
  TKeyIndex Index;
  TFigure Drawn;
};

}  // namespace kalivor

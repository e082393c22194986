/*
 * Keeps the key index and the figure in step: the figure is built from the skeleton and the
 * index's joint names only after the index is current, always by Rebuild and SetSkeleton, and by
 * Update only when the joints may change.
 */
#include "motion/FigureMotion.h"

#include <utility>

#include "motion/KeyIndexBuilder.h"
#include "model/SeqAnimation.h"
#include "motion/KeyIndexUpdate.h"

namespace kalivor {

// Drawn reads Bones, which is declared before it and so initialized first.
TFigureMotion::TFigureMotion() : Bones(DefaultSkeleton()), Drawn(Bones, {}) {}

void TFigureMotion::Rebuild(const TSeqAnimation& Anim) {
  Index = BuildKeyIndex(Anim);
  Drawn = TFigure(Bones, Index.JointNames());
}

void TFigureMotion::Update(const TSeqAnimation& Anim, const TEditScope& Scope) {
  // Taken before the update, while the index still has the old joint count.
  const bool rebind = Scope.Whole || Index.JointCount() != Anim.JointCount();
  UpdateKeyIndex(Index, Anim, Scope);
  if (rebind) Drawn = TFigure(Bones, Index.JointNames());
}

void TFigureMotion::SetSkeleton(TSkeleton Skeleton) {
  Bones = std::move(Skeleton);
  Drawn = TFigure(Bones, Index.JointNames());
}

}  // namespace kalivor

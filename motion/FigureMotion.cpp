#include "motion/FigureMotion.h"

#include <utility>

#include "motion/KeyIndexBuilder.h"

namespace kalivor {

TFigureMotion::TFigureMotion() : Bones(DefaultSkeleton()), Drawn(Bones, {}) {}

void TFigureMotion::Rebuild(const TSeqAnimation& Anim) {
  Index = BuildKeyIndex(Anim);
  Drawn = TFigure(Bones, Index.JointNames());
}

void TFigureMotion::SetSkeleton(TSkeleton Skeleton) {
  Bones = std::move(Skeleton);
  Drawn = TFigure(Bones, Index.JointNames());
}

}  // namespace kalivor

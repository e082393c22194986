/*
 * Builds each curve source on first request and keeps it until the next Reset. Joint and
 * FigureLocation dereference Index, so they need a non-null key index.
 */
#include "draw/CurveCache.h"

namespace kalivor {

void TCurveCache::Reset(const TKeyIndex* Keys) {
  Index = Keys;
  Joints.clear();
  // One empty slot per joint. Joint indexes this vector directly, so AnimationJoint must be below
  // JointCount.
  Joints.resize(Keys ? static_cast<size_t>(Keys->JointCount()) : 0);
  Location.reset();
}

const TRotationCurves& TCurveCache::Joint(int AnimationJoint) {
  std::unique_ptr<TRotationCurves>& curves = Joints[static_cast<size_t>(AnimationJoint)];
  if (!curves) curves = std::make_unique<TRotationCurves>(Index->JointRotation(AnimationJoint));
  return *curves;
}

const TFigureLocationCurves& TCurveCache::FigureLocation() {
  if (!Location) Location = std::make_unique<TFigureLocationCurves>(*Index);
  return *Location;
}

}  // namespace kalivor

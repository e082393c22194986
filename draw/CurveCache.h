#pragma once

// The curve sources of one key index, made when a view first shows them and kept until the key
// index is replaced: a joint's signs and Euler angles are worked out once, not on every paint. It
// also holds the painter's working buffers, so that painting again allocates nothing.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "draw/CurveDecimation.h"
#include "draw/CurveSources.h"
#include "motion/KeyIndex.h"

namespace kalivor {

class TCurveCache {
 public:
  // Keys is not owned (nullptr: nothing to show).
  explicit TCurveCache(const TKeyIndex* Keys = nullptr) { Reset(Keys); }

  // Forgets every source; call whenever the key index was rebuilt or replaced.
  void Reset(const TKeyIndex* Keys);
  const TKeyIndex* Keys() const { return Index; }

  // The rotation curves of the AnimationJoint-th joint of the key index.
  const TRotationCurves& Joint(int AnimationJoint);
  const TFigureLocationCurves& FigureLocation();

  // Working room of the painter.
  std::span<TDecimatedCurve> Decimated() { return Curves; }
  std::vector<uint8_t>& ColumnFlags() { return Flags; }
  // Per pixel column of a lane, the highest and the lowest y that its curve and markers cover.
  std::vector<float>& CoveredTop() { return Top; }
  std::vector<float>& CoveredBottom() { return Bottom; }

 private:
  const TKeyIndex* Index = nullptr;
  std::vector<std::unique_ptr<TRotationCurves>> Joints;
  std::unique_ptr<TFigureLocationCurves> Location;
  std::array<TDecimatedCurve, 4> Curves;
  std::vector<uint8_t> Flags;
  std::vector<float> Top, Bottom;
};

}  // namespace kalivor

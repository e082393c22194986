/*
 * Gives each BVH channel its name in the file, sums offsets into a joint's rest position, bounds
 * the Frame Time, and turns the Frame Time into a frame rate that snaps to a whole number when the
 * written digits allow.
 */
#include "motion/BvhFile.h"

#include <cmath>

#include "motion/QuatAlgebra.h"

namespace kalivor {

const char* BvhChannelName(EBvhChannel Channel) {
  switch (Channel) {
    case EBvhChannel::XPosition: return "Xposition";
    case EBvhChannel::YPosition: return "Yposition";
    case EBvhChannel::ZPosition: return "Zposition";
    case EBvhChannel::XRotation: return "Xrotation";
    case EBvhChannel::YRotation: return "Yrotation";
    // ZRotation, and any value outside these cases, falls through to "Zrotation".
    case EBvhChannel::ZRotation: break;
  }
  return "Zrotation";
}

TVec3 TBvhFile::RestPosition(int i) const {
  TVec3 position{0, 0, 0};
  for (int at = i; at >= 0; at = Joints[static_cast<size_t>(at)].Parent)
    position = Vec3Add(position, Joints[static_cast<size_t>(at)].Offset);
  return position;
}

bool IsSaneBvhFrameTime(double FrameTime) { return FrameTime >= kMinBvhFrameTime && FrameTime <= kMaxBvhFrameTime; }

double TBvhFile::FrameRate() const { return BvhFrameRate(FrameTime, FrameTimeDecimals); }

double BvhFrameRate(double FrameTime, int Decimals) {
  const double rate = 1 / FrameTime;
  const double whole = std::round(rate);
  // A rate below half a frame per second rounds to 0, and 1 / 0 would be infinite, so the raw rate
  // is kept.
  if (whole < 1) return rate;
  // The Frame Time that the whole rate gives, as far as the file's digits tell.
  const double tolerance = Decimals >= 0 ? 0.5 * std::pow(10.0, -Decimals) * (1 + 1e-9) : 1e-9 * FrameTime;
  return std::fabs(1 / whole - FrameTime) <= tolerance ? whole : rate;
}

}  // namespace kalivor

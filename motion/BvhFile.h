#pragma once

// A BVH motion-capture file in memory: the joints of its HIERARCHY and the numbers of its MOTION.
//
// Every joint has an OFFSET from its parent (for the root: from the origin) and a list of channels;
// a frame holds one number per channel, joint after joint in the order of the HIERARCHY. Position
// channels give the joint's translation from its parent (an axis without a channel keeps the
// OFFSET's value); rotation channels are angles in degrees, intrinsic in the order listed, so
// "Zrotation Xrotation Yrotation" is Rz Rx Ry (EulerAngles.h). Lengths are in the file's unit.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "geometry/Quaternion.h"
#include "model/SeqAnimation.h"

namespace kalivor {

// A BVH file that cannot be read, or a BVH motion that cannot be imported; what() is the user's text
// and names the line for a fault of the file ("line 12: ..."). An ESeqError, so that every caller
// that reports a failed load reports this one too.
class EBvhError : public ESeqError {
 public:
  explicit EBvhError(const std::string& Message) : ESeqError(Message) {}
};

enum class EBvhChannel : uint8_t { XPosition, YPosition, ZPosition, XRotation, YRotation, ZRotation };

// "Xposition", ..., "Zrotation".
const char* BvhChannelName(EBvhChannel Channel);

struct TBvhJoint {
  std::string Name;
  // Position of the parent among the joints (always earlier); -1 for the root.
  int Parent = -1;
  TVec3 Offset;
  std::vector<EBvhChannel> Channels;
  // Position of the joint's first channel in a frame.
  int FirstChannel = 0;
  // The OFFSETs of its End Sites, from the joint.
  std::vector<TVec3> EndSites;
};

struct TBvhFile {
  // Parents before children: the root first, then the joints as the HIERARCHY lists them.
  std::vector<TBvhJoint> Joints;
  int ChannelCount = 0;
  int FrameCount = 0;
  // Seconds per frame, as written, and the number of decimals it was written with (-1 for a number
  // in exponent notation).
  double FrameTime = 0;
  int FrameTimeDecimals = -1;
  // FrameCount x ChannelCount numbers, frame after frame.
  std::vector<double> Values;

  std::span<const double> Frame(int k) const {
    return {Values.data() + static_cast<size_t>(k) * static_cast<size_t>(ChannelCount), static_cast<size_t>(ChannelCount)};
  }
  // Where joint i stands in the rest pose (every rotation the identity): the offsets summed.
  TVec3 RestPosition(int i) const;
  // Frames per second: 1 / FrameTime, or the whole number n when 1 / n, written with the file's
  // decimals, gives the file's Frame Time (0.033333 reads as 30; 0.0333333333333333 too).
  double FrameRate() const;
};

// Frames per second of a Frame Time written with Decimals decimals (-1: exponent notation, where
// only a whole rate within a relative 1e-9 counts as whole).
double BvhFrameRate(double FrameTime, int Decimals);

// The Frame Times that a file may have, in seconds: at most a million frames per second, at least
// one frame in a million seconds. Within them the rate is a finite number that counts frames.
inline constexpr double kMinBvhFrameTime = 1e-6;
inline constexpr double kMaxBvhFrameTime = 1e6;
// Whether FrameTime lies within those bounds (false for NaN).
bool IsSaneBvhFrameTime(double FrameTime);

}  // namespace kalivor

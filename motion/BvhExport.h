#pragma once

// Export of an animation to BVH, posed as the preview poses it.
//
// HIERARCHY: the joints the preview draws, in their order (the root first, then the skeleton's
// order, then the unplaced joints), each nested in the parent it hangs from in the preview. The
// root has OFFSET 0 0 0 and the channels Xposition Yposition Zposition Zrotation Xrotation
// Yrotation; every other joint has its rest offset from its parent and Zrotation Xrotation
// Yrotation. A joint without children ends in an End Site at the end of its end bone, the one the
// preview draws (TFigureJoint::EndOffset; 0 0 0 for an unplaced joint). Lengths in centimetres.
//
// MOTION: frames at Options.FramesPerSecond from the animation's first frame until a frame reaches
// its last one. Each frame holds the pose at its time (TFigureMotion::Evaluate, with the
// conventions): the root's position (its absolute position in the figure's world) and its global
// rotation (the figure's rotation included), the other joints' rotations relative to their parents;
// angles in degrees, kept continuous from frame to frame (QuatToEulerZXY). Numbers are written
// with "." whatever the locale, lengths and angles with 6 decimals, the Frame Time with every digit
// that a reader needs to get 1 / rate back exactly.

#include <string>

#include "model/SeqAnimation.h"
#include "motion/FigureMotion.h"

namespace kalivor {

struct TBvhExportOptions {
  double FramesPerSecond = 30;
  // MirrorZ and Turn apply; NoFigureRotation too when set.
  TPoseConventions Conventions;
};

// The highest rate that an export takes.
inline constexpr double kMaxBvhExportRate = 1000;

// Writes the BVH of the animation that Motion holds to Sink. Raises ESeqError when the animation
// has no frames, when the rate is not a number from above 0 to kMaxBvhExportRate, when the export
// would hold more numbers than a BVH file that this program reads may hold (kMaxBvhValues), when
// a joint's name cannot stand in a BVH file (empty, blanks around it, a line break, a "{" at its
// end), or when a length is too large to be written as a number in centimetres (an offset, an End
// Site, the root's position in a frame; the message names it). The sink may have received part of
// the file then; SaveBvh leaves no file.
void WriteBvh(const TFigureMotion& Motion, const TBvhExportOptions& Options, TByteSink& Sink);
std::string BvhText(const TFigureMotion& Motion, const TBvhExportOptions& Options);

// Writes the BVH to FileName atomically (TAtomicFile): the old file survives a failure.
void SaveBvh(const TFigureMotion& Motion, const TBvhExportOptions& Options, const std::string& FileName);

}  // namespace kalivor

#pragma once

// Import of a BVH motion into an ordinary animation.
//
// Names: the table of Options.NameTable, else the preset of Options.Names (BvhNames.h), detected
// when not given. A BVH joint without a
// SEQ name, or whose SEQ joint an earlier BVH joint already stands for, is folded into its parent:
// its rotation and offset stay in the chain, so its children keep their place in the world (they
// are posed from the BVH's global rotations); and where joints were folded between a SEQ joint and
// the child its bone leads to (its first child in the middle, else its only child), the joint's
// rotation swings (the shortest turn) so that the bone points where the BVH's child stands: a back
// whose folded chest bends still reaches the neck. The pelvis is the joint named as the skeleton's
// root, or else the BVH's root.
//
// Rest correction: BVH angles turn a joint from the BVH's rest pose, SEQ rotations from the
// skeleton's. Each SEQ joint j gets a fixed correction C(j) = C(parent) x T(j) (the root's parent
// correction is none), which carries the skeleton's rest bones of j onto the BVH's rest bones of j.
// Its bones go to its children, or for a joint without children from its skeleton child to the mean
// of its BVH children and End Sites; they are compared by direction only, as the parent's corrected
// frame sees the BVH's. T(j) is the shortest turn that aligns one bone exactly (the first to a joint
// in the figure's middle, else the sum of the bones' directions), then the turn about it that best
// carries the other bones onto theirs (least squares). So a joint whose bones already agree gets no
// T, a symmetric pair of bones asks for no turn about the aligned one, and a joint's turn about its
// own bone never reaches its children. A joint without a bone on either side has no T; a T of less
// than 1e-9 rad counts as none, so a BVH that Kalivor wrote imports with no correction at all. Then
// at every frame the SEQ global rotation of j is the BVH global rotation times C(j), and its local
// rotation is its parent's global inverse times that.
//
// Up axis: the coordinate axis of the file nearest to the direction from the feet (the mean of the
// ankles; else the toes, the knees, the hips) to the head (else neck2, the neck, the back) in the
// rest pose, or Options.Up; +y when the figure has neither end. The file is turned by the shortest
// turn that brings that axis to +y (about x for z, about z for x; half a turn about z for -y)
// before anything else: the rest pose, the rotations (q becomes A q A^-1, exactly: A swaps and
// negates coordinates) and the positions. So a file written z up (as Blender writes BVH, the figure
// facing -y) stands up and faces +z; a y-up file is not changed. The facing reported is where the
// figure's front points after the turn: the left side (the mean of the left joints less their
// right joints) crossed with up, the nearest axis across up; the rest correction below carries
// the figure's own facing whichever it is.
//
// Units: a file whose offsets between the imported joints, and whose End Sites of the joints
// without imported children, are the skeleton's in centimetres (within 1e-5 cm), as the export
// writes them, is in centimetres (Report.SkeletonOffsets). Otherwise the hip height H decides: the
// larger of the pelvis's rest height above the lowest imported joint (the length of the legs, 0 for
// a figure without legs) and the pelvis's height above the ground in the first frame (a lying or
// crouching figure has the first small, a figure whose motion starts at the origin the second). The
// unit is the one that makes H nearest to 1 m on a logarithmic scale: H below 6.27 is in metres,
// below 62.7 in inches, otherwise in centimetres (also when H is 0). Options.Scale (metres per unit)
// overrides (Options.ScaleFromFile says that it is the file's own unit, as glTF and FBX give it).
//
// Position: the figure's location is the pelvis's BVH position in metres, raised by the difference
// of the two hip heights (the skeleton's, measured the same way, less the BVH's), so that the feet
// stand on the ground where the BVH's stand, less the skeleton root's rest offset.
//
// Frames: a binary animation gets frames 1, 2, ... at 30 per second, resampled (slerp for the
// rotations, linear for the location) when the BVH has another rate; a text animation gets every
// BVH frame at its time in milliseconds (rounded) when the BVH has at most 1000 frames per second,
// and is resampled likewise at 1000 per second (frames 0, 1, 2, ... ms) above that, where two frames
// could fall on one millisecond. Every frame holds a rotation key of every joint and the four end
// groups (location x, y, z and an identity rotation of the figure).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/SeqAnimation.h"
#include "motion/BvhFile.h"
#include "motion/BvhNames.h"
#include "motion/Skeleton.h"

namespace kalivor {

// A coordinate axis of a file, with its direction.
enum class EFileAxis { PlusX, MinusX, PlusY, MinusY, PlusZ, MinusZ };
// "+x", "-x", "+y", "-y", "+z", "-z".
const char* FileAxisText(EFileAxis Axis);

struct TBvhImportOptions {
  std::optional<EBvhNames> Names;  // nothing: DetectBvhNames; never Table (give NameTable)
  std::optional<TJointNameTable> NameTable;  // overrides Names
  std::optional<EFileAxis> Up;     // nothing: from the rest pose
  std::optional<double> Scale;     // metres per file unit; nothing: from the hip height
  bool ScaleFromFile = false;      // Scale is the file's own unit
  uint8_t Kind = 1;                // 1 binary SEQ, 2 text SEQ
  std::string ModelName;
};

enum class EBvhUnit { Centimetres, Metres, Inches, Given, File };
// "centimetres", "metres", "inches", "--bvh-scale", "the file's unit".
const char* BvhUnitText(EBvhUnit Unit);

struct TBvhImportReport {
  EBvhNames Names = EBvhNames::Seq;
  bool NamesDetected = false;
  EBvhUnit Unit = EBvhUnit::Centimetres;
  // The file's axis taken as up, whether it was found in the rest pose (not given), and where the
  // figure faces once up is +y (nothing when the figure has no left and right joints to tell).
  EFileAxis Up = EFileAxis::PlusY;
  bool UpDetected = false;
  bool UpGiven = false;
  std::optional<EFileAxis> Facing;
  double Scale = 0.01;
  // Whether the unit is centimetres because the offsets are the skeleton's in centimetres.
  bool SkeletonOffsets = false;
  double HipHeight = 0;  // in the file's unit
  double FrameRate = 0;
  int FramesRead = 0;
  int FramesWritten = 0;
  bool Resampled = false;
  double ResampledRate = 0;  // frames per second resampled to: 30 (binary) or 1000 (text); 0 when not
  // The SEQ joints made, in the animation's order, and the BVH joints folded, in the file's order.
  std::vector<std::string> Joints;
  std::vector<std::string> Folded;
  // The file's joint that stands for the pelvis (whose position is the figure's).
  std::string PelvisJoint;
  // How many SEQ joints got a rest correction other than none.
  int CorrectedJoints = 0;
};

// Fills Anim (cleared first) with the motion of File. Raises EBvhError when the file holds no
// frames, when its Frame Time is not from kMinBvhFrameTime to kMaxBvhFrameTime, when a Scale is
// given that is not a finite number above 0, when the offsets along a bone add up beyond the range
// of numbers, when the frames times the joints and one more (a frame's end groups) would exceed
// Anim.SampleLimit, when the times in milliseconds exceed the frame numbers' range, or when a
// position in metres (after the scale) goes beyond single precision; Anim is then empty.
TBvhImportReport ImportBvh(const TBvhFile& File, const TSkeleton& Skeleton, const TBvhImportOptions& Options,
                           TSeqAnimation& Anim);

// LoadBvhFile, then ImportBvh with the file's name (without its folder) as the model name.
TBvhImportReport LoadBvhAnimation(const std::string& FileName, const TSkeleton& Skeleton,
                                  const TBvhImportOptions& Options, TSeqAnimation& Anim);

}  // namespace kalivor

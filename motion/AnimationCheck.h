#pragma once

// The quality report of an animation: what is wrong with it, or what a player or a save will do
// with it, as findings with a stable code. The codes, their severities and their thresholds:
//
// - non-finite-value (error): a sample's rotation, location or scale, or the figure's location or
//   rotation (end groups 1 to 4), holds a NaN or an infinity. One finding per joint (and one for
//   the figure), at the first frame, with the count.
// - non-unit-quaternion (warning): a rotation key (of a joint, or of the figure) whose modulus
//   differs from 1 by more than kUnitTolerance. One finding per joint, at the first such key.
// - hemisphere-flip (info): two consecutive rotation keys of a joint (or of the figure) whose dot
//   product is negative: the same path for players that interpolate spherically, a jump for players
//   that blend the components. One finding per joint, at the first flip, with the count.
// - rotation-spike (warning): a rotation key B between keys A and C of a joint where the rotation
//   turns at least kSpikeMinimumDegrees from A to B and from B to C, each faster than
//   kSpikeDegreesPerSecond (frame numbers are 1 / FramesPerSecond seconds apart), and turns back:
//   A and C are closer than kSpikeReturnRatio times the smaller of the two turns. One finding per
//   spike, at B.
// - untagged-joint: a joint that a text save with tags leaves out: a warning for the tags 31 to 42
//   (the default save, tags 1 to 30, drops them; tags 1 to 42 keep them), and info for a name that
//   is no joint tag at all (a save with tags 1 to 30 or 1 to 42 drops it).
// - case-duplicate (warning): a joint that the file spelt in two letter cases, which the reader
//   merged (TSeqAnimation::MergedSpellings).
// - text-unsafe-name: a joint name that a text SEQ file cannot carry (TextNameProblem): an error,
//   except in a binary file (FileKind 1), which holds the name; there it is a warning that a text
//   save would stop at it.
// - missing-pelvis (warning): no joint is named pelvis (the figure's location has no joint to go to
//   in a text file).
// - first-frame-not-set (info): the initial position is unset (TSeqAnimation::InitialPositionUnset,
//   the condition of the viewer's red warning).
// - incomplete-end-groups (warning): fewer than four end groups (a binary save asks about them).
// - frame-gap (info): a gap between consecutive frames longer than kGapFactor times the median gap
//   (with three frames or more). One finding per gap, at the frame after it.
// - loop-mismatch (info): the first and last poses differ by more than kLoopDegrees in a joint's
//   rotation or the figure's rotation (as the pose evaluation gives them). One finding, at the
//   last frame and the joint that differs most.
// - foot-slide (warning): a foot that stands on the ground slides along it: one of its points
//   touches the ground from frame to frame (GroundContact.h: within kContactHeight of it, slower
//   than kContactSpeed) and moves more than kFootSlideMetres along the ground from where it touched
//   down. One finding per run of consecutive frames in which the joint touches the ground, at its
//   first frame, with its last (TCheckFinding::LastFrame).
// - below-ground (warning): a joint, or the end of its end bone, more than kBelowGroundMetres under
//   the ground (y = 0, the figure's location included). One finding per run of consecutive frames,
//   at its first frame, with its last.
// - frame-offset (info): the viewer corrects the frame numbers when it opens the file
//   (NeedsFrameOffsetCorrection).
//
// foot-slide and below-ground pose the figure on a skeleton (TCheckOptions::Skeleton) at each frame
// of the animation, as the preview poses it without its View choices: the work grows with the
// frames times the joints, and what it holds with the joints.
//
// At most kMaxListedFindings findings of one code for one joint (or for none) are listed, the
// first ones; the last listed counts the others (TCheckFinding::Unlisted), so that a long file full
// of spikes, gaps or slides gives a report of bounded size.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kalivor {

class TSeqAnimation;
class TSkeleton;

inline constexpr double kUnitTolerance = 1e-3;
inline constexpr double kSpikeDegreesPerSecond = 720;
inline constexpr double kSpikeMinimumDegrees = 30;
inline constexpr double kSpikeReturnRatio = 0.5;
inline constexpr double kGapFactor = 4;
inline constexpr double kLoopDegrees = 5;
inline constexpr double kFootSlideMetres = 0.02;
inline constexpr double kBelowGroundMetres = 0.02;
inline constexpr size_t kMaxListedFindings = 20;

enum class ECheckSeverity { Info, Warning, Error };

// "info", "warning", "error".
const char* SeverityName(ECheckSeverity Severity);

struct TCheckFinding {
  std::string Code;
  ECheckSeverity Severity = ECheckSeverity::Info;
  // A sentence for the user (joint names in it as the animation spells them).
  std::string Message;
  // The frame number (the viewer's), when the finding has a frame.
  std::optional<int32_t> Frame;
  // The joint's position and name as the animation spells it, when the finding has a joint.
  int Joint = -1;
  std::optional<std::string> JointName;
  // On the last listed finding of a code and joint: how many more of that code and joint the check
  // found and does not list.
  size_t Unlisted = 0;
  // The last frame of the run of frames that a finding covers (foot-slide, below-ground), which
  // starts at Frame.
  std::optional<int32_t> LastFrame = std::nullopt;
};

// What the user reads after a finding with Unlisted findings: "N more like this, not listed".
// Empty text for a finding without.
std::string UnlistedNote(const TCheckFinding& Finding);

struct TCheckOptions {
  // The first frame number as the file had it, before the viewer moved it (frame-offset); when
  // not given, the animation's own first frame.
  std::optional<int32_t> FirstFrameAsRead;
  // The skeleton on which foot-slide and below-ground pose the figure; the built-in one when null.
  const TSkeleton* Skeleton = nullptr;
};

// The findings of Anim, by code in the order of the list above, then by joint and frame.
std::vector<TCheckFinding> CheckAnimation(const TSeqAnimation& Anim, const TCheckOptions& Options = {});

}  // namespace kalivor

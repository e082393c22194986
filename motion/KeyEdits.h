#pragma once

// Key edits as undoable edits (TSeqEdit): setting, inserting, deleting, moving, scaling, copying and
// pasting keys, and the poses made of keys (rest, mirrored). Each Apply keeps the least that its
// Revert needs (KeyWrites.h: the keys replaced or cleared, the frames added or dropped; keys moved
// are found again where they went), and costs time in the size of the edit, not of the file. A
// refused Apply changes nothing and says why (Refusal). Joints are positions in the animation (the
// key index's order), frames the viewer's numbers, channels and selections as KeyChannels.h says;
// the file's rules that every edit keeps are in KeyWrites.h.
//
// What the viewer calls: a rotation ring or ball dragged, or a quaternion or Euler triple entered:
// TSetRotationKeysEdit at the playhead (Euler: QuatFromEulerZXYDegrees); the move handle or the
// location entered: TSetFigureKeysEdit; K / Shift+K: TInsertPoseKeysEdit (the selected joint /
// every joint); Delete: TDeleteKeysEdit on the selection; a drag in the dope sheet or the curves:
// TMoveKeysEdit by whole frames; Alt+drag: TScaleKeysEdit about the playhead; Ctrl+C: CopyKeys (or
// CopyPose without a key selected); Ctrl+V: TPasteKeysEdit at the playhead; Ctrl+D:
// TDuplicateKeysEdit; Reset to Rest: TResetToRestEdit; Mirror Pose: TMirrorPoseEdit. Scope()
// names the joints and channels each changed (TFigureMotion::Update).

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "geometry/Quaternion.h"
#include "motion/KeyChannels.h"
#include "motion/KeyWrites.h"
#include "motion/TimelineEdits.h"

namespace kalivor {

// The rotation of Euler angles Z, X, Y in degrees (intrinsic, z first: the curves' convention,
// EulerAngles.h).
TQuaternion QuatFromEulerZXYDegrees(double Z, double X, double Y);

// Keys copied, each with its frame's offset from the first: what a paste puts back at another frame.
struct TCopiedKey {
  TKeyChannel Channel;
  int32_t Offset;
  TKeyValue Value;
};
using TKeyClip = std::vector<TCopiedKey>;

// The keys of Selection, offsets from the earliest of them.
TKeyClip CopyKeys(const TSeqAnimation& Anim, const TKeySelection& Selection);
// The pose at frame T as keys at offset 0: each of Joints (every joint when empty) keyed as
// JointKeyAt makes it, and with Figure the figure's location and rotation where they have keys.
TKeyClip CopyPose(const TSeqAnimation& Anim, double T, const std::vector<int32_t>& Joints, bool Figure = false);

// What the key edits share: the writes, their undo and scope.
class TKeyEdit : public TTimelineEdit {
 public:
  void Revert(TSeqAnimation& Anim) override { Writes.Revert(Anim); }
  bool Changed() const override { return Writes.Changed(); }
  // The joints whose samples changed, the figure's channels, the frames added or dropped.
  TEditScope Scope() const override { return Writes.Scope(); }

 protected:
  // Starts a fresh plan (Apply runs again after a Revert) and forgets any refusal.
  void Begin();
  // Refuses a frame before FirstKeyFrame, a joint or channel the animation lacks; empty when fine.
  std::string CheckFrame(const TSeqAnimation& Anim, int64_t Frame) const;
  std::string CheckJoint(const TSeqAnimation& Anim, int32_t Joint) const;

  TKeyWrites Writes;
};

// Rotation keys at Frame, one per (joint, rotation): each rotation normalised; a joint's key there
// keeps its location and scale, and a joint without a key there gets one whose location and scale
// are its values at Frame, keyed where it has keys of them (JointKeyAt). Refused for a rotation
// that is zero or not finite.
class TSetRotationKeysEdit : public TKeyEdit {
 public:
  TSetRotationKeysEdit(int32_t Frame, std::vector<std::pair<int32_t, TQuaternion>> Rotations)
      : Frame(Frame), Rotations(std::move(Rotations)) {}
  TSetRotationKeysEdit(int32_t Joint, int32_t Frame, const TQuaternion& Rotation)
      : TSetRotationKeysEdit(Frame, {{Joint, Rotation}}) {}
  bool Apply(TSeqAnimation& Anim) override;

 protected:
  explicit TSetRotationKeysEdit(int32_t Frame) : Frame(Frame) {}
  // The rotations to set, worked out from the animation as Apply finds it (the derived edits).
  virtual std::vector<std::pair<int32_t, TQuaternion>> RotationsFor(const TSeqAnimation& Anim);
  // Further keys of the same edit, planned after the rotations.
  virtual void PlanMore(const TSeqAnimation&) {}

  int32_t Frame;
  std::vector<std::pair<int32_t, TQuaternion>> Rotations;
};

// The figure's location (channels 0 to 2) and rotation (3) keyed at Frame, each when given, in the
// single precision that frames hold (the rotation normalised first). Refused for a value that is
// not finite there (or a zero rotation), and when neither is given.
class TSetFigureKeysEdit : public TKeyEdit {
 public:
  TSetFigureKeysEdit(int32_t Frame, std::optional<TVec3> Location, std::optional<TQuaternion> Rotation)
      : Frame(Frame), Location(Location), Rotation(Rotation) {}
  bool Apply(TSeqAnimation& Anim) override;

 private:
  int32_t Frame;
  std::optional<TVec3> Location;
  std::optional<TQuaternion> Rotation;
};

// Keys of the interpolated pose at Frame for Joints (every joint when empty): each joint without a
// rotation key there gets one of its rotation there (JointKeyAt), which changes no pose at any time
// (spherical interpolation between a key and a point on its arc follows the same arc). With Figure,
// the figure's location and rotation channels that have keys get one there too, rounded to the
// single precision of frames. Joints that already have a rotation key there keep it.
class TInsertPoseKeysEdit : public TSetRotationKeysEdit {
 public:
  TInsertPoseKeysEdit(int32_t Frame, std::vector<int32_t> Joints, bool Figure = false)
      : TSetRotationKeysEdit(Frame), Joints(std::move(Joints)), Figure(Figure) {}

 protected:
  std::vector<std::pair<int32_t, TQuaternion>> RotationsFor(const TSeqAnimation& Anim) override;
  void PlanMore(const TSeqAnimation& Anim) override;

 private:
  std::vector<int32_t> Joints;
  bool Figure;
};

// The rest pose at Frame: the identity rotation keyed for Joints (every joint when empty).
class TResetToRestEdit : public TSetRotationKeysEdit {
 public:
  TResetToRestEdit(int32_t Frame, std::vector<int32_t> Joints) : TSetRotationKeysEdit(Frame), Joints(std::move(Joints)) {}

 protected:
  std::vector<std::pair<int32_t, TQuaternion>> RotationsFor(const TSeqAnimation& Anim) override;

 private:
  std::vector<int32_t> Joints;
};

// Which side Mirror Pose copies from.
enum class EPoseSide { Left, Right };

// One side's pose at Frame copied to the other: every joint of the side Source whose partner among
// the joint tags (MirroredJointName) is in the animation gives the partner a rotation key of its own
// rotation at Frame reflected (MirroredJointRotation). Joints without a partner stay. Refused when
// no joint of that side has its partner in the animation.
class TMirrorPoseEdit : public TSetRotationKeysEdit {
 public:
  TMirrorPoseEdit(int32_t Frame, EPoseSide Source) : TSetRotationKeysEdit(Frame), Source(Source) {}
  bool Apply(TSeqAnimation& Anim) override;

 protected:
  std::vector<std::pair<int32_t, TQuaternion>> RotationsFor(const TSeqAnimation& Anim) override;

 private:
  EPoseSide Source;
};

// Every key of Selection goes. Refused when the selection holds no key.
class TDeleteKeysEdit : public TKeyEdit {
 public:
  explicit TDeleteKeysEdit(TKeySelection Selection) : Selection(std::move(Selection)) {}
  bool Apply(TSeqAnimation& Anim) override;
  // Keys deleted by the last Apply.
  size_t DeletedCount() const { return Deleted; }

 private:
  TKeySelection Selection;
  size_t Deleted = 0;
};

// Each key of Clip set at Frame + its offset (a joint's key as its whole sample). Refused for an
// empty clip, a channel the animation lacks, or a frame before FirstKeyFrame or beyond 32 bits.
class TPasteKeysEdit : public TKeyEdit {
 public:
  TPasteKeysEdit(TKeyClip Clip, int32_t Frame) : Clip(std::move(Clip)), Frame(Frame) {}
  bool Apply(TSeqAnimation& Anim) override;

 protected:
  bool Paste(TSeqAnimation& Anim, const TKeyClip& Keys, int64_t At);

 private:
  TKeyClip Clip;
  int32_t Frame;
};

// The keys of Selection copied Offset frames later (earlier when negative), as a copy and a paste at
// the selection's first key + Offset would. Refused as the paste is, or for a selection without keys.
class TDuplicateKeysEdit : public TPasteKeysEdit {
 public:
  TDuplicateKeysEdit(TKeySelection Selection, int32_t Offset)
      : TPasteKeysEdit({}, 0), Selection(std::move(Selection)), Offset(Offset) {}
  bool Apply(TSeqAnimation& Anim) override;

 private:
  TKeySelection Selection;
  int32_t Offset;
};

// The keys of Selection moved by Delta frames, channel by channel. A key that lands where its
// channel has a key that is not moved replaces it (that key goes); a frame the keys leave without
// any key goes, a frame they need is added. When the selection holds every key of the frames from
// its first key to its last and no other frame stands where they go, those frames move whole
// (numbered again, with everything they hold). Refused when the selection holds no key or a key
// would land before FirstKeyFrame or beyond 32 bits. Moving by Delta and then the moved keys by
// -Delta gives back the animation exactly when no key was replaced.
class TMoveKeysEdit : public TKeyEdit {
 public:
  TMoveKeysEdit(TKeySelection Selection, int32_t Delta) : Selection(std::move(Selection)), Delta(Delta) {}
  bool Apply(TSeqAnimation& Anim) override;
  void Revert(TSeqAnimation& Anim) override;
  bool Changed() const override { return Block ? Delta != 0 : TKeyEdit::Changed(); }
  TEditScope Scope() const override { return Block ? BlockScope : TKeyEdit::Scope(); }
  size_t MovedCount() const { return Moved; }

 private:
  TKeySelection Selection;
  int32_t Delta;
  size_t Moved = 0;
  // The frames moved whole: their numbers before the move.
  std::optional<std::pair<int32_t, int32_t>> Block;
  TEditScope BlockScope;
};

// The keys of Selection spread about the frame Pivot by Factor (negative factors reverse them): the
// key at f goes to Pivot + (f - Pivot) x Factor rounded to the nearest frame (halves away from the
// pivot). Keys of a channel that land on one frame: the one that was nearest the pivot stays (the
// earlier of two as near), the others go; a key that lands where an unselected key of its channel
// is replaces it. Refused as TMoveKeysEdit is, and for a factor that is not finite.
class TScaleKeysEdit : public TKeyEdit {
 public:
  TScaleKeysEdit(TKeySelection Selection, int32_t Pivot, double Factor)
      : Selection(std::move(Selection)), Pivot(Pivot), Factor(Factor) {}
  bool Apply(TSeqAnimation& Anim) override;

 private:
  TKeySelection Selection;
  int32_t Pivot;
  double Factor;
};

}  // namespace kalivor

#pragma once

// The edits of an animation as objects that can be taken back exactly. Apply makes the change and
// keeps the least that Revert needs to put the animation back as it was, bit for bit: nothing for
// an edit that is its own inverse, both names for a rename, the removed joint for a delete, the
// previous values for a rescale. Never a copy of the whole animation.
//
// Apply and Revert alternate on one animation: Revert takes back the last Apply on the animation
// exactly as that Apply left it, and Apply may run again after Revert (redo), recomputing the
// change from the restored animation and keeping its inverse again.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/EditScope.h"
#include "model/SeqAnimation.h"

namespace kalivor {

class TSeqEdit {
 public:
  virtual ~TSeqEdit() = default;
  // Makes the change. False when the edit is refused (the animation unchanged, nothing kept).
  virtual bool Apply(TSeqAnimation& Anim) = 0;
  // Puts the animation back as it was before the last successful Apply and frees what was kept.
  virtual void Revert(TSeqAnimation& Anim) = 0;
  // After a successful Apply: whether any byte of the animation differs from before (a rename to
  // the same spelling or an inversion without samples changes nothing).
  virtual bool Changed() const = 0;
  // After a successful Apply: what it changed, which its Revert changes back (everything, unless
  // the edit knows better).
  virtual TEditScope Scope() const { return TEditScope::Everything(); }
};

// InvertQuatXZ: its own inverse.
class TInvertQuatXZEdit final : public TSeqEdit {
 public:
  bool Apply(TSeqAnimation& Anim) override;
  void Revert(TSeqAnimation& Anim) override;
  bool Changed() const override { return Count > 0; }
  // Samples changed by the last Apply.
  int32_t Inverted() const { return Count; }

 private:
  int32_t Count = 0;
};

// RenameJoint(Old, New). Keeps the definition's spelling and the rare samples whose spelling the
// reverse rename would not give back (another letter case).
class TRenameJointEdit final : public TSeqEdit {
 public:
  TRenameJointEdit(std::string Old, std::string New) : Old(std::move(Old)), New(std::move(New)) {}
  bool Apply(TSeqAnimation& Anim) override;
  void Revert(TSeqAnimation& Anim) override;
  bool Changed() const override { return Differs; }

 private:
  std::string Old, New;
  std::string OldSpelling;
  // Frames (positions) whose sample of the joint was spelt otherwise, with that spelling.
  std::vector<std::pair<int32_t, std::string>> Spellings;
  bool Differs = false;
};

// DeleteJoint(Name). Keeps the joint's definition, position and every sample with its place.
class TDeleteJointEdit final : public TSeqEdit {
 public:
  explicit TDeleteJointEdit(std::string Name) : Name(std::move(Name)) {}
  bool Apply(TSeqAnimation& Anim) override;
  void Revert(TSeqAnimation& Anim) override;
  bool Changed() const override { return true; }
  // Position of the deleted definition (valid after Apply).
  int Position() const { return Removed.Position; }

 private:
  std::string Name;
  TRemovedJoint Removed;
};

// RootName := NewName. Keeps the previous name.
class TRenameRootEdit final : public TSeqEdit {
 public:
  explicit TRenameRootEdit(std::string NewName) : NewName(std::move(NewName)) {}
  bool Apply(TSeqAnimation& Anim) override;
  void Revert(TSeqAnimation& Anim) override;
  bool Changed() const override { return OldName != NewName; }

 private:
  std::string NewName, OldName;
};

// Rescale(X, Y, Z). Keeps the previous value of every keyed location channel: dividing back is
// inexact, and a factor of 0 loses the value.
class TRescaleEdit final : public TSeqEdit {
 public:
  TRescaleEdit(double X, double Y, double Z) : X(X), Y(Y), Z(Z) {}
  bool Apply(TSeqAnimation& Anim) override;
  void Revert(TSeqAnimation& Anim) override;
  bool Changed() const override { return Differs; }

 private:
  double X, Y, Z;
  // The keyed channels' values before the rescale, in frame order, x before y before z.
  std::vector<float> Previous;
  bool Differs = false;
};

// SetFirstFrame. Keeps the first frame's four key flags and the end-group count it changed.
class TSetFirstFrameEdit final : public TSeqEdit {
 public:
  bool Apply(TSeqAnimation& Anim) override;
  void Revert(TSeqAnimation& Anim) override;
  bool Changed() const override;

 private:
  bool HadLocationX = false, HadLocationY = false, HadLocationZ = false, HadRotation = false;
  int32_t PreviousEndGroupCount = 0;
};

}  // namespace kalivor

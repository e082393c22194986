// The undoable edits, and the two container operations that take a joint out whole and put it
// back. Everything goes through the container's public operations except the joint definitions'
// list, whose position and spelling a deleted joint must get back.

#include "model/qzSeqEditInverses.h"

#include <cstring>

namespace kalivor {

namespace {

// Compares representations: +0 and -0 differ, and a NaN matches an identical NaN, unlike ==.
bool SameBits(float A, float B) { return std::memcmp(&A, &B, sizeof A) == 0; }

}  // namespace

void TqzJointList::InsertAt(int i, std::string_view Name, const TqzSeqJoint& Joint) {
  // i must lie in 0..Count() for the vector insertion.
  Items.insert(Items.begin() + i, TqzNamedJoint{std::string(Name), Joint});
}

TqzRemovedJoint TqzSeqAnim::TakeJoint(std::string_view Name) {
  TqzRemovedJoint removed;
  const int i = JointIndex(Name);
  // With no definition nothing is removed, and the default record is returned.
  if (i < 0) return removed;
  // As DeleteJoint: the samples are found by the name as passed (Name may be the definition's own
  // text, which goes first).
  const std::string name(Name);
  removed.Position = i;
  removed.Name = JointDefs.Name(i);
  removed.Definition = JointDefs.At(i);
  JointDefs.RemoveAt(i);
  // Every definition after i moved down one place, so the index must be rebuilt.
  RebuildJointIndex();
  const int frames = FrameCount();
  for (int p = 0; p < frames; ++p) {
    TqzSeqFrame* frame = FrameAt(p);
    if (!frame) continue;
    const int slot = frame->Joints.IndexOf(name);
    if (slot < 0) continue;
    // A differing spelling is stored with the sample's index in Samples: if sample 3 is spelled
    // differently, the pair is (3, that spelling).
    if (frame->Joints.Name(slot) != removed.Name)
      removed.OtherSpellings.emplace_back(static_cast<int32_t>(removed.Samples.size()), frame->Joints.Name(slot));
    // Frames are walked in ascending position and each loses at most one sample. Reinserting at
    // the same slots in the same order therefore restores the layout, provided the frames are
    // unchanged meanwhile.
    removed.Samples.push_back(TqzRemovedSample{p, slot, frame->Joints.At(slot)});
    frame->Joints.RemoveAt(slot);
  }
  removed.Samples.shrink_to_fit();
  removed.OtherSpellings.shrink_to_fit();
  return removed;
}

void TqzSeqAnim::RestoreJoint(TqzRemovedJoint&& Joint) {
  if (Joint.Position < 0) return;
  // The definition returns at its old position with its own spelling, before the samples that look
  // it up are reinserted.
  JointDefs.InsertAt(Joint.Position, Joint.Name, Joint.Definition);
  RebuildJointIndex();
  auto spelling = Joint.OtherSpellings.begin();
  for (size_t k = 0; k < Joint.Samples.size(); ++k) {
    const TqzRemovedSample& s = Joint.Samples[k];
    const std::string* name = &Joint.Name;
    // OtherSpellings was filled in ascending sample index, so a single forward cursor matches
    // every entry.
    if (spelling != Joint.OtherSpellings.end() && spelling->first == static_cast<int32_t>(k)) {
      name = &spelling->second;
      ++spelling;
    }
    if (TqzSeqFrame* frame = FrameAt(s.FramePosition)) frame->Joints.InsertAt(s.Slot, *name, s.Sample);
  }
  // The record is reset, releasing its storage.
  Joint = TqzRemovedJoint();
}

bool TInvertQuatXZEdit::Apply(TqzSeqAnim& Anim) {
  Count = Anim.InvertQuatXZ();
  return true;
}

// Negation only flips the sign bit, so a second inversion gives back every bit (zeros and NaNs too).
void TInvertQuatXZEdit::Revert(TqzSeqAnim& Anim) { Anim.InvertQuatXZ(); }

bool TRenameJointEdit::Apply(TqzSeqAnim& Anim) {
  Spellings.clear();
  Differs = false;
  const int definition = Anim.JointIndex(Old);
  if (definition < 0) return false;
  // The definition's exact text is kept, so Revert can give back its original spelling, case
  // included.
  OldSpelling = Anim.JointName(definition);
  // The reverse rename gives every sample of the joint the definition's spelling, and also renames
  // a sample without a definition that already had the new name: such samples keep their own.
  const bool sameName = SameJointName(Old, New);
  const int frames = Anim.FrameCount();
  for (int p = 0; p < frames; ++p) {
    const TqzSeqFrame* frame = Anim.FrameAt(p);
    if (!frame) continue;
    for (int s = 0; s < frame->Joints.Count(); ++s) {
      const std::string& name = frame->Joints.Name(s);
      const bool renamed = SameJointName(name, Old);
      // Differs records whether the rename alters any stored text, in a sample here or in the
      // definition below.
      if (renamed && name != New) Differs = true;
      if ((renamed && name != OldSpelling) || (!sameName && SameJointName(name, New)))
        Spellings.push_back(TSpelling{p, s, name});
    }
  }
  // A refused rename leaves nothing recorded for Revert.
  if (!Anim.RenameJoint(Old, New)) {
    Spellings.clear();
    return false;
  }
  if (OldSpelling != New) Differs = true;
  Spellings.shrink_to_fit();
  return true;
}

void TRenameJointEdit::Revert(TqzSeqAnim& Anim) {
  // The reverse rename gives every matching sample the definition's spelling; the recorded samples
  // then get their own text back slot by slot.
  Anim.RenameJoint(New, OldSpelling);
  for (const TSpelling& s : Spellings)
    if (TqzSeqFrame* frame = Anim.FrameAt(s.FramePosition)) frame->Joints.RenameAt(s.Slot, s.Name);
  Spellings = {};
}

bool TRenameRootEdit::Apply(TqzSeqAnim& Anim) {
  OldName = Anim.RootName;
  Anim.RootName = NewName;
  return true;
}

void TRenameRootEdit::Revert(TqzSeqAnim& Anim) {
  Anim.RootName = OldName;
  OldName = std::string();
}

bool TRescaleEdit::Apply(TqzSeqAnim& Anim) {
  const int frames = Anim.FrameCount();
  size_t keyed = 0;
  // Counting first lets Previous be reserved at its exact final size.
  for (int p = 0; p < frames; ++p)
    if (const TqzSeqFrame* f = Anim.FrameAt(p)) keyed += f->HasLocationX + f->HasLocationY + f->HasLocationZ;
  Previous.clear();
  Previous.reserve(keyed);
  for (int p = 0; p < frames; ++p) {
    const TqzSeqFrame* f = Anim.FrameAt(p);
    if (!f) continue;
    if (f->HasLocationX) Previous.push_back(f->LocationX);
    if (f->HasLocationY) Previous.push_back(f->LocationY);
    if (f->HasLocationZ) Previous.push_back(f->LocationZ);
  }
  // Previous holds the keyed X, Y and Z values frame by frame. Revert walks the same frames and
  // flags in the same order, so the k-th value returns to where it came from.
  Anim.Rescale(X, Y, Z);
  Differs = false;
  size_t k = 0;
  // The walk stops at the first value whose bits changed.
  for (int p = 0; p < frames && !Differs; ++p) {
    const TqzSeqFrame* f = Anim.FrameAt(p);
    if (!f) continue;
    if (f->HasLocationX && !SameBits(f->LocationX, Previous[k++])) Differs = true;
    if (f->HasLocationY && !SameBits(f->LocationY, Previous[k++])) Differs = true;
    if (f->HasLocationZ && !SameBits(f->LocationZ, Previous[k++])) Differs = true;
  }
  return true;
}

void TRescaleEdit::Revert(TqzSeqAnim& Anim) {
  size_t k = 0;
  const int frames = Anim.FrameCount();
  for (int p = 0; p < frames; ++p) {
    TqzSeqFrame* f = Anim.FrameAt(p);
    if (!f) continue;
    if (f->HasLocationX) f->LocationX = Previous[k++];
    if (f->HasLocationY) f->LocationY = Previous[k++];
    if (f->HasLocationZ) f->LocationZ = Previous[k++];
  }
  Previous = {};
}

bool TSetFirstFrameEdit::Apply(TqzSeqAnim& Anim) {
  const TqzSeqFrame* f = Anim.FirstFrame();
  if (!f) return false;
  // The four flags and the end-group count are what Revert restores; SetFirstFrame may change
  // them.
  HadLocationX = f->HasLocationX;
  HadLocationY = f->HasLocationY;
  HadLocationZ = f->HasLocationZ;
  HadRotation = f->HasRotation;
  PreviousEndGroupCount = Anim.EndGroupCount;
  return Anim.SetFirstFrame();
}

void TSetFirstFrameEdit::Revert(TqzSeqAnim& Anim) {
  if (TqzSeqFrame* f = Anim.FirstFrame()) {
    f->HasLocationX = HadLocationX;
    f->HasLocationY = HadLocationY;
    f->HasLocationZ = HadLocationZ;
    f->HasRotation = HadRotation;
  }
  Anim.EndGroupCount = PreviousEndGroupCount;
}

bool TSetFirstFrameEdit::Changed() const {
  // True unless the first frame already had all four flags and the end-group count was at least 4.
  return !(HadLocationX && HadLocationY && HadLocationZ && HadRotation) || PreviousEndGroupCount < 4;
}

bool TDeleteJointEdit::Apply(TqzSeqAnim& Anim) {
  // The removed joint is kept whole for Revert; a Position of 0 or more means a definition was
  // found.
  Removed = Anim.TakeJoint(Name);
  return Removed.Position >= 0;
}

void TDeleteJointEdit::Revert(TqzSeqAnim& Anim) { Anim.RestoreJoint(std::move(Removed)); }

}  // namespace kalivor

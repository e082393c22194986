// The undoable edits, through the container's public operations.

#include "model/EditInverses.h"

#include <cstring>

namespace kalivor {

namespace {

// Compares bit patterns rather than values, so a rescale that turns 0 into -0 counts as a change,
// and a NaN left as it was does not.
bool SameBits(float A, float B) { return std::memcmp(&A, &B, sizeof A) == 0; }

}  // namespace

bool TInvertQuatXZEdit::Apply(TSeqAnimation& Anim) {
  Count = Anim.InvertQuatXZ();
  return true;
}

// Negation only flips the sign bit, so a second inversion gives back every bit (zeros and NaNs too).
void TInvertQuatXZEdit::Revert(TSeqAnimation& Anim) { Anim.InvertQuatXZ(); }

bool TRenameJointEdit::Apply(TSeqAnimation& Anim) {
  // Cleared first so that a refused Apply, including a redo, keeps nothing from an earlier run.
  Spellings.clear();
  Differs = false;
  const int definition = Anim.JointIndex(Old);
  if (definition < 0) return false;
  OldSpelling = Anim.JointName(definition);
  // The rename gives every sample of the joint the new name; the reverse rename gives them the
  // definition's spelling, so the samples spelt otherwise keep theirs here.
  Spellings = Anim.OtherSpellings(definition);
  if (!Anim.RenameJoint(Old, New)) {
    Spellings.clear();
    return false;
  }
  // Nothing differs only when the new name matches the definition's spelling byte for byte and no
  // sample was spelt another way.
  Differs = OldSpelling != New || !Spellings.empty();
  Spellings.shrink_to_fit();
  return true;
}

void TRenameJointEdit::Revert(TSeqAnimation& Anim) {
  // The reverse rename gives every sample OldSpelling, so the odd spellings can only be put back
  // after it, found through the definition it renamed.
  Anim.RenameJoint(New, OldSpelling);
  const int definition = Anim.JointIndex(OldSpelling);
  for (const auto& [frame, spelling] : Spellings) Anim.SetSampleSpelling(frame, definition, spelling);
  // Assigning an empty vector frees its storage, which clear would keep.
  Spellings = {};
}

bool TRenameRootEdit::Apply(TSeqAnimation& Anim) {
  OldName = Anim.RootName;
  Anim.RootName = NewName;
  return true;
}

void TRenameRootEdit::Revert(TSeqAnimation& Anim) {
  Anim.RootName = OldName;
  OldName = std::string();
}

bool TRescaleEdit::Apply(TSeqAnimation& Anim) {
  const int frames = Anim.FrameCount();
  size_t keyed = 0;
  // A first pass counts the keyed channels so Previous is reserved once. For example, two frames
  // keyed in x and z give four values.
  for (int p = 0; p < frames; ++p)
    if (const TSeqFrame* f = Anim.FrameAt(p)) keyed += f->HasLocationX + f->HasLocationY + f->HasLocationZ;
  Previous.clear();
  Previous.reserve(keyed);
  for (int p = 0; p < frames; ++p) {
    const TSeqFrame* f = Anim.FrameAt(p);
    if (!f) continue;
    if (f->HasLocationX) Previous.push_back(f->LocationX);
    if (f->HasLocationY) Previous.push_back(f->LocationY);
    if (f->HasLocationZ) Previous.push_back(f->LocationZ);
  }
  // A factor of 1 leaves every bit alone, so Differs stays false. The loop below stops at the
  // first difference.
  Anim.Rescale(X, Y, Z);
  Differs = false;
  size_t k = 0;
  for (int p = 0; p < frames && !Differs; ++p) {
    const TSeqFrame* f = Anim.FrameAt(p);
    if (!f) continue;
    if (f->HasLocationX && !SameBits(f->LocationX, Previous[k++])) Differs = true;
    if (f->HasLocationY && !SameBits(f->LocationY, Previous[k++])) Differs = true;
    if (f->HasLocationZ && !SameBits(f->LocationZ, Previous[k++])) Differs = true;
  }
  return true;
}

void TRescaleEdit::Revert(TSeqAnimation& Anim) {
  size_t k = 0;
  const int frames = Anim.FrameCount();
  // Indexes Previous in the order Apply pushed it (frame, then x, y, z). This relies on the key
  // flags being unchanged since Apply, which Rescale ensures.
  for (int p = 0; p < frames; ++p) {
    TSeqFrame* f = Anim.FrameAt(p);
    if (!f) continue;
    if (f->HasLocationX) f->LocationX = Previous[k++];
    if (f->HasLocationY) f->LocationY = Previous[k++];
    if (f->HasLocationZ) f->LocationZ = Previous[k++];
  }
  Previous = {};
}

bool TSetFirstFrameEdit::Apply(TSeqAnimation& Anim) {
  const TSeqFrame* f = Anim.FirstFrame();
  if (!f) return false;
  HadLocationX = f->HasLocationX;
  HadLocationY = f->HasLocationY;
  HadLocationZ = f->HasLocationZ;
  HadRotation = f->HasRotation;
  // Read before SetFirstFrame sets the flags and raises the count to 4.
  PreviousEndGroupCount = Anim.EndGroupCount;
  return Anim.SetFirstFrame();
}

void TSetFirstFrameEdit::Revert(TSeqAnimation& Anim) {
  if (TSeqFrame* f = Anim.FirstFrame()) {
    f->HasLocationX = HadLocationX;
    f->HasLocationY = HadLocationY;
    f->HasLocationZ = HadLocationZ;
    f->HasRotation = HadRotation;
  }
  Anim.EndGroupCount = PreviousEndGroupCount;
}

bool TSetFirstFrameEdit::Changed() const {
  // False only when all four flags were already set and the count was at least 4, the case in
  // which SetFirstFrame writes nothing new.
  return !(HadLocationX && HadLocationY && HadLocationZ && HadRotation) || PreviousEndGroupCount < 4;
}

bool TDeleteJointEdit::Apply(TSeqAnimation& Anim) {
  Removed = Anim.TakeJoint(Name);
  // A negative Position means no joint by that name was taken.
  return Removed.Position >= 0;
}

void TDeleteJointEdit::Revert(TSeqAnimation& Anim) { Anim.RestoreJoint(std::move(Removed)); }

}  // namespace kalivor

/*
 * Logs in-place changes to samples and frame records so they can be undone. SetSample and
 * SetChannels compare old and new by exact bits and log the old value only when it differs. Revert
 * replays both logs backwards, samples before records, then empties them. The two Same...
 * functions are also used to detect unchanged frames elsewhere.
 */
#include "motion/SampleChanges.h"

#include <bit>

namespace kalivor {

namespace {

// Compares bit patterns, not ==, so +0 and -0 differ and a NaN matches an identical NaN; rewriting
// a NaN with itself therefore counts as no change.
bool SameBits(double A, double B) { return std::bit_cast<uint64_t>(A) == std::bit_cast<uint64_t>(B); }
bool SameBits(float A, float B) { return std::bit_cast<uint32_t>(A) == std::bit_cast<uint32_t>(B); }

}  // namespace

bool SameSample(const TSeqJoint& A, const TSeqJoint& B) {
  return SameBits(A.Rotation.x, B.Rotation.x) && SameBits(A.Rotation.y, B.Rotation.y) &&
         SameBits(A.Rotation.z, B.Rotation.z) && SameBits(A.Rotation.w, B.Rotation.w) &&
         SameBits(A.Location.x, B.Location.x) && SameBits(A.Location.y, B.Location.y) &&
         SameBits(A.Location.z, B.Location.z) && SameBits(A.Scale.x, B.Scale.x) && SameBits(A.Scale.y, B.Scale.y) &&
         SameBits(A.Scale.z, B.Scale.z) && SampleFlags(A) == SampleFlags(B);
}

bool SameFrameChannels(const TSeqFrame& A, const TSeqFrame& B) {
  // Fifteen value members and nine flag members, compared below; FrameNumber is not listed, so
  // frames that differ only in number compare equal.
  const float TSeqFrame::*const values[] = {&TSeqFrame::LocationX, &TSeqFrame::LocationY, &TSeqFrame::LocationZ,
                                              &TSeqFrame::RotationW, &TSeqFrame::RotationX, &TSeqFrame::RotationY,
                                              &TSeqFrame::RotationZ, &TSeqFrame::Group5,    &TSeqFrame::Group6,
                                              &TSeqFrame::Group7,    &TSeqFrame::Group8,    &TSeqFrame::Group9W,
                                              &TSeqFrame::Group9X,   &TSeqFrame::Group9Y,   &TSeqFrame::Group9Z};
  const bool TSeqFrame::*const flags[] = {
      &TSeqFrame::HasLocationX, &TSeqFrame::HasLocationY, &TSeqFrame::HasLocationZ,
      &TSeqFrame::HasRotation,  &TSeqFrame::HasGroup5,    &TSeqFrame::HasGroup6,
      &TSeqFrame::HasGroup7,    &TSeqFrame::HasGroup8,    &TSeqFrame::HasGroup9};
  for (const auto value : values)
    if (!SameBits(A.*value, B.*value)) return false;
  for (const auto flag : flags)
    if (A.*flag != B.*flag) return false;
  return true;
}

void TSampleChanges::SetSample(TSeqAnimation& Anim, int Frame, int Joint, const TSeqJoint& Value) {
  // Empty when the frame holds no sample for Joint; that case is logged as not existed.
  const std::optional<TSeqJoint> previous = Anim.Sample(Frame, Joint);
  if (previous && SameSample(*previous, Value)) return;
  // A missing sample is logged with a default TSeqJoint placeholder; Revert removes the sample
  // rather than writing that placeholder.
  Samples.push_back({Frame, Joint, previous.has_value(), previous.value_or(TSeqJoint())});
  Anim.SetSample(Frame, Joint, Value);
}

void TSampleChanges::SetChannels(TSeqAnimation& Anim, int Frame, const TSeqFrame& Value) {
  TSeqFrame& frame = *Anim.FrameAt(Frame);
  if (SameFrameChannels(frame, Value)) return;
  // The whole record, frame number included, is copied before it is overwritten.
  Records.emplace_back(Frame, frame);
  // The number is kept and restored after the assignment, so Value's own FrameNumber can never
  // move the frame.
  const int32_t number = frame.FrameNumber;
  frame = Value;
  frame.FrameNumber = number;
}

void TSampleChanges::Revert(TSeqAnimation& Anim) {
  // Going newest first means that when one sample changed twice, the value restored last is the
  // oldest one.
  for (auto change = Samples.rbegin(); change != Samples.rend(); ++change) {
    if (change->Existed)
      Anim.SetSample(change->Frame, change->Joint, change->Previous);
    else
      Anim.RemoveSample(change->Frame, change->Joint);
  }
  for (auto record = Records.rbegin(); record != Records.rend(); ++record)
    *Anim.FrameAt(record->first) = record->second;
  // Both logs are emptied, so a second Revert does nothing.
  Samples = {};
  Records = {};
}

}  // namespace kalivor

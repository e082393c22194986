#include "motion/SampleChanges.h"

#include <bit>

namespace kalivor {

namespace {

bool SameBits(double A, double B) { return std::bit_cast<uint64_t>(A) == std::bit_cast<uint64_t>(B); }
bool SameBits(float A, float B) { return std::bit_cast<uint32_t>(A) == std::bit_cast<uint32_t>(B); }

}  // namespace

bool SameSample(const TqzSeqJoint& A, const TqzSeqJoint& B) {
  return SameBits(A.Rotation.x, B.Rotation.x) && SameBits(A.Rotation.y, B.Rotation.y) &&
         SameBits(A.Rotation.z, B.Rotation.z) && SameBits(A.Rotation.w, B.Rotation.w) &&
         SameBits(A.Location.x, B.Location.x) && SameBits(A.Location.y, B.Location.y) &&
         SameBits(A.Location.z, B.Location.z) && SameBits(A.Scale.x, B.Scale.x) && SameBits(A.Scale.y, B.Scale.y) &&
         SameBits(A.Scale.z, B.Scale.z) && SampleFlags(A) == SampleFlags(B);
}

bool SameFrameChannels(const TqzSeqFrame& A, const TqzSeqFrame& B) {
  const float TqzSeqFrame::*const values[] = {&TqzSeqFrame::LocationX, &TqzSeqFrame::LocationY, &TqzSeqFrame::LocationZ,
                                              &TqzSeqFrame::RotationW, &TqzSeqFrame::RotationX, &TqzSeqFrame::RotationY,
                                              &TqzSeqFrame::RotationZ, &TqzSeqFrame::Group5,    &TqzSeqFrame::Group6,
                                              &TqzSeqFrame::Group7,    &TqzSeqFrame::Group8,    &TqzSeqFrame::Group9W,
                                              &TqzSeqFrame::Group9X,   &TqzSeqFrame::Group9Y,   &TqzSeqFrame::Group9Z};
  const bool TqzSeqFrame::*const flags[] = {
      &TqzSeqFrame::HasLocationX, &TqzSeqFrame::HasLocationY, &TqzSeqFrame::HasLocationZ,
      &TqzSeqFrame::HasRotation,  &TqzSeqFrame::HasGroup5,    &TqzSeqFrame::HasGroup6,
      &TqzSeqFrame::HasGroup7,    &TqzSeqFrame::HasGroup8,    &TqzSeqFrame::HasGroup9};
  for (const auto value : values)
    if (!SameBits(A.*value, B.*value)) return false;
  for (const auto flag : flags)
    if (A.*flag != B.*flag) return false;
  return true;
}

void TSampleChanges::SetSample(TqzSeqAnim& Anim, int Frame, int Joint, const TqzSeqJoint& Value) {
  const std::optional<TqzSeqJoint> previous = Anim.Sample(Frame, Joint);
  if (previous && SameSample(*previous, Value)) return;
  Samples.push_back({Frame, Joint, previous.has_value(), previous.value_or(TqzSeqJoint())});
  Anim.SetSample(Frame, Joint, Value);
}

void TSampleChanges::SetChannels(TqzSeqAnim& Anim, int Frame, const TqzSeqFrame& Value) {
  TqzSeqFrame& frame = *Anim.FrameAt(Frame);
  if (SameFrameChannels(frame, Value)) return;
  Records.emplace_back(Frame, frame);
  const int32_t number = frame.FrameNumber;
  frame = Value;
  frame.FrameNumber = number;
}

void TSampleChanges::Revert(TqzSeqAnim& Anim) {
  for (auto change = Samples.rbegin(); change != Samples.rend(); ++change) {
    if (change->Existed)
      Anim.SetSample(change->Frame, change->Joint, change->Previous);
    else
      Anim.RemoveSample(change->Frame, change->Joint);
  }
  for (auto record = Records.rbegin(); record != Records.rend(); ++record)
    *Anim.FrameAt(record->first) = record->second;
  Samples = {};
  Records = {};
}

}  // namespace kalivor

/*
 * Builds per-channel key tracks from a SEQ animation so that any joint or figure channel can be
 * sampled at an arbitrary time and written back as a key. Joint rotations and the figure's
 * location and rotation come from the key index that BuildKeyIndex makes. Joint locations, joint
 * scales, groups 5 to 8 and group 9 are collected by the constructor into tracks of their own,
 * keyed by frame number. Figure channels are numbered 0–2 for the location axes, 3 for rotation,
 * 4–7 for groups 5–8 and 8 for group 9. The Set*Key methods sample one track, optionally blend it
 * towards a second time, store the value and set its Has flag.
 */
#include "motion/ChannelSampler.h"

#include "motion/KeyIndexBuilder.h"

namespace kalivor {

namespace {

// A joint sample counts as a location key when any of these four bits is set.
constexpr uint8_t kLocationFlags = kSampleHasLocation | kSampleHasLocationX | kSampleHasLocationY | kSampleHasLocationZ;

// Weights at or beyond the ends return an endpoint exactly, with no rounding; between them the
// blend is linear, e.g. From 2, To 6, Weight 0.25 gives 3.
double Mix(double From, double To, double Weight) {
  if (Weight <= 0) return From;
  if (Weight >= 1) return To;
  return From + (To - From) * Weight;
}

TVec3 Mix(const TVec3& From, const TVec3& To, double Weight) {
  return {Mix(From.x, To.x, Weight), Mix(From.y, To.y, Weight), Mix(From.z, To.z, Weight)};
}

// Clamped at the ends as for doubles; between them the blend is spherical.
TQuaternion Mix(const TQuaternion& From, const TQuaternion& To, double Weight) {
  if (Weight <= 0) return From;
  if (Weight >= 1) return To;
  return QuatSlerp(From, To, Weight);
}

// The value of Track at T, or blended towards its value at Towards.
template <class TTrack>
auto Sampled(const TTrack& Track, double T, double Towards, double Weight) {
  // At a weight of 0 or below, Towards is never sampled, which spares a second lookup.
  return Weight > 0 ? Mix(Track.At(T), Track.At(Towards), Weight) : Track.At(T);
}

}  // namespace

bool IsJointKey(EJointChannel Channel, const TSeqJoint& Sample) {
  switch (Channel) {
    case EJointChannel::Rotation:
      return Sample.HasRotation;
    case EJointChannel::Location:
      return (SampleFlags(Sample) & kLocationFlags) != 0;
    case EJointChannel::Scale:
      return Sample.HasScale;
  }
  return false;
}

bool IsFigureKey(int Channel, const TSeqFrame& Frame) {
  // Indexed by figure channel 0–8 in the numbering the sampler uses, so Channel must be below
  // kFigureChannelCount.
  const bool TSeqFrame::*const flags[kFigureChannelCount] = {
      &TSeqFrame::HasLocationX, &TSeqFrame::HasLocationY, &TSeqFrame::HasLocationZ,
      &TSeqFrame::HasRotation,  &TSeqFrame::HasGroup5,    &TSeqFrame::HasGroup6,
      &TSeqFrame::HasGroup7,    &TSeqFrame::HasGroup8,    &TSeqFrame::HasGroup9};
  return Frame.*flags[Channel];
}

TChannelSampler::TChannelSampler(const TSeqAnimation& Anim) : Index(BuildKeyIndex(Anim)) {
  const int joints = Anim.JointCount();
  Locations.resize(static_cast<size_t>(joints));
  LocationFlags.assign(static_cast<size_t>(joints), 0);
  Scales.resize(static_cast<size_t>(joints));
  for (int j = 0; j < joints; ++j) {
    const TJointTimeline& samples = Anim.Timeline(j);
    for (int k = 0; k < samples.Count(); ++k) {
      // Tracks are keyed by frame number, not by the sample's position in the timeline.
      const int32_t number = Anim.FrameNumber(samples.FramePosition(k));
      const uint8_t flags = samples.Flags(k);
      if (flags & kLocationFlags) {
        const TVec3 v = samples.Location(k);
        TVectorTrack& track = Locations[static_cast<size_t>(j)];
        // Only the axis bits of the joint's first location sample are kept; those of later samples
        // are not recorded.
        if (track.Axis[0].Empty()) LocationFlags[static_cast<size_t>(j)] = flags & kLocationFlags;
        // All three axes receive keys at the same frames, so Axis[0]'s frames stand for the whole
        // vector (see JointKeyFrames).
        track.Axis[0].Add(number, v.x);
        track.Axis[1].Add(number, v.y);
        track.Axis[2].Add(number, v.z);
      }
      if (flags & kSampleHasScale) {
        const TVec3 v = samples.Scale(k);
        TVectorTrack& track = Scales[static_cast<size_t>(j)];
        track.Axis[0].Add(number, v.x);
        track.Axis[1].Add(number, v.y);
        track.Axis[2].Add(number, v.z);
      }
    }
  }
  for (int p = 0; p < Anim.FrameCount(); ++p) {
    const TSeqFrame& f = *Anim.FrameAt(p);
    const float TSeqFrame::*const groups[4] = {&TSeqFrame::Group5, &TSeqFrame::Group6, &TSeqFrame::Group7,
                                                 &TSeqFrame::Group8};
    // Figure channels 4–7 fill Groups[0..3]; group 9 is a quaternion and gets its own track.
    for (int g = 0; g < 4; ++g)
      if (IsFigureKey(4 + g, f)) Groups[g].Add(f.FrameNumber, f.*groups[g]);
    if (f.HasGroup9) Group9.Add(f.FrameNumber, TQuaternion{f.Group9X, f.Group9Y, f.Group9Z, f.Group9W});
  }
}

std::span<const int32_t> TChannelSampler::JointKeyFrames(int Joint, EJointChannel Channel) const {
  switch (Channel) {
    case EJointChannel::Rotation:
      return Index.JointRotation(Joint).Frames();
    case EJointChannel::Location:
      // The frames of axis 0 are those of all three axes.
      return Locations[static_cast<size_t>(Joint)].Axis[0].Frames();
    case EJointChannel::Scale:
      return Scales[static_cast<size_t>(Joint)].Axis[0].Frames();
  }
  return {};
}

std::span<const int32_t> TChannelSampler::FigureKeyFrames(int Channel) const {
  if (Channel < 3) return Index.FigureLocation(Channel).Frames();
  if (Channel == 3) return Index.FigureRotation().Frames();
  // Any channel of 8 or above falls through to group 9.
  if (Channel < 8) return Groups[Channel - 4].Frames();
  return Group9.Frames();
}

void TChannelSampler::SetJointKey(int Joint, EJointChannel Channel, double T, TSeqJoint& Sample, double Towards,
                                  double Weight) const {
  switch (Channel) {
    case EJointChannel::Rotation:
      Sample.Rotation = Sampled(Index.JointRotation(Joint), T, Towards, Weight);
      Sample.HasRotation = true;
      return;
    case EJointChannel::Location:
      Sample.Location = Sampled(Locations[static_cast<size_t>(Joint)], T, Towards, Weight);
      // OR keeps the location bits already on the sample and adds the joint's first-sample axis
      // bits.
      ApplySampleFlags(static_cast<uint8_t>(SampleFlags(Sample) | LocationFlags[static_cast<size_t>(Joint)]), Sample);
      return;
    case EJointChannel::Scale:
      Sample.Scale = Sampled(Scales[static_cast<size_t>(Joint)], T, Towards, Weight);
      Sample.HasScale = true;
      return;
  }
}

void TChannelSampler::SetFigureKey(int Channel, double T, TSeqFrame& Frame, double Towards, double Weight) const {
  if (Channel < 3) {
    float TSeqFrame::*const values[3] = {&TSeqFrame::LocationX, &TSeqFrame::LocationY, &TSeqFrame::LocationZ};
    bool TSeqFrame::*const flags[3] = {&TSeqFrame::HasLocationX, &TSeqFrame::HasLocationY,
                                         &TSeqFrame::HasLocationZ};
    // Sampled in double precision, then narrowed by ToSingle to the frame's float field.
    Frame.*values[Channel] = ToSingle(Sampled(Index.FigureLocation(Channel), T, Towards, Weight));
    Frame.*flags[Channel] = true;
  } else if (Channel == 3) {
    const TQuaternion q = Sampled(Index.FigureRotation(), T, Towards, Weight);
    Frame.RotationW = ToSingle(q.w);
    Frame.RotationX = ToSingle(q.x);
    Frame.RotationY = ToSingle(q.y);
    Frame.RotationZ = ToSingle(q.z);
    Frame.HasRotation = true;
  } else if (Channel < 8) {
    float TSeqFrame::*const values[4] = {&TSeqFrame::Group5, &TSeqFrame::Group6, &TSeqFrame::Group7,
                                           &TSeqFrame::Group8};
    bool TSeqFrame::*const flags[4] = {&TSeqFrame::HasGroup5, &TSeqFrame::HasGroup6, &TSeqFrame::HasGroup7,
                                         &TSeqFrame::HasGroup8};
    Frame.*values[Channel - 4] = ToSingle(Sampled(Groups[Channel - 4], T, Towards, Weight));
    Frame.*flags[Channel - 4] = true;
  } else {
    const TQuaternion q = Sampled(Group9, T, Towards, Weight);
    Frame.Group9W = ToSingle(q.w);
    Frame.Group9X = ToSingle(q.x);
    Frame.Group9Y = ToSingle(q.y);
    Frame.Group9Z = ToSingle(q.z);
    Frame.HasGroup9 = true;
  }
}

}  // namespace kalivor

#include <algorithm>
#include <cstdint>
#include <vector>

#include "model/qzSeq.h"
#include "model/qzSeqSampleSlots.h"

namespace kalivor {

namespace {

// The five channels that the pelvis is filled in, each with its key flag, its blend between two
// keys and its hold after the last key. Blend and Hold may get P as the very sample S they fill
// (the first frame without a key of its own), so they read everything before they write.

struct TLocationChannel {
  double TVec3::*Component;
  bool TqzSeqJoint::*Flag;
  bool& Key(TqzSeqJoint& s) const { return s.*Flag; }
  void Blend(const TqzSeqJoint& p, const TqzSeqJoint& n, double t, TqzSeqJoint& s) const {
    const double a = p.Location.*Component, b = n.Location.*Component;
    s.Location.*Component = a + (b - a) * t;
  }
  void Hold(const TqzSeqJoint& p, TqzSeqJoint& s) const { s.Location.*Component = p.Location.*Component; }
};

struct TRotationChannel {
  bool& Key(TqzSeqJoint& s) const { return s.HasRotation; }
  void Blend(const TqzSeqJoint& p, const TqzSeqJoint& n, double t, TqzSeqJoint& s) const {
    TQuaternion from = p.Rotation, to = n.Rotation;
    QuatNormalise(from);
    QuatNormalise(to);
    s.SetRotation(QuatSlerp(from, to, t));
  }
  // The previous key as it is, not normalised.
  void Hold(const TqzSeqJoint& p, TqzSeqJoint& s) const { s.SetRotation(p.Rotation); }
};

// Scales are read through the getters, so a filled scale is never exactly 0.
struct TScaleChannel {
  bool& Key(TqzSeqJoint& s) const { return s.HasScale; }
  void Blend(const TqzSeqJoint& p, const TqzSeqJoint& n, double t, TqzSeqJoint& s) const {
    const double x = (n.GetScaleX() - p.GetScaleX()) * t + p.GetScaleX();
    const double y = (n.GetScaleY() - p.GetScaleY()) * t + p.GetScaleY();
    const double z = (n.GetScaleZ() - p.GetScaleZ()) * t + p.GetScaleZ();
    s.SetScaleX(x);
    s.SetScaleY(y);
    s.SetScaleZ(z);
  }
  void Hold(const TqzSeqJoint& p, TqzSeqJoint& s) const {
    const double x = p.GetScaleX(), y = p.GetScaleY(), z = p.GetScaleZ();
    s.SetScaleX(x);
    s.SetScaleY(y);
    s.SetScaleZ(z);
  }
};

// One pass over the pelvis samples (one per frame, in frame order) for one channel: every sample
// without a key gets the interpolation between the previous and the next key, or the previous
// key's value after the last one, and becomes a key. Samples filled here lie behind the cursor,
// so the forward search sees only the original keys; once it has found none, none can follow, and
// it is not repeated (which keeps a long tail without keys linear).
template <typename TChannel>
void FillPelvisChannel(const std::vector<TqzSeqJoint*>& Pelvis, const std::vector<int32_t>& Numbers,
                       const TChannel& Channel) {
  const size_t count = Pelvis.size();
  size_t p = 0, n = 0;
  bool noLaterKey = false;
  for (size_t f = 0; f < count; ++f) {
    TqzSeqJoint& s = *Pelvis[f];
    if (Channel.Key(s)) {
      p = n = f;
      continue;
    }
    if (Numbers[n] <= Numbers[p] && !noLaterKey) {
      size_t k = f + 1;
      while (k < count && !Channel.Key(*Pelvis[k])) ++k;
      if (k < count)
        n = k;
      else
        noLaterKey = true;
    }
    if (Numbers[p] < Numbers[n]) {
      // 64-bit differences: frame numbers may lie at both ends of the 32-bit range.
      const double t = static_cast<double>(int64_t{Numbers[f]} - Numbers[p]) /
                       static_cast<double>(int64_t{Numbers[n]} - Numbers[p]);
      Channel.Blend(*Pelvis[p], *Pelvis[n], t, s);
    } else {
      Channel.Hold(*Pelvis[p], s);
    }
    Channel.Key(s) = true;
  }
}

bool HasLocationOrRotationKey(const TqzSeqJoint& j) {
  return j.HasLocationX || j.HasLocationY || j.HasLocationZ || j.HasRotation;
}

}  // namespace

bool TqzSeqAnim::Normalise() {
  const int frameCount = FrameCount();
  const int jointCount = JointCount();
  if (frameCount == 0 || jointCount == 0) return false;

  const int pelvisIndex = JointIndex("pelvis");
  const size_t last = static_cast<size_t>(frameCount) - 1;
  std::vector<int32_t> numbers(static_cast<size_t>(frameCount));
  std::vector<TqzSeqJoint*> pelvis(pelvisIndex >= 0 ? static_cast<size_t>(frameCount) : 0);
  std::vector<int> firstSlots, lastSlots, slots;
  // Joints that hold a location or rotation key in a frame strictly between the first and the last.
  std::vector<char> keyedInBetween(static_cast<size_t>(jointCount), 0);

  // One pass over the frames does the root location and the completion. Within a frame the
  // pelvis sample is added before the others, then the rest in definition order, as the two
  // separate steps (root location for all frames, then completion) would add them.
  for (size_t f = 0; f < static_cast<size_t>(frameCount); ++f) {
    TqzSeqFrame& frame = *FrameAt(static_cast<int>(f));
    numbers[f] = frame.FrameNumber;
    MapFrameSamples(*this, frame, slots);
    // One allocation for all the samples this frame is missing.
    const auto missing = std::count(slots.begin(), slots.end(), -1);
    if (missing > 0) frame.Joints.Reserve(frame.Joints.Count() + static_cast<int>(missing));
    if (pelvisIndex >= 0 && slots[static_cast<size_t>(pelvisIndex)] < 0) {
      slots[static_cast<size_t>(pelvisIndex)] = frame.Joints.Count();
      frame.Joints.Append(JointDefs.Name(pelvisIndex));
    }
    for (int d = 0; d < jointCount; ++d) {
      if (slots[static_cast<size_t>(d)] >= 0) continue;
      slots[static_cast<size_t>(d)] = frame.Joints.Count();
      frame.Joints.Append(JointDefs.Name(d));
    }
    // The frame gets no more samples from here on, so pointers into it stay valid.
    if (pelvisIndex >= 0) {
      TqzSeqJoint& s = frame.Joints.At(slots[static_cast<size_t>(pelvisIndex)]);
      s.Location = TVec3{frame.LocationX, frame.LocationY, frame.LocationZ};
      s.HasLocationX = frame.HasLocationX;
      s.HasLocationY = frame.HasLocationY;
      s.HasLocationZ = frame.HasLocationZ;
      pelvis[f] = &s;
    }
    if (f > 0 && f < last) {
      for (int d = 0; d < jointCount; ++d)
        if (HasLocationOrRotationKey(frame.Joints.At(slots[static_cast<size_t>(d)])))
          keyedInBetween[static_cast<size_t>(d)] = 1;
    }
    if (f == 0) firstSlots = slots;
    if (f == last) lastSlots = slots;
  }

  // The first frame becomes a key of every joint, with the values it holds.
  TqzSeqFrame& first = *FrameAt(0);
  for (int d = 0; d < jointCount; ++d) {
    TqzSeqJoint& s = first.Joints.At(firstSlots[static_cast<size_t>(d)]);
    s.HasLocation = s.HasLocationX = s.HasLocationY = s.HasLocationZ = true;
    s.HasRotation = true;
    if (JointDefs.At(d).HasScale) s.HasScale = true;
  }

  if (pelvisIndex >= 0) {
    FillPelvisChannel(pelvis, numbers, TLocationChannel{&TVec3::x, &TqzSeqJoint::HasLocationX});
    FillPelvisChannel(pelvis, numbers, TLocationChannel{&TVec3::y, &TqzSeqJoint::HasLocationY});
    FillPelvisChannel(pelvis, numbers, TLocationChannel{&TVec3::z, &TqzSeqJoint::HasLocationZ});
    FillPelvisChannel(pelvis, numbers, TRotationChannel{});
    FillPelvisChannel(pelvis, numbers, TScaleChannel{});
    // The filling gave the pelvis keys where it had none: look at its frames again.
    for (size_t f = 1; f < last; ++f)
      if (HasLocationOrRotationKey(*pelvis[f])) keyedInBetween[static_cast<size_t>(pelvisIndex)] = 1;
  }

  // A joint keyed only in the first frame holds that pose to the end: the last frame gets a copy.
  if (frameCount >= 2) {
    TqzSeqFrame& lastFrame = *FrameAt(static_cast<int>(last));
    for (int d = 0; d < jointCount; ++d) {
      if (!HasLocationOrRotationKey(JointDefs.At(d)) || keyedInBetween[static_cast<size_t>(d)]) continue;
      TqzSeqJoint& target = lastFrame.Joints.At(lastSlots[static_cast<size_t>(d)]);
      if (HasLocationOrRotationKey(target)) continue;
      const TqzSeqJoint& source = first.Joints.At(firstSlots[static_cast<size_t>(d)]);
      target.SetRotation(source.Rotation);
      target.Location = source.Location;
      target.HasLocation = target.HasLocationX = target.HasLocationY = target.HasLocationZ = true;
      target.HasRotation = true;
    }
  }
  return true;
}

}  // namespace kalivor

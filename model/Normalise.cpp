#include <algorithm>
#include <cstdint>
#include <vector>

#include "model/Resample.h"
#include "model/SeqAnimation.h"
#include "model/StoreAccess.h"

namespace kalivor {

namespace {

// The five channels that the pelvis is filled in, each with its key flag, its blend between two
// keys and its hold after the last key. Blend and Hold may get P as the very sample S they fill
// (the first frame without a key of its own), so they read everything before they write.

struct TLocationChannel {
  double TVec3::*Component;
  bool TSeqJoint::*Flag;
  bool& Key(TSeqJoint& s) const { return s.*Flag; }
  void Blend(const TSeqJoint& p, const TSeqJoint& n, double t, TSeqJoint& s) const {
    const double a = p.Location.*Component, b = n.Location.*Component;
    s.Location.*Component = a + (b - a) * t;
  }
  void Hold(const TSeqJoint& p, TSeqJoint& s) const { s.Location.*Component = p.Location.*Component; }
};

struct TRotationChannel {
  bool& Key(TSeqJoint& s) const { return s.HasRotation; }
  void Blend(const TSeqJoint& p, const TSeqJoint& n, double t, TSeqJoint& s) const {
    TQuaternion from = p.Rotation, to = n.Rotation;
    QuatNormalise(from);
    QuatNormalise(to);
    s.SetRotation(QuatSlerp(from, to, t));
  }
  // The previous key as it is, not normalised.
  void Hold(const TSeqJoint& p, TSeqJoint& s) const { s.SetRotation(p.Rotation); }
};

// Scales are read through the getters, so a filled scale is never exactly 0.
struct TScaleChannel {
  bool& Key(TSeqJoint& s) const { return s.HasScale; }
  void Blend(const TSeqJoint& p, const TSeqJoint& n, double t, TSeqJoint& s) const {
    const double x = (n.GetScaleX() - p.GetScaleX()) * t + p.GetScaleX();
    const double y = (n.GetScaleY() - p.GetScaleY()) * t + p.GetScaleY();
    const double z = (n.GetScaleZ() - p.GetScaleZ()) * t + p.GetScaleZ();
    s.SetScaleX(x);
    s.SetScaleY(y);
    s.SetScaleZ(z);
  }
  void Hold(const TSeqJoint& p, TSeqJoint& s) const {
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
void FillPelvisChannel(std::vector<TSeqJoint>& Pelvis, const std::vector<int32_t>& Numbers, const TChannel& Channel) {
  const size_t count = Pelvis.size();
  size_t p = 0, n = 0;
  bool noLaterKey = false;
  for (size_t f = 0; f < count; ++f) {
    TSeqJoint& s = Pelvis[f];
    if (Channel.Key(s)) {
      p = n = f;
      continue;
    }
    if (Numbers[n] <= Numbers[p] && !noLaterKey) {
      size_t k = f + 1;
      while (k < count && !Channel.Key(Pelvis[k])) ++k;
      if (k < count)
        n = k;
      else
        noLaterKey = true;
    }
    if (Numbers[p] < Numbers[n]) {
      // 64-bit differences: frame numbers may lie at both ends of the 32-bit range.
      const double t = static_cast<double>(int64_t{Numbers[f]} - Numbers[p]) /
                       static_cast<double>(int64_t{Numbers[n]} - Numbers[p]);
      Channel.Blend(Pelvis[p], Pelvis[n], t, s);
    } else {
      Channel.Hold(Pelvis[p], s);
    }
    Channel.Key(s) = true;
  }
}

void MarkFirstFrameKeys(TSeqJoint& s, const TSeqJoint& Definition) {
  s.HasLocation = s.HasLocationX = s.HasLocationY = s.HasLocationZ = true;
  s.HasRotation = true;
  if (Definition.HasScale) s.HasScale = true;
}

void CopyPose(const TSeqJoint& Source, TSeqJoint& Target) {
  Target.SetRotation(Source.Rotation);
  Target.Location = Source.Location;
  Target.HasLocation = Target.HasLocationX = Target.HasLocationY = Target.HasLocationZ = true;
  Target.HasRotation = true;
}

}  // namespace

bool HasLocationOrRotationKey(const TSeqJoint& j) {
  return j.HasLocationX || j.HasLocationY || j.HasLocationZ || j.HasRotation;
}

void CheckResamplingLimit(const TSeqAnimation& Anim) {
  const int64_t samples = int64_t{Anim.FrameCount()} * Anim.JointCount();
  if (samples > Anim.SampleLimit)
    throw ESeqError("Too many samples to resample: " + std::to_string(Anim.FrameCount()) + " frames of " +
                    std::to_string(Anim.JointCount()) + " joints exceed the limit of " +
                    std::to_string(Anim.SampleLimit));
}

TJointResampling::TJointResampling(const TSeqAnimation& Anim, int Joint)
    : Anim(Anim), Column(Anim.Timeline(Joint)), Definition(Anim.Joints().At(Joint)) {
  const int frames = Anim.FrameCount();
  const int last = frames - 1;
  First = Stored(0);
  MarkFirstFrameKeys(First, Definition);
  if (frames < 2) return;
  bool keyedInBetween = false;
  for (int k = Column.LowerBound(1); k < Column.Count() && Column.FramePosition(k) < last && !keyedInBetween; ++k)
    keyedInBetween = (Column.Flags(k) & kLocationOrRotationKeys) != 0;
  Last = Stored(last);
  // A joint keyed only in the first frame holds that pose to the end: the last frame gets a copy.
  CopyToLast = HasLocationOrRotationKey(Definition) && !keyedInBetween && !HasLocationOrRotationKey(Last);
  if (CopyToLast) CopyPose(First, Last);
}

TSeqJoint TJointResampling::Stored(int Frame) const {
  const int k = Column.Find(Frame);
  return k < 0 ? TSeqJoint() : Column.Sample(k);
}

TSeqJoint TJointResampling::At(int Frame) const {
  if (Frame == 0) return First;
  if (Frame == Anim.FrameCount() - 1) return Last;
  return Stored(Frame);
}

void ResamplePelvis(const TSeqAnimation& Anim, int Pelvis, std::vector<TSeqJoint>& Out) {
  const int frames = Anim.FrameCount();
  const TJointTimeline& column = Anim.Timeline(Pelvis);
  Out.assign(static_cast<size_t>(frames), TSeqJoint());
  std::vector<int32_t> numbers(static_cast<size_t>(frames));
  for (int k = 0; k < column.Count(); ++k) Out[static_cast<size_t>(column.FramePosition(k))] = column.Sample(k);
  for (int f = 0; f < frames; ++f) {
    const TSeqFrame& frame = *Anim.FrameAt(f);
    numbers[static_cast<size_t>(f)] = frame.FrameNumber;
    TSeqJoint& s = Out[static_cast<size_t>(f)];
    s.Location = TVec3{frame.LocationX, frame.LocationY, frame.LocationZ};
    s.HasLocationX = frame.HasLocationX;
    s.HasLocationY = frame.HasLocationY;
    s.HasLocationZ = frame.HasLocationZ;
  }
  // Keys in between as the figure's location gave them, before the first frame is marked.
  bool keyedInBetween = false;
  for (int f = 1; f + 1 < frames && !keyedInBetween; ++f) keyedInBetween = HasLocationOrRotationKey(Out[static_cast<size_t>(f)]);
  MarkFirstFrameKeys(Out[0], Anim.Joints().At(Pelvis));
  FillPelvisChannel(Out, numbers, TLocationChannel{&TVec3::x, &TSeqJoint::HasLocationX});
  FillPelvisChannel(Out, numbers, TLocationChannel{&TVec3::y, &TSeqJoint::HasLocationY});
  FillPelvisChannel(Out, numbers, TLocationChannel{&TVec3::z, &TSeqJoint::HasLocationZ});
  FillPelvisChannel(Out, numbers, TRotationChannel{});
  FillPelvisChannel(Out, numbers, TScaleChannel{});
  if (frames < 2) return;
  // The filling gave the pelvis keys where it had none: look at its frames again.
  for (int f = 1; f + 1 < frames && !keyedInBetween; ++f) keyedInBetween = HasLocationOrRotationKey(Out[static_cast<size_t>(f)]);
  TSeqJoint& last = Out.back();
  if (HasLocationOrRotationKey(Anim.Joints().At(Pelvis)) && !keyedInBetween && !HasLocationOrRotationKey(last))
    CopyPose(Out[0], last);
}

bool TSeqAnimation::Normalise() {
  const int frameCount = FrameCount();
  const int jointCount = JointCount();
  if (frameCount == 0 || jointCount == 0) return false;
  CheckResamplingLimit(*this);
  const int pelvisIndex = JointIndex("pelvis");
  const auto frames = static_cast<size_t>(frameCount);

  // The frames' own orders: the samples each frame lacks are added after the ones it has, the
  // pelvis first, then the others in definition order. A frame in the plain order lists them
  // last (in definition order), unless the pelvis must come before a joint that precedes it.
  std::vector<int32_t> held(frames, 0), heldBeforePelvis(frames, 0);
  for (int j = 0; j < jointCount; ++j) {
    const TJointTimeline& column = Timeline(j);
    for (int k = 0; k < column.Count(); ++k) {
      const auto f = static_cast<size_t>(column.FramePosition(k));
      ++held[f];
      if (j < pelvisIndex) ++heldBeforePelvis[f];
    }
  }
  std::vector<char> addedLast(frames, 0);
  std::vector<std::pair<int32_t, int32_t>> order;
  for (size_t f = 0; f < frames; ++f) {
    if (held[f] == jointCount) continue;
    const int frame = static_cast<int>(f);
    const bool pelvisMissing = pelvisIndex >= 0 && !HasSample(frame, pelvisIndex);
    if (TSeqStoreAccess::IsPlain(*this, frame) && !(pelvisMissing && heldBeforePelvis[f] < pelvisIndex)) {
      addedLast[f] = 1;
      TSeqStoreAccess::MarkTail(*this, frame, jointCount - 1);
      continue;
    }
    TSeqStoreAccess::FrameOrder(*this, frame, order);
    std::vector<char> present(static_cast<size_t>(jointCount), 0);
    for (const auto& entry : order) present[static_cast<size_t>(entry.first)] = 1;
    if (pelvisMissing) {
      order.emplace_back(pelvisIndex, -1);
      present[static_cast<size_t>(pelvisIndex)] = 1;
    }
    for (int j = 0; j < jointCount; ++j)
      if (!present[static_cast<size_t>(j)]) order.emplace_back(j, -1);
    TSeqStoreAccess::SetFrameOrder(*this, frame, order);
    TSeqStoreAccess::SetLastJoint(*this, frame, jointCount - 1);
  }

  // Every joint's timeline becomes one of all frames, with the values the resampling gives.
  std::vector<TSeqJoint> pelvis;
  if (pelvisIndex >= 0) ResamplePelvis(*this, pelvisIndex, pelvis);
  for (int j = 0; j < jointCount; ++j) {
    std::vector<double> rotations(4 * frames), locations(3 * frames), scales(3 * frames);
    std::vector<uint8_t> flags(frames);
    const TJointTimeline& stored = Timeline(j);
    const auto put = [&](size_t f, const TSeqJoint& s) {
      const TQuaternion& q = s.Rotation;
      rotations[4 * f] = q.x;
      rotations[4 * f + 1] = q.y;
      rotations[4 * f + 2] = q.z;
      rotations[4 * f + 3] = q.w;
      locations[3 * f] = s.Location.x;
      locations[3 * f + 1] = s.Location.y;
      locations[3 * f + 2] = s.Location.z;
      scales[3 * f] = s.Scale.x;
      scales[3 * f + 1] = s.Scale.y;
      scales[3 * f + 2] = s.Scale.z;
      const int k = stored.Find(static_cast<int>(f));
      const bool listedLast = k >= 0 ? stored.ListedLast(k) : addedLast[f] != 0;
      flags[f] = static_cast<uint8_t>(SampleFlags(s) | (listedLast ? 64 : 0));
    };
    if (j == pelvisIndex) {
      for (size_t f = 0; f < frames; ++f) put(f, pelvis[f]);
    } else {
      const TJointResampling resampling(*this, j);
      for (size_t f = 0; f < frames; ++f) put(f, resampling.At(static_cast<int>(f)));
    }
    TSeqStoreAccess::Column(*this, j).Adopt({}, std::move(rotations), std::move(locations), std::move(scales),
                                           std::move(flags));
  }
  return true;
}

}  // namespace kalivor

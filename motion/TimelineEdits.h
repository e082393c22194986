#pragma once

// The edits of an animation's timeline that animators ask for, as undoable edits (TSeqEdit): each
// Apply keeps the least that its Revert needs to put the animation back bit for bit, and a refused
// Apply changes nothing and says why (Refusal). Frame numbers are the viewer's (after its
// rebasing); times between frames are read as the pose evaluation reads them (ChannelSampler.h).

#include <cstdint>
#include <string>
#include <vector>

#include "model/EditInverses.h"
#include "model/SeqAnimation.h"
#include "motion/FrameRebuild.h"
#include "motion/SampleChanges.h"

namespace kalivor {

class TTimelineEdit : public TSeqEdit {
 public:
  // After a refused Apply: the reason, as a sentence for the user.
  const std::string& Refusal() const { return Reason; }

 protected:
  bool Refuse(std::string Why) {
    Reason = std::move(Why);
    return false;
  }
  std::string Reason;
};

// Keeps the frames First to Last, every key among them exactly as it was; their numbers stay.
// Where the range cuts between the keys of a channel, keys are added at First and at Last (frames
// are added there when the animation has none) with the channel's values there, so that the poses
// from First to Last do not change: joint rotations, locations and scales, the figure's location
// and rotation and the other end groups. Refused when First > Last or when no frame of the
// animation lies between them. Keeps the frames that go and the keys added.
class TCropEdit final : public TTimelineEdit {
 public:
  TCropEdit(int32_t First, int32_t Last) : First(First), Last(Last) {}
  bool Apply(TSeqAnimation& Anim) override;
  void Revert(TSeqAnimation& Anim) override { Rebuild.Revert(Anim); }
  bool Changed() const override { return Rebuild.Changed(); }

 private:
  int32_t First, Last;
  TFrameRebuild Rebuild;
};

// Plays the animation backwards: the frame numbered n becomes first + last - n, with all its keys
// and channels. Its own inverse: keeps nothing.
class TReverseEdit final : public TTimelineEdit {
 public:
  bool Apply(TSeqAnimation& Anim) override;
  void Revert(TSeqAnimation& Anim) override;
  bool Changed() const override { return Differs; }

 private:
  bool Differs = false;
};

// The name of the left or right partner of a joint tag, in the letter case pattern of Name
// ("RtShoulder" -> "LfShoulder"); Name itself for a joint without a partner among the tags (back,
// head, obj, names that are no tag).
std::string MirroredJointName(const std::string& Name);

// A joint's rotation and location reflected across the figure's left-right plane, as TMirrorEdit
// reflects them: (x, y, z, w) -> (x, -y, -z, w) and x -> -x, a zero keeping its sign.
TQuaternion MirroredJointRotation(const TQuaternion& q);
TVec3 MirroredJointLocation(const TVec3& v);

// Mirrors the animation across the figure's left-right plane (x -> -x): every joint with a partner
// among the tags takes its partner's name (both swap when both are there), samples spelt otherwise
// in a frame too; joint rotations (x, y, z, w) -> (x, -y, -z, w), joint locations x -> -x, the
// figure's rotation (w, x, y, z) -> (w, x, -y, -z) and its location x -> -x. A zero keeps its sign,
// so that mirroring makes no "-0". End groups 5 to 9 and scales stay. Its own inverse: keeps
// nothing.
class TMirrorEdit final : public TTimelineEdit {
 public:
  bool Apply(TSeqAnimation& Anim) override;
  void Revert(TSeqAnimation& Anim) override { Apply(Anim); }
  bool Changed() const override { return Differs; }

 private:
  bool Differs = false;
};

// Resamples the animation to new frame times. Speed F plays it F times as fast (the duration is
// divided by F and rounded up to whole frame numbers); the first frame stays. A frame of the result
// at number u shows the animation at first + (u - first) x F (the last frame may show a little
// beyond the last, where the last pose holds).
// - Rate N (frames per second, 0: not given): the new frames stand every FramesPerSecond / N frame
//   numbers from the first, and one at the end; N may not exceed FramesPerSecond (30 for a binary
//   SEQ, 1000 for a text SEQ).
// - Without a rate, the new frames are the animation's own frames moved in time (frames that would
//   fall on one number become one).
// Every channel gets keys at every new frame from its value there; a frame of the result that
// stands where an old frame stood carries that frame over as it is, and old keys that fall between
// frames of the result leave keys in the frames around them (FrameRebuild.h). At speed 1 without a
// rate, and at the rate at which the frames already stand, nothing changes. Refused when the
// result would hold more than the animation's SampleLimit of frames x joints, or end beyond the
// 32-bit frame numbers. Keeps the old frames that go, the old numbers and the keys added.
class TRetimeEdit final : public TTimelineEdit {
 public:
  TRetimeEdit(double Speed, double Rate) : Speed(Speed), Rate(Rate) {}
  bool Apply(TSeqAnimation& Anim) override;
  void Revert(TSeqAnimation& Anim) override { Rebuild.Revert(Anim); }
  bool Changed() const override { return Rebuild.Changed(); }

 private:
  double Speed, Rate;
  TFrameRebuild Rebuild;
};

// Blends the last Frames frames (all but the first, when there are fewer) towards the first pose, so
// that the animation loops without a jump: at each of them every joint's rotation and location and
// the figure's location and rotation, for the channels that have keys, become a key blended from
// their value there towards their value in the first frame, with the weight 3u^2 - 2u^3 of u, the
// frame's time from the last frame before the blend (0) to the last frame (1). The last frame's pose
// then is the first's. Refused with fewer than two frames or Frames below 1. Keeps the samples and
// channels it changed.
class TKnitLoopEdit final : public TTimelineEdit {
 public:
  explicit TKnitLoopEdit(int Frames) : Frames(Frames) {}
  bool Apply(TSeqAnimation& Anim) override;
  void Revert(TSeqAnimation& Anim) override { Changes.Revert(Anim); }
  bool Changed() const override { return !Changes.Empty(); }

 private:
  int Frames;
  TSampleChanges Changes;
};

// Negates rotation keys so that consecutive rotation keys of each joint, and of the figure, have a
// dot product of 0 or more: the same rotations, without the jumps of players that blend the
// components. Keeps which keys it negated.
class TUnflipEdit final : public TTimelineEdit {
 public:
  bool Apply(TSeqAnimation& Anim) override;
  void Revert(TSeqAnimation& Anim) override;
  bool Changed() const override { return !Negated.empty() || !NegatedFigure.empty(); }
  // Keys negated by the last Apply.
  size_t NegatedCount() const { return Negated.size() + NegatedFigure.size(); }

 private:
  std::vector<std::pair<int32_t, int32_t>> Negated;  // (joint, frame position)
  std::vector<int32_t> NegatedFigure;                // frame positions
};

// Deletes every joint that is not among the first TagCount joint tags (30 or 42): the joints that
// a text save with those tags leaves out. Keeps the deleted joints.
class TDropUntaggedEdit final : public TTimelineEdit {
 public:
  explicit TDropUntaggedEdit(int TagCount) : TagCount(TagCount) {}
  bool Apply(TSeqAnimation& Anim) override;
  void Revert(TSeqAnimation& Anim) override;
  bool Changed() const override { return !Removed.empty(); }
  // Joints deleted by the last Apply.
  size_t DroppedCount() const { return Removed.size(); }

 private:
  int TagCount;
  std::vector<TRemovedJoint> Removed;  // in the order taken: the last position first
};

}  // namespace kalivor

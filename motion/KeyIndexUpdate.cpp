/*
 * Brings a key index in line with an edited animation by redoing only what the scope names: the
 * frame list, the figure's tracks, or each listed joint's rotation track. A whole scope or a
 * changed joint count falls back to BuildKeyIndex. The per-joint pass repeats the builder's
 * count-then-reserve walk.
 */
#include "motion/KeyIndexUpdate.h"

#include "model/SeqAnimation.h"
#include "motion/KeyIndexBuilder.h"

namespace kalivor {

void UpdateKeyIndex(TKeyIndex& Index, const TSeqAnimation& Anim, const TEditScope& Scope) {
  // A changed joint count would leave the per-joint tracks misaligned with the animation's
  // positions.
  if (Scope.Whole || Index.JointCount() != Anim.JointCount()) {
    Index = BuildKeyIndex(Anim);
    return;
  }
  if (Scope.Frames) {
    Index.ClearFrames();
    Index.ReserveFrames(static_cast<size_t>(Anim.FrameCount()));
    for (int p = 0; p < Anim.FrameCount(); ++p) Index.AddFrame(Anim.FrameNumber(p));
  }
  if (Scope.Figure) {
    // Emptied first, since Add only appends and expects ascending frames.
    for (int axis = 0; axis < 3; ++axis) Index.FigureLocation(axis) = TScalarTrack();
    Index.FigureRotation() = TRotationTrack();
    for (int p = 0; p < Anim.FrameCount(); ++p) {
      const TSeqFrame& frame = *Anim.FrameAt(p);
      const int32_t number = frame.FrameNumber;
      if (frame.HasLocationX) Index.FigureLocation(0).Add(number, frame.LocationX);
      if (frame.HasLocationY) Index.FigureLocation(1).Add(number, frame.LocationY);
      if (frame.HasLocationZ) Index.FigureLocation(2).Add(number, frame.LocationZ);
      if (frame.HasRotation) Index.FigureRotation().Add(number, frame.FigureRotation());
    }
  }
  for (const int32_t joint : Scope.Joints) {
    const TJointTimeline& samples = Anim.Timeline(joint);
    size_t keys = 0;
    for (int k = 0; k < samples.Count(); ++k) keys += samples.HasRotation(k) ? 1 : 0;
    // A fresh track replaces the old one, so keys the edit removed don't linger.
    TRotationTrack track;
    track.Reserve(keys);
    for (int k = 0; k < samples.Count(); ++k)
      if (samples.HasRotation(k)) track.Add(Anim.FrameNumber(samples.FramePosition(k)), samples.Rotation(k));
    Index.JointRotation(joint) = std::move(track);
  }
}

}  // namespace kalivor

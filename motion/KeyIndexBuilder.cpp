// Everything that the pose evaluation knows of the model's storage is in this file.

#include "motion/KeyIndexBuilder.h"

#include <cmath>

#include "model/SeqAnimation.h"

namespace kalivor {

TKeyIndex BuildKeyIndex(const TSeqAnimation& Anim) {
  const TJointList& definitions = Anim.Joints();
  const int jointCount = definitions.Count();
  const int frameCount = Anim.FrameCount();
  std::vector<std::string> names;
  names.reserve(static_cast<size_t>(jointCount));
  for (int j = 0; j < jointCount; ++j) names.push_back(definitions.Name(j));
  // A fresh animation has no rate yet; a loaded one has 30 (binary) or 1000 (text).
  const double rate = std::isfinite(Anim.FramesPerSecond) && Anim.FramesPerSecond > 0
                          ? Anim.FramesPerSecond
                          : (Anim.FileKind == 2 ? 1000.0 : 30.0);
  TKeyIndex index;
  index.Reset(std::move(names), rate);
  index.ReserveFrames(static_cast<size_t>(frameCount));
  for (int i = 0; i < frameCount; ++i) {
    const TSeqFrame& frame = *Anim.FrameAt(i);
    const int32_t number = frame.FrameNumber;
    index.AddFrame(number);
    if (frame.HasLocationX) index.FigureLocation(0).Add(number, frame.LocationX);
    if (frame.HasLocationY) index.FigureLocation(1).Add(number, frame.LocationY);
    if (frame.HasLocationZ) index.FigureLocation(2).Add(number, frame.LocationZ);
    if (frame.HasRotation)
      index.FigureRotation().Add(number, frame.FigureRotation());
  }
  // Each joint's keys are a walk along its timeline, in frame order; samples without a rotation
  // key are fillers. Every track gets room for exactly its keys.
  for (int j = 0; j < jointCount; ++j) {
    const TJointTimeline& samples = Anim.Timeline(j);
    size_t keys = 0;
    for (int k = 0; k < samples.Count(); ++k) keys += samples.HasRotation(k) ? 1 : 0;
    TRotationTrack& track = index.JointRotation(j);
    track.Reserve(keys);
    for (int k = 0; k < samples.Count(); ++k)
      if (samples.HasRotation(k)) track.Add(Anim.FrameNumber(samples.FramePosition(k)), samples.Rotation(k));
  }
  for (int j = 0; j < jointCount; ++j) index.JointRotation(j).ShrinkIfSparse();
  return index;
}

}  // namespace kalivor

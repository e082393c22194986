// Everything that motion/ knows of the model's storage is in this file.

#include "motion/KeyIndexBuilder.h"

#include <cmath>

#include "model/qzSeq.h"
#include "model/qzSeqSampleSlots.h"

namespace kalivor {

TKeyIndex BuildKeyIndex(const TqzSeqAnim& Anim) {
  std::vector<std::string> names;
  names.reserve(static_cast<size_t>(Anim.JointCount()));
  for (int j = 0; j < Anim.JointCount(); ++j) names.push_back(Anim.JointName(j));
  // A fresh animation has no rate yet; a loaded one has 30 (binary) or 1000 (text).
  const double rate = std::isfinite(Anim.FramesPerSecond) && Anim.FramesPerSecond > 0
                          ? Anim.FramesPerSecond
                          : (Anim.FileKind == 2 ? 1000.0 : 30.0);
  TKeyIndex index;
  index.Reset(std::move(names), rate);
  index.ReserveFrames(static_cast<size_t>(Anim.FrameCount()));

  std::vector<int> slots;
  for (int i = 0; i < Anim.FrameCount(); ++i) {
    const TqzSeqFrame& frame = *Anim.FrameAt(i);
    const int32_t number = frame.FrameNumber;
    index.AddFrame(number);
    MapFrameSamples(Anim, frame, slots);
    for (size_t j = 0; j < slots.size(); ++j) {
      if (slots[j] < 0) continue;
      const TqzSeqJoint& sample = frame.Joints.At(slots[j]);
      if (sample.HasRotation) index.JointRotation(static_cast<int>(j)).Add(number, sample.Rotation);
    }
    if (frame.HasLocationX) index.FigureLocation(0).Add(number, frame.LocationX);
    if (frame.HasLocationY) index.FigureLocation(1).Add(number, frame.LocationY);
    if (frame.HasLocationZ) index.FigureLocation(2).Add(number, frame.LocationZ);
    if (frame.HasRotation)
      index.FigureRotation().Add(number, TQuaternion{frame.RotationX, frame.RotationY, frame.RotationZ, frame.RotationW});
  }
  return index;
}

}  // namespace kalivor

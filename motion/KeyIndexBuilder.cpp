// Everything that motion/ knows of the model's storage is in this file.

#include "motion/KeyIndexBuilder.h"

#include <cmath>

#include "model/qzSeq.h"

namespace kalivor {

TKeyIndex BuildKeyIndex(const TqzSeqAnim& Anim) {
  const TqzJointList& definitions = Anim.Joints();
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
  // Room for a key in every frame, when the frames hold about a sample of every joint: exact for a
  // fully keyed animation and no copying while the tracks grow (the sparse tracks give back what
  // they did not use at the end). Never for a sparse animation, where joints times frames may be
  // far more than the samples that the file holds.
  int64_t samples = 0;
  for (int i = 0; i < frameCount; ++i) samples += Anim.FrameAt(i)->Joints.Count();
  if (static_cast<int64_t>(jointCount) * frameCount <= 2 * samples)
    for (int j = 0; j < jointCount; ++j) index.JointRotation(j).Reserve(static_cast<size_t>(frameCount));

  for (int i = 0; i < frameCount; ++i) {
    const TqzSeqFrame& frame = *Anim.FrameAt(i);
    const int32_t number = frame.FrameNumber;
    index.AddFrame(number);
    int s = 0;
    for (const TqzNamedJoint& sample : frame.Joints) {
      const int position = s++;
      // Fillers are no keys: they need no lookup at all.
      if (!sample.Joint.HasRotation) continue;
      // A sample usually stands at its definition's position, spelled alike; any other is found
      // through the animation's name index.
      const bool inPlace = position < jointCount && (sample.Name == definitions.Name(position) ||
                                                     SameJointName(sample.Name, definitions.Name(position)));
      const int joint = inPlace ? position : Anim.JointIndex(sample.Name);
      if (joint < 0) continue;
      TRotationTrack& track = index.JointRotation(joint);
      // Of two samples of one joint in a frame, the first counts, as for the model's lookups.
      if (!track.Empty() && track.Frames().back() == number) continue;
      track.Add(number, sample.Joint.Rotation);
    }
    if (frame.HasLocationX) index.FigureLocation(0).Add(number, frame.LocationX);
    if (frame.HasLocationY) index.FigureLocation(1).Add(number, frame.LocationY);
    if (frame.HasLocationZ) index.FigureLocation(2).Add(number, frame.LocationZ);
    if (frame.HasRotation)
      index.FigureRotation().Add(number, TQuaternion{frame.RotationX, frame.RotationY, frame.RotationZ, frame.RotationW});
  }
  for (int j = 0; j < jointCount; ++j) index.JointRotation(j).ShrinkIfSparse();
  return index;
}

}  // namespace kalivor

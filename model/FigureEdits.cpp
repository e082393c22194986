// Edits of the figure-level channels: rescaling the figure's distances and making the first
// frame's location and rotation the starting pose.

#include "model/SeqAnimation.h"

namespace kalivor {

void TSeqAnimation::Rescale(double X, double Y, double Z) {
  const int frames = FrameCount();
  for (int p = 0; p < frames; ++p) {
    TSeqFrame* f = FrameAt(p);
    if (!f) continue;
    if (f->HasLocationX) f->LocationX = ToSingle(f->LocationX * X);
    if (f->HasLocationY) f->LocationY = ToSingle(f->LocationY * Y);
    if (f->HasLocationZ) f->LocationZ = ToSingle(f->LocationZ * Z);
  }
}

bool TSeqAnimation::SetFirstFrame() {
  TSeqFrame* f = FirstFrame();
  if (!f) return false;
  f->HasLocationX = true;
  f->HasLocationY = true;
  f->HasLocationZ = true;
  f->HasRotation = true;
  if (EndGroupCount < 4) EndGroupCount = 4;
  return true;
}

bool TSeqAnimation::InitialPositionUnset() const {
  const TSeqFrame* f = FirstFrame();
  return FileKind == 1 && (EndGroupCount > 0 || HasPelvisJoint()) && f &&
         !(f->HasLocationX && f->HasLocationY && f->HasLocationZ && f->HasRotation);
}

}  // namespace kalivor

/*
 * Makes each joint's rotation keys, and then the figure rotation of each frame, continuous by
 * negating every quaternion whose dot product with the last kept one is negative. q and -q stand
 * for the same rotation, so the pose is unchanged. Apply records each negated joint key and each
 * negated figure frame. Revert negates exactly those again and then clears the records, so it
 * belongs after an Apply.
 */
#include "motion/TimelineEdits.h"

#include "motion/QuatAlgebra.h"

namespace kalivor {

namespace {

void NegateFigureRotation(TSeqFrame& f) {
  f.RotationW = -f.RotationW;
  f.RotationX = -f.RotationX;
  f.RotationY = -f.RotationY;
  f.RotationZ = -f.RotationZ;
}

}  // namespace

bool TUnflipEdit::Apply(TSeqAnimation& Anim) {
  // Clearing first keeps the records to this Apply's own negations.
  Reason.clear();
  Negated.clear();
  NegatedFigure.clear();
  // Each key is compared with the previous key as it stands after its own unflip.
  for (int j = 0; j < Anim.JointCount(); ++j) {
    const TJointTimeline& samples = Anim.Timeline(j);
    bool any = false;
    TQuaternion previous{};
    for (int k = 0; k < samples.Count(); ++k) {
      if (!samples.HasRotation(k)) continue;
      TQuaternion q = samples.Rotation(k);
      // A negative dot puts q in the other hemisphere. Example: previous (1,0,0,0) and q
      // (-0.8,0,-0.6,0) give -0.8, so q becomes (0.8,0,0.6,0).
      if (any && QuatDot(previous, q) < 0) {
        TSeqJoint s = samples.Sample(k);
        q = QuatOpposite(q);
        s.Rotation = q;
        Anim.SetSample(samples.FramePosition(k), j, s);
        Negated.emplace_back(j, samples.FramePosition(k));
      }
      // previous takes the possibly negated q, so each comparison is with the key as it now
      // stands.
      previous = q;
      any = true;
    }
  }
  bool any = false;
  TQuaternion previous{};
  for (int p = 0; p < Anim.FrameCount(); ++p) {
    TSeqFrame& f = *Anim.FrameAt(p);
    // Frames without a rotation are skipped and never become previous.
    if (!f.HasRotation) continue;
    if (any && QuatDot(previous, f.FigureRotation()) < 0) {
      NegateFigureRotation(f);
      NegatedFigure.push_back(p);
    }
    previous = f.FigureRotation();
    any = true;
  }
  Negated.shrink_to_fit();
  NegatedFigure.shrink_to_fit();
  return true;
}

// Negation flips sign bits only: a second one gives back every bit.
void TUnflipEdit::Revert(TSeqAnimation& Anim) {
  // The records hold (joint, frame), while Sample and SetSample take the frame first.
  for (const auto& [joint, frame] : Negated) {
    TSeqJoint s = *Anim.Sample(frame, joint);
    s.Rotation = QuatOpposite(s.Rotation);
    Anim.SetSample(frame, joint, s);
  }
  for (const int32_t p : NegatedFigure) NegateFigureRotation(*Anim.FrameAt(p));
  // Emptied, so a second Revert changes nothing.
  Negated = {};
  NegatedFigure = {};
}

}  // namespace kalivor

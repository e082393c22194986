#pragma once

// Random animations for the exports' tests: some of the joint tags (the pelvis not always), sparse
// rotation keys among which exact quarter turns about x and half turns about y, the figure's
// location keyed per axis on some frames and its rotation on others.

#include <cstdint>

#include "model/SeqAnimation.h"

namespace kalivor::test {

struct TRandomAnimationOptions {
  uint8_t Kind = 1;  // 1 binary (frames at 30 per second), 2 text (milliseconds)
  int MinFrames = 20, MaxFrames = 60;
  int MaxKeysPerJoint = 4;
  bool FigureLocation = true;
  bool FigureRotation = true;
};

void MakeRandomAnimation(TSeqAnimation& Anim, uint32_t Seed, const TRandomAnimationOptions& Options = {});

}  // namespace kalivor::test

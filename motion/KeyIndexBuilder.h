#pragma once

// The one place where the pose evaluation reads an animation: its joint names, its frames, the samples' rotation
// keys and the frame-level channels, gathered into a key index in one pass.

#include "motion/KeyIndex.h"

namespace kalivor {

class TSeqAnimation;

// The key index of Anim. A sample is a rotation key when its HasRotation flag is set; samples
// without it (those the binary reader adds to complete each frame, or the resampling's fillers)
// are not keys, whatever rotation they hold. The figure's location has a key on an axis where the
// frame's flag of that axis is set, its rotation where the frame's HasRotation is set. Linear in
// the samples; nothing of Anim is kept.
TKeyIndex BuildKeyIndex(const TSeqAnimation& Anim);

}  // namespace kalivor

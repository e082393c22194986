#pragma once

// `pose`: the pose of the figure at one frame as one JSON object.

#include <ostream>

#include "cli/CliMotion.h"

namespace kalivor::cli {

// Writes {"file", "frame", "joints": [{"name", "parent", "position", "rotation_xyzw", "placed"}]}:
// the drawn joints in skeleton order, then the unplaced ones in the animation's order; names as the
// animation spells them; global positions and rotations after the conventions. On failure writes
// "FILE: message" to Err and nothing to Out. Returns 0 or 1.
int RunPose(const TMotionOptions& Options, double Frame, std::ostream& Out, std::ostream& Err);

}  // namespace kalivor::cli

#pragma once

// Animations and readers shared by the curves' tests.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "geometry/Quaternion.h"
#include "model/SeqAnimation.h"

namespace kalivor::test {

// The rotation of Angle degrees about x.
TQuaternion AboutX(double Degrees);

// A binary animation, frames 1 to Frames (30 per second), one joint "rtelbow" keyed in every frame
// with Rotation(frame) and the figure's location x keyed in every frame with Location(frame).
void BuildKeyedEveryFrame(TSeqAnimation& Anim, int Frames, const std::function<TQuaternion(int)>& Rotation,
                          const std::function<double(int)>& Location);

// A binary animation whose "rtelbow" turns about x from 0 to 300 degrees in keys at frames 1, 4, 10,
// 11, 20, 35 and 36, stored with the signs of Signs (a key stored as -q where the sign is negative);
// the "pelvis" has keys of length 2 (not unit) at 1 and 36, and the figure's location keys on x at
// 1 and 20, on y at 10 only.
void BuildFlippingElbow(TSeqAnimation& Anim, const std::vector<int>& Signs);

struct TDumpedKey {
  int32_t Frame;
  TQuaternion Rotation;  // x, y, z, w as the dump prints them
};

// Runs `dump` on Path in-process and reads back the rotation keys (has_rotation true) of Joint.
std::vector<TDumpedKey> DumpedRotationKeys(const std::string& Path, const std::string& Joint);

}  // namespace kalivor::test

#pragma once

// Rotations as three angles about the coordinate axes, as motion-capture files store them.
//
// Angles are intrinsic and in the order given: for the order Z, X, Y the rotation turns about z
// first, then about the new x, then about the new y, which is the matrix product Rz Rx Ry (and the
// quaternion product qz x qx x qy, Hamilton). Angles are in radians.

#include <array>

#include "geometry/Quaternion.h"

namespace kalivor {

enum class EAxis : unsigned char { X, Y, Z };

// The rotation by Angle about one axis.
TQuaternion QuatAboutAxis(EAxis Axis, double Angle);
// The rotation of three intrinsic angles in the order of Axes: q(Axes[0]) x q(Axes[1]) x q(Axes[2]).
TQuaternion QuatFromEuler(const std::array<EAxis, 3>& Axes, const std::array<double, 3>& Angles);

// Intrinsic angles about z, then x, then y.
struct TEulerZXY {
  double Z = 0, X = 0, Y = 0;
};

// The angles of q (normalised first; a zero or non-finite quaternion is the identity) for the
// order Z, X, Y, chosen among the equivalent triples as the one nearest to Previous (the sum of the
// squared differences), so that a sequence of rotations gives angles without jumps of a turn:
// every angle may leave (-pi, pi] to stay near its predecessor. At gimbal lock (X at +-pi/2, where
// only Z + Y or Z - Y is fixed by the rotation) Y keeps Previous.Y and Z takes the rest. Without
// a previous triple pass the zero triple. The triple reproduces q to within rounding, also at and
// near gimbal lock.
TEulerZXY QuatToEulerZXY(const TQuaternion& q, const TEulerZXY& Previous = {});

}  // namespace kalivor

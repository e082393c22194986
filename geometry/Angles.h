#pragma once

// Angles: degrees and radians, and the wrapping of an angle into one period.

namespace kalivor {

inline constexpr double kDegToRadFactor = 0.017453292519943295;
inline constexpr double kRadToDegFactor = 57.29577951308232;

double DegToRad(double x);
double RadToDeg(double x);
// value reduced into [0, period); 0 and NaN give 0. A tiny negative remainder may yield period.
double WrapAngle(double value, double period);

}  // namespace kalivor

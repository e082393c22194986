#include "geometry/Angles.h"

#include <cmath>

namespace kalivor {

double DegToRad(double x) { return x * kDegToRadFactor; }

double RadToDeg(double x) { return x * kRadToDegFactor; }

double WrapAngle(double value, double period) {
  if (value == 0 || std::isnan(value)) return 0;
  double v = value - period * std::trunc(value / period);
  // Bounded: a remainder below -period cannot occur, but NaN or an infinite period must not spin.
  for (int i = 0; v < 0 && i < 4; ++i) v += period;
  return v;
}

}  // namespace kalivor

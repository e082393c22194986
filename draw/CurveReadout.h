#pragma once

// The value readout of the curves: the channel, the frame and the value under the pointer, and how
// each is written.

#include <QString>

#include "draw/CurveChannels.h"
#include "draw/TimeAxis.h"

namespace kalivor {

struct TCurveReadout {
  // The lane's joint (its position in the key index, -1 for the figure's location) and channel.
  int Joint = -1;
  ECurveChannel Channel = ECurveChannel::QuatX;
  // The whole frame nearest the pointer, and the channel's value there as the curve draws it.
  double Time = 0;
  double Value = 0;
  // "pelvis quaternion y at frame 250: 0.0331", "figure location y at 8.333 s: 0.030 m".
  QString Text;
};

// A value as the readout writes it: four decimals for a quaternion component, two and a degree sign
// for an angle, three (millimetres) and " m" for a location; from 1e15 on, the shortest text.
QString CurveValueText(ECurveChannel Channel, double Value);

// A time as the readout writes it: "frame 250", or in seconds "8.333 s" (when ShownTimeUnit shows
// seconds for FramesPerSecond).
QString CurveTimeText(double Time, ETimeUnit Unit, double FramesPerSecond);

}  // namespace kalivor

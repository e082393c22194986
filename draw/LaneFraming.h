#pragma once

// How a lane of the curves frames its values: the least span a lane shows, the values a channel's
// curve takes over a time window, and the values at a lane's foot and head for its height, with
// room kept at the head for the legend and a margin at the foot.

#include "draw/CurveChannels.h"
#include "draw/CurveSources.h"

namespace kalivor {

struct TValueRange {
  double Low = 0;
  double High = 0;
};

// The least span of values a lane shows: 0.02 for a quaternion component, 2 degrees for the angle
// and the Euler angles, 2 cm for the figure's location. A channel that barely moves is drawn as
// what it is, a nearly flat line, and not blown up to the lane's height.
double LeastValueSpan(ECurveGroup Group);

// The least and greatest value that the curve of Channel takes from From to To (From <= To): its
// keys in that window and its values at both ends. False when Source has no key of Channel.
bool ValueRangeOver(const TCurveSource& Source, ECurveChannel Channel, double From, double To, TValueRange& Range);

// The values at the foot and the head of a lane Height pixels high that shows Values whole: a span
// of at least LeastSpan about their middle (and never one below the spacing of the doubles there),
// drawn from FootMargin pixels above the foot to HeadMargin pixels below the head. In a lane too
// low for both margins they shrink, so that the values keep at least six tenths of the height.
TValueRange FramedValues(TValueRange Values, double LeastSpan, double Height, double HeadMargin, double FootMargin);

}  // namespace kalivor

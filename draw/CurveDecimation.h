#pragma once

// A curve reduced to the pixel columns it is drawn in: its value at each column's edges and the
// least and greatest value within each column. However many keys a column spans, it is drawn with
// a few points, and a key that stands out of its neighbours (a one-frame pop) still reaches the
// column's least or greatest value, so it stays visible at any zoom.

#include <vector>

#include "draw/CurveSources.h"

namespace kalivor {

struct TDecimatedCurve {
  // Columns + 1 values: at the time of each column's left edge, then at the last column's right.
  std::vector<double> Edge;
  // Per column: the least and greatest of its two edges and of the keys strictly inside it.
  std::vector<double> Low;
  std::vector<double> High;

  int Columns() const { return static_cast<int>(Low.size()); }
};

// The curves of the channels of Group (in the group's order) over the times From to To, cut into
// Columns columns of equal length (Columns >= 1, To > From). Curves must hold
// GroupChannelCount(Group) entries; their vectors are reused, so a repeated call allocates nothing.
// Only the channels of Wanted get their least and greatest values. Costs Columns + 1 evaluations
// and one reading of each key in the range (of each wanted channel's keys where the channels do
// not share them).
void DecimateGroup(const TCurveSource& Source, ECurveGroup Group, double From, double To, int Columns,
                   std::span<TDecimatedCurve> Curves, TCurveChannels Wanted = TCurveChannels::All());

}  // namespace kalivor

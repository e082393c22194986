#pragma once

// Where a posed figure touches the ground, the plane y = 0 of the figure's world (the rest pose of
// the built-in skeleton stands on it: its toes end 3 mm above it).
//
// - The points that can touch it are the figure's feet, found by the joint tags. On each side its
//   ankle and its toes (rtankle and rttoes, lfankle and lftoes) that the figure places; a side with
//   neither ends at its knee, or without a knee at its hip, whose end bone reaches where the missing
//   joint would stand. A figure with no joint of either leg (hip, knee, ankle or toes) rests on
//   whatever is lowest: every placed joint counts. Each of these joints gives one point where it
//   stands and, when it has an end bone, one where that bone ends.
// - A point touches the ground from one frame to the next when it is within kContactHeight of the
//   ground (or under it) in both and moves slower than kContactSpeed between them. A foot whose
//   point sweeps along the ground faster than that is swinging, not standing.
//
// How a view uses it (the check, motion/AnimationCheck, does the same): compute FootPoints once per
// figure; pose the figure at consecutive frames of the file (frame numbers a and b, b after a, are
// (b - a) / the key index's FramesPerSecond seconds apart); a point stands on the ground at both a
// and b when TouchesGround(its place at a, its place at b, seconds) holds. A joint touches the
// ground when one of its points does. Whether a point is under the ground is its height alone
// (y < 0; the check warns from kBelowGroundMetres under it). Everything here is in the figure's
// world as EvaluatePose gives it; heights and distances along the ground are the same under any
// TPoseConventions, so a view may pose with its own. Nothing here allocates except FootPoints.

#include <vector>

#include "motion/Figure.h"
#include "motion/PoseEvaluator.h"

namespace kalivor {

// Metres above the ground within which a point can touch it.
inline constexpr double kContactHeight = 0.02;
// Metres per second below which a point near the ground stands on it (a walk's swinging foot moves
// at 2 to 4 m/s, a planted one at none; at 30 frames per second this is 1.7 cm a frame).
inline constexpr double kContactSpeed = 0.5;

struct TContactPoint {
  // Position in the figure's joints.
  int FigureJoint = -1;
  // The end of the joint's end bone rather than the joint itself.
  bool End = false;
};

// The points of Figure that can touch the ground (the rules above), by figure joint in the figure's
// order, a joint's own point before its end.
std::vector<TContactPoint> FootPoints(const TFigure& Figure);

// Where Point stands in Pose (a pose of the figure that FootPoints was given).
TVec3 ContactPointIn(const TPose& Pose, const TContactPoint& Point);

// Whether a point that moved from From to To in Seconds touched the ground all along: both within
// kContactHeight of the ground or under it, and slower than kContactSpeed. False when Seconds is not
// above 0.
bool TouchesGround(const TVec3& From, const TVec3& To, double Seconds);

// The distance between two points along the ground (x and z; their heights do not count).
double GroundDistance(const TVec3& a, const TVec3& b);

}  // namespace kalivor

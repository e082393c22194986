#pragma once

// The keys of a figure's glTF animation: one rotation channel per joint (the rotation of its node:
// the root's global rotation, every other joint's rotation relative to its parent) and one
// translation channel for the root (its position). A key holds the pose at its frame, at the
// frame's time: its seconds from the animation's first frame. Values and times are single
// precision, as the file stores them; so a player that asks for a frame's time as the file holds
// it (the nearest single-precision number) gets that frame's pose.
//
// A glTF reader interpolates a LINEAR rotation channel spherically along the shorter arc between
// the two keys around a time, holds the first key before it and the last after it: for a joint's
// own keys that is what the preview does (TRotationTrack::At), so a channel keeps its joint's keys
// as they are. The root's rotation is the product of two interpolations (the figure's rotation and
// the root's own), each keyed at its own frames, which one LINEAR channel cannot follow between its
// keys. So every channel is checked at the frame times of the export rate (each as the file holds
// a time): in each span between two of its keys where the channel, as a reader interpolates it, is
// more than kGltfRotationTolerance (the largest component difference, up to sign) from the pose
// evaluation at one of those times, the pose is keyed at every one of them (resampled). Two keys half a turn apart (a dot product near 0) have two shorter arcs that the
// rounding of their values may swap: such a span is resampled too.
//
// Each channel holds a key at the animation's first and last frame, so that every channel spans the
// whole animation (and a player's clip lasts as long as the animation). Joints without keys get
// identity keys there. Consecutive rotation keys lie in one hemisphere, so a reader that slerps
// without taking the shorter arc plays the same rotations.

#include <array>
#include <cstdint>
#include <vector>

#include "geometry/Quaternion.h"
#include "motion/FigureMotion.h"
#include "motion/PoseEvaluator.h"

namespace kalivor {

inline constexpr double kGltfRotationTolerance = 1e-6;

struct TGltfRotationChannel {
  std::vector<float> Times;                 // seconds, strictly ascending
  std::vector<std::array<float, 4>> Values;  // x, y, z, w, parallel to Times
  // Key spans in which the pose was keyed at the export rate.
  int ResampledSpans = 0;

  // The rotation at Seconds as a glTF reader interpolates the channel (in double precision from the
  // stored single-precision keys): the shorter-arc slerp between the keys around it, the first
  // key before them, the last after them.
  TQuaternion At(double Seconds) const;
};

struct TGltfTranslationChannel {
  std::vector<float> Times;
  std::vector<std::array<float, 3>> Values;
};

struct TGltfChannels {
  // Parallel to the figure's joints.
  std::vector<TGltfRotationChannel> Rotations;
  TGltfTranslationChannel RootTranslation;
  // Seconds from the first frame to the last.
  double Duration = 0;
  // Keys in all the channels.
  int64_t KeyCount = 0;
};

struct TGltfChannelOptions {
  // Frames per second of the export: the times at which the channels are checked (from the first
  // frame on, one step of 1 / rate seconds at a time, up to the last frame).
  double FramesPerSecond = 30;
  TPoseConventions Conventions;
  // Refuse an animation whose channels would hold more keys than this.
  int64_t MaxKeys = 20'000'000;
};

// The rotation of the Joint-th figure joint's node at frame T: the root's global rotation (the
// figure's rotation and Turn included), every other joint's local rotation, as EvaluatePose.
TQuaternion GltfNodeRotationAt(const TFigureMotion& Motion, int Joint, double T, const TPoseConventions& Conventions);
// The root's position at frame T, as EvaluatePose.
TVec3 GltfRootPositionAt(const TFigureMotion& Motion, double T, const TPoseConventions& Conventions);

// The channels of Motion's animation. Raises ESeqError when the animation has no frames, when a
// position cannot be written as a finite single-precision number (the message names the frame),
// when two keys of a channel fall on one single-precision time (an animation far longer than one
// can time), or when there would be more than Options.MaxKeys keys. The check visits every export
// time of every channel: the caller bounds their product (GltfCheckedTimes).
TGltfChannels BuildGltfChannels(const TFigureMotion& Motion, const TGltfChannelOptions& Options);

// How many export times lie from the first frame up to the last at Rate frames per second (a
// whole number, possibly beyond every integer type).
double GltfExportFrameCount(const TFigureMotion& Motion, double Rate);

}  // namespace kalivor

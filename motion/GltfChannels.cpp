#include "motion/GltfChannels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <string>

#include "model/CodePage.h"
#include "model/SeqAnimation.h"
#include "motion/QuatAlgebra.h"

namespace kalivor {

namespace {

// 180 degrees about y, as the pose evaluation turns the figure.
constexpr TQuaternion kTurn{0, 1, 0, 0};

std::string FrameText(double Frame) {
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", Frame);
  return text;
}

std::string Quoted(const std::string& Name) { return "\"" + CodePageToUtf8(Name) + "\""; }

// The largest component difference of two rotations, up to sign.
double RotationDifference(const TQuaternion& a, const TQuaternion& b) {
  const double plus = std::max({std::fabs(a.x - b.x), std::fabs(a.y - b.y), std::fabs(a.z - b.z), std::fabs(a.w - b.w)});
  const double minus = std::max({std::fabs(a.x + b.x), std::fabs(a.y + b.y), std::fabs(a.z + b.z), std::fabs(a.w + b.w)});
  return std::min(plus, minus);
}

TQuaternion FromStored(const std::array<float, 4>& v) { return {v[0], v[1], v[2], v[3]}; }
std::array<float, 4> Stored(const TQuaternion& q) {
  return {static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z), static_cast<float>(q.w)};
}

// The sorted union of the frames of the given tracks and of First and Last.
std::vector<int32_t> KeyFrames(std::initializer_list<std::span<const int32_t>> Tracks, int32_t First, int32_t Last) {
  std::vector<int32_t> frames{First, Last};
  for (const std::span<const int32_t> track : Tracks) frames.insert(frames.end(), track.begin(), track.end());
  std::sort(frames.begin(), frames.end());
  frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
  return frames;
}

class TChannelBuilder {
 public:
  TChannelBuilder(const TFigureMotion& Motion, const TGltfChannelOptions& Options, int64_t& KeyCount)
      : Motion(Motion), Options(Options), KeyCount(KeyCount) {
    First = Motion.FirstFrame();
    FramesPerSecond = Motion.Keys().FramesPerSecond();
    Step = FramesPerSecond / Options.FramesPerSecond;
  }

  // A frame's time in the file: seconds from the first frame, in single precision.
  float Time(double Frame) const { return static_cast<float>((Frame - First) / FramesPerSecond); }

  // The rotation channel of the Joint-th figure joint, keyed at Frames and resampled where needed.
  TGltfRotationChannel Rotation(int Joint, const std::vector<int32_t>& Frames) const {
    TGltfRotationChannel channel;
    std::vector<double> keyFrames;  // for the messages
    TQuaternion previous;
    auto add = [&](double Frame) {
      const float time = Time(Frame);
      TQuaternion q = GltfNodeRotationAt(Motion, Joint, Frame, Options.Conventions);
      if (!channel.Values.empty() && QuatDot(previous, q) < 0) q = QuatOpposite(q);
      previous = q;
      Count();
      channel.Times.push_back(time);
      channel.Values.push_back(Stored(q));
      keyFrames.push_back(Frame);
    };
    for (size_t i = 0; i < Frames.size(); ++i) {
      const double frame = Frames[i];
      if (i > 0 && SpanMisses(Joint, channel, previous, Frames[i - 1], frame)) {
        ++channel.ResampledSpans;
        ForEachExportTimeWithin(Frames[i - 1], frame, add);
      }
      add(frame);
    }
    RefuseTimesThatMeet(channel.Times, keyFrames, Motion.Figure().Joint(Joint).Name);
    return channel;
  }

  TGltfTranslationChannel RootTranslation(const std::vector<int32_t>& Frames) const {
    TGltfTranslationChannel channel;
    std::vector<double> keyFrames(Frames.begin(), Frames.end());
    for (const int32_t frame : Frames) {
      const float time = Time(frame);
      const TVec3 p = GltfRootPositionAt(Motion, frame, Options.Conventions);
      const std::array<float, 3> stored{static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
      if (!std::isfinite(stored[0]) || !std::isfinite(stored[1]) || !std::isfinite(stored[2]))
        throw ESeqError("frame " + std::to_string(frame) + ": the position of " + Quoted(Motion.Figure().Joint(0).Name) +
                        " is too large for a glTF file");
      Count();
      channel.Times.push_back(time);
      channel.Values.push_back(stored);
    }
    RefuseTimesThatMeet(channel.Times, keyFrames, Motion.Figure().Joint(0).Name);
    return channel;
  }

 private:
  void Count() const {
    if (++KeyCount > Options.MaxKeys)
      throw ESeqError("the glTF animation would hold more than " + std::to_string(Options.MaxKeys) +
                      " keys; a lower export rate or --crop makes it smaller");
  }

  // Calls Visit with every export time strictly between the frames From and To, as the file holds
  // times: an export time that single precision puts on From's or To's time is that key (15 / 30 s
  // computes as 500.00000000000006 ms, a key at 500 ms is at the same time in the file).
  template <typename TVisit>
  void ForEachExportTimeWithin(double From, double To, TVisit&& Visit) const {
    // The export times are First + k * Step, computed so, as a player at the export rate counts.
    const float from = Time(From), to = Time(To);
    double k = std::floor((From - First) / Step);
    for (;; k += 1) {
      const double t = First + k * Step;
      const float time = Time(t);
      if (time <= from) continue;
      if (time >= to) break;
      Visit(t);
    }
  }

  // Whether the channel, interpolated between its last key (Last, at frame From) and the key at
  // frame To, misses the pose at an export time between them.
  bool SpanMisses(int Joint, const TGltfRotationChannel& Channel, const TQuaternion& Last, double From,
                  double To) const {
    const float end = Time(To);
    TQuaternion next = GltfNodeRotationAt(Motion, Joint, To, Options.Conventions);
    if (QuatDot(Last, next) < 0) next = QuatOpposite(next);
    TGltfRotationChannel span;
    span.Times = {Channel.Times.back(), end};
    span.Values = {Channel.Values.back(), Stored(next)};
    bool misses = false;
    ForEachExportTimeWithin(From, To, [&](double t) {
      if (misses) return;
      // A player at the export rate asks for the export time as the file holds times.
      const TQuaternion pose = GltfNodeRotationAt(Motion, Joint, t, Options.Conventions);
      misses = RotationDifference(span.At(Time(t)), pose) > kGltfRotationTolerance;
    });
    return misses;
  }

  // A reader needs strictly ascending times; single precision may round two frames of a long
  // animation to one time.
  static void RefuseTimesThatMeet(const std::vector<float>& Times, const std::vector<double>& Frames,
                                  const std::string& Joint) {
    for (size_t i = 1; i < Times.size(); ++i)
      if (!(Times[i] > Times[i - 1]))
        throw ESeqError("the keys of " + Quoted(Joint) + " at frames " + FrameText(Frames[i - 1]) + " and " +
                        FrameText(Frames[i]) + " fall on one time in a glTF file (single precision)");
  }

  const TFigureMotion& Motion;
  const TGltfChannelOptions& Options;
  int64_t& KeyCount;
  double First = 0;
  double FramesPerSecond = 30;
  double Step = 1;
};

}  // namespace

TQuaternion TGltfRotationChannel::At(double Seconds) const {
  if (Times.empty()) return {};
  const auto after = std::upper_bound(Times.begin(), Times.end(), Seconds,
                                      [](double s, float time) { return s < static_cast<double>(time); });
  if (after == Times.begin()) return QuatUnitOrIdentity(FromStored(Values.front()));
  const auto i = static_cast<size_t>(after - Times.begin()) - 1;
  if (i + 1 >= Times.size()) return QuatUnitOrIdentity(FromStored(Values.back()));
  const double from = Times[i], to = Times[i + 1];
  return QuatSlerp(FromStored(Values[i]), FromStored(Values[i + 1]), (Seconds - from) / (to - from));
}

TQuaternion GltfNodeRotationAt(const TFigureMotion& Motion, int Joint, double T, const TPoseConventions& Conventions) {
  const TFigureJoint& joint = Motion.Figure().Joint(Joint);
  const TQuaternion local = LocalRotationAt(Motion.Keys(), joint.AnimationJoint, T, Conventions);
  if (joint.Parent >= 0) return local;
  const TQuaternion rotation = QuatMultiply(FigureRotationAt(Motion.Keys(), T, Conventions), local);
  return Conventions.Turn ? QuatMultiply(kTurn, rotation) : rotation;
}

TVec3 GltfRootPositionAt(const TFigureMotion& Motion, double T, const TPoseConventions& Conventions) {
  const TVec3 position = Vec3Add(Motion.Figure().Joint(0).Offset, FigureLocationAt(Motion.Keys(), T, Conventions));
  return Conventions.Turn ? QuatRotate(kTurn, position) : position;
}

double GltfExportFrameCount(const TFigureMotion& Motion, double Rate) {
  const double seconds = (static_cast<double>(Motion.LastFrame()) - Motion.FirstFrame()) / Motion.Keys().FramesPerSecond();
  return std::floor(seconds * Rate + 1e-9) + 1;
}

TGltfChannels BuildGltfChannels(const TFigureMotion& Motion, const TGltfChannelOptions& Options) {
  if (Motion.Keys().FrameNumbers().empty()) throw ESeqError("the animation has no frames: nothing to write");
  const TFigure& figure = Motion.Figure();
  const TKeyIndex& keys = Motion.Keys();
  const int32_t first = Motion.FirstFrame(), last = Motion.LastFrame();
  TGltfChannels channels;
  channels.Duration = (static_cast<double>(last) - first) / keys.FramesPerSecond();
  TChannelBuilder builder(Motion, Options, channels.KeyCount);
  channels.Rotations.reserve(static_cast<size_t>(figure.Count()));
  for (int i = 0; i < figure.Count(); ++i) {
    const TFigureJoint& joint = figure.Joint(i);
    const std::span<const int32_t> own =
        joint.AnimationJoint >= 0 ? keys.JointRotation(joint.AnimationJoint).Frames() : std::span<const int32_t>();
    const std::span<const int32_t> figureRotation = joint.Parent < 0 && !Options.Conventions.NoFigureRotation
                                                        ? keys.FigureRotation().Frames()
                                                        : std::span<const int32_t>();
    channels.Rotations.push_back(builder.Rotation(i, KeyFrames({own, figureRotation}, first, last)));
  }
  channels.RootTranslation = builder.RootTranslation(KeyFrames(
      {keys.FigureLocation(0).Frames(), keys.FigureLocation(1).Frames(), keys.FigureLocation(2).Frames()}, first, last));
  return channels;
}

}  // namespace kalivor

#include "motion/KeyReduction.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "motion/QuatAlgebra.h"

namespace kalivor {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The checks stay a hair inside the tolerance, so that the rounding of the pose evaluation's own
// arithmetic cannot carry a pose beyond it.
constexpr double kInside = 1 - 1e-9;
constexpr uint8_t kLocationFlags = kSampleHasLocation | kSampleHasLocationX | kSampleHasLocationY | kSampleHasLocationZ;

// One channel: its keys, and the original values at every frame of the animation from its first
// key to its last (the frames the result is held to), each key's place among those frames.
struct TChannelData {
  bool Rotation = false;
  bool Location = false;
  std::vector<int32_t> Frames;     // the keys' frame numbers
  std::vector<int32_t> Places;     // each key's index among the frames held to
  std::vector<double> Times;       // the frames held to
  std::vector<TQuaternion> KeyRotations, Rotations;  // unit keys; the original at each frame
  std::vector<TVec3> KeyLocations, Locations;
  std::vector<char> Fixed;         // keys that stay whatever the tolerance

  int Count() const { return static_cast<int>(Frames.size()); }
  // Empties every list but keeps its room: one channel's data is reused for the next, so that a long
  // take does not ask the system for fresh memory for every joint.
  void Reset() {
    Rotation = Location = false;
    Frames.clear();
    Places.clear();
    Times.clear();
    KeyRotations.clear();
    Rotations.clear();
    KeyLocations.clear();
    Locations.clear();
    Fixed.clear();
  }
};

// The spherical interpolation from one unit key to the next, with QuatSlerp's own arithmetic (so
// its very bits) and its angle worked out once for all the frames between them.
class TArc {
 public:
  TArc(const TQuaternion& From, const TQuaternion& To) : Source(From), Dest(To) {
    Cosine = From.x * To.x + From.y * To.y + From.z * To.z + From.w * To.w;
    if (!(Cosine >= 0)) {
      Cosine = -Cosine;
      Dest = QuatOpposite(To);
    }
    Curved = (1.0 - Cosine) > GeometryEpsilon;
    if (Curved) {
      Omega = std::atan2(std::sqrt(1.0 - Cosine * Cosine), Cosine);
      SinOmega = std::sin(Omega);
    }
  }
  TQuaternion At(double T) const {
    double scale0 = 1.0 - T, scale1 = T;
    if (Curved) {
      scale0 = std::sin((1.0 - T) * Omega) / SinOmega;
      scale1 = std::sin(T * Omega) / SinOmega;
    }
    TQuaternion r{scale0 * Source.x + scale1 * Dest.x, scale0 * Source.y + scale1 * Dest.y,
                  scale0 * Source.z + scale1 * Dest.z, scale0 * Source.w + scale1 * Dest.w};
    QuatNormalise(r);
    return r;
  }

 private:
  TQuaternion Source, Dest;
  double Cosine = 1, Omega = 0, SinOmega = 1;
  bool Curved = false;
};

TVec3 Lerp(const TVec3& From, const TVec3& To, double T) {
  return {From.x + (To.x - From.x) * T, From.y + (To.y - From.y) * T, From.z + (To.z - From.z) * T};
}

double Distance(const TVec3& a, const TVec3& b) {
  const TVec3 d = Vec3Subtract(a, b);
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// The turn from a to b (unit rotations): the quaternion conj(a) x b, whose real part is the cosine
// of half its angle and whose imaginary part has the sine's length. Both are exact for small turns,
// where an arc cosine of the dot product would lose half the digits.
struct TTurn {
  double Sine2;   // the squared length of the imaginary part
  double Cosine;  // the real part (of either sign: q and -q are one rotation)
};

TTurn TurnBetween(const TQuaternion& a, const TQuaternion& b) {
  const double w = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
  // Products that cancel for a = b are paired, so that a rotation against itself gives exactly 0.
  const double x = (a.w * b.x - a.x * b.w) + (a.z * b.y - a.y * b.z);
  const double y = (a.w * b.y - a.y * b.w) + (a.x * b.z - a.z * b.x);
  const double z = (a.w * b.z - a.z * b.w) + (a.y * b.x - a.x * b.y);
  return {x * x + y * y + z * z, w};
}

// The angle between two unit rotations (either sign), in radians.
double Angle(const TQuaternion& a, const TQuaternion& b) {
  const TTurn turn = TurnBetween(a, b);
  return 2 * std::atan2(std::sqrt(turn.Sine2), std::fabs(turn.Cosine));
}

struct TTolerance {
  double Radians;
  double Metres;
  double HalfTangent2;  // the squared tangent of half the angle, a hair inside; infinite from a half turn on
  double Metres2;       // squared, a hair inside
};

TTolerance MakeTolerance(double Degrees, double Metres) {
  const double radians = Degrees * kPi / 180;
  const double half = std::tan(std::min(radians, kPi) / 2);
  return {radians, Metres, radians >= kPi ? std::numeric_limits<double>::infinity() : half * half * kInside,
          Metres * Metres * kInside * kInside};
}

bool WithinAngle(const TQuaternion& a, const TQuaternion& b, const TTolerance& Tolerance) {
  const TTurn turn = TurnBetween(a, b);
  return turn.Sine2 <= Tolerance.HalfTangent2 * turn.Cosine * turn.Cosine;
}

// The largest difference between the interpolation from key a to key b and the original at the
// frames between them; stops at the first frame beyond the tolerance when Check is set.
struct TFit {
  bool Within = true;
  double Radians = 0;
  double Metres = 0;
};

TFit FitBetween(const TChannelData& C, int a, int b, const TTolerance& Tolerance, bool Check) {
  TFit fit;
  // Unchecked, the largest angle is found as the largest ratio of the squared sine and cosine of the
  // turn's half angle, which grows with it: one arc tangent per stretch instead of one per frame.
  double worst = 0;
  const int from = C.Places[static_cast<size_t>(a)], to = C.Places[static_cast<size_t>(b)];
  if (to - from <= 1) return fit;
  const double fa = C.Frames[static_cast<size_t>(a)], fb = C.Frames[static_cast<size_t>(b)];
  const TArc arc = C.Rotation ? TArc(C.KeyRotations[static_cast<size_t>(a)], C.KeyRotations[static_cast<size_t>(b)])
                              : TArc({}, {});
  for (int e = from + 1; e < to; ++e) {
    const auto i = static_cast<size_t>(e);
    const double t = (C.Times[i] - fa) / (fb - fa);
    if (C.Rotation) {
      const TQuaternion r = arc.At(t);
      if (Check && !WithinAngle(r, C.Rotations[i], Tolerance)) return {false, 0, 0};
      if (!Check) {
        const TTurn turn = TurnBetween(r, C.Rotations[i]);
        worst = std::max(worst, turn.Sine2 / (turn.Cosine * turn.Cosine));
      }
    }
    if (C.Location) {
      const TVec3 d = Vec3Subtract(
          Lerp(C.KeyLocations[static_cast<size_t>(a)], C.KeyLocations[static_cast<size_t>(b)], t), C.Locations[i]);
      const double squared = d.x * d.x + d.y * d.y + d.z * d.z;
      if (Check && squared > Tolerance.Metres2) return {false, 0, 0};
      if (!Check) fit.Metres = std::max(fit.Metres, std::sqrt(squared));
    }
  }
  fit.Radians = 2 * std::atan(std::sqrt(worst));
  return fit;
}

// Marks the keys where the motion turns back: walking on from the last such key, the key farthest
// from it is one once the motion has come back towards it by more than the tolerance.
template <class TDistance>
void MarkTurns(TChannelData& C, double Tolerance, TDistance DistanceOf) {
  const int n = C.Count();
  int turn = 0, far = 0;
  double farthest = 0;
  for (int i = 1; i < n; ++i) {
    const double d = DistanceOf(turn, i);
    if (d > farthest) {
      far = i;
      farthest = d;
      continue;
    }
    if (farthest - d <= Tolerance) continue;
    C.Fixed[static_cast<size_t>(far)] = 1;
    turn = far;
    far = i;
    farthest = DistanceOf(turn, i);
    for (int j = turn + 1; j < i; ++j) {
      const double dj = DistanceOf(turn, j);
      if (dj > farthest) {
        far = j;
        farthest = dj;
      }
    }
  }
}

// Which keys stay: the fixed ones, and from each kept key the farthest key that keeps the
// tolerance, found by a search that starts from the length of the previous stretch.
std::vector<char> KeptKeys(TChannelData& C, const TTolerance& Tolerance) {
  const int n = C.Count();
  std::vector<char> kept(static_cast<size_t>(n), 0);
  if (n == 0) return kept;
  C.Fixed[0] = C.Fixed[static_cast<size_t>(n - 1)] = 1;
  if (C.Rotation) MarkTurns(C, Tolerance.Radians, [&](int a, int b) { return Angle(C.KeyRotations[static_cast<size_t>(a)], C.KeyRotations[static_cast<size_t>(b)]); });
  if (C.Location) MarkTurns(C, Tolerance.Metres, [&](int a, int b) { return Distance(C.KeyLocations[static_cast<size_t>(a)], C.KeyLocations[static_cast<size_t>(b)]); });
  const auto fits = [&](int a, int b) { return FitBetween(C, a, b, Tolerance, true).Within; };
  kept[0] = 1;
  int a = 0, stretch = 1;
  while (a < n - 1) {
    int limit = a + 1;
    while (!C.Fixed[static_cast<size_t>(limit)]) ++limit;
    // lo fits (the next key always does: both interpolate the same keys), hi does not (-1: none).
    int lo = a + 1, hi = -1;
    const int guess = std::min(limit, a + stretch);
    if (guess > lo) {
      if (fits(a, guess))
        lo = guess;
      else
        hi = guess;
    }
    for (int step = stretch; hi < 0 && lo < limit; step *= 2) {
      const int candidate = static_cast<int>(std::min<int64_t>(limit, int64_t{lo} + step));
      if (fits(a, candidate))
        lo = candidate;
      else
        hi = candidate;
    }
    while (hi > lo + 1) {
      const int middle = lo + (hi - lo) / 2;
      if (fits(a, middle))
        lo = middle;
      else
        hi = middle;
    }
    kept[static_cast<size_t>(lo)] = 1;
    stretch = lo - a;
    a = lo;
  }
  return kept;
}

// Fixes the keys outside First to Last, and the first and last key inside.
void FixOutsideRange(TChannelData& C, int32_t First, int32_t Last) {
  int firstInside = -1, lastInside = -1;
  for (int i = 0; i < C.Count(); ++i) {
    const int32_t f = C.Frames[static_cast<size_t>(i)];
    if (f < First || f > Last) {
      C.Fixed[static_cast<size_t>(i)] = 1;
      continue;
    }
    if (firstInside < 0) firstInside = i;
    lastInside = i;
  }
  if (firstInside >= 0) C.Fixed[static_cast<size_t>(firstInside)] = C.Fixed[static_cast<size_t>(lastInside)] = 1;
}

// The frames from the first key's frame (position FirstFrame) to the last's, held to.
void HoldFrames(const TSeqAnimation& Anim, TChannelData& C, int FirstFrame, int LastFrame) {
  C.Times.resize(static_cast<size_t>(LastFrame - FirstFrame + 1));
  for (int p = FirstFrame; p <= LastFrame; ++p) C.Times[static_cast<size_t>(p - FirstFrame)] = Anim.FrameNumber(p);
}

// The original rotation at every frame held to, as the key index gives it (TRotationTrack::At):
// the keys normalised (KeyRotations) and the spherical interpolation between the two around each
// frame, with the same arithmetic and so the same bits, found by walking the keys, not searching them.
void OriginalRotations(TChannelData& C) {
  C.Rotations.resize(C.Times.size());
  const int n = C.Count();
  for (int k = 0; k < n; ++k) {
    const auto key = static_cast<size_t>(k);
    const auto place = static_cast<size_t>(C.Places[key]);
    C.Rotations[place] = C.KeyRotations[key];
    if (k + 1 == n) break;
    const double from = C.Frames[key], to = C.Frames[key + 1];
    for (auto e = place + 1; e < static_cast<size_t>(C.Places[key + 1]); ++e)
      C.Rotations[e] = QuatSlerp(C.KeyRotations[key], C.KeyRotations[key + 1], (C.Times[e] - from) / (to - from));
  }
}

double FiniteOrZero(double Value) { return std::isfinite(Value) ? Value : 0; }

// The original location at every frame held to, as TScalarTrack::At gives each axis: a value that
// is not finite counts as 0, linear between the keys.
void OriginalLocations(TChannelData& C) {
  C.Locations.resize(C.Times.size());
  const auto finite = [](const TVec3& v) { return TVec3{FiniteOrZero(v.x), FiniteOrZero(v.y), FiniteOrZero(v.z)}; };
  const int n = C.Count();
  for (int k = 0; k < n; ++k) {
    const auto key = static_cast<size_t>(k);
    const auto place = static_cast<size_t>(C.Places[key]);
    const TVec3 a = finite(C.KeyLocations[key]);
    C.Locations[place] = a;
    if (k + 1 == n) break;
    const TVec3 b = finite(C.KeyLocations[key + 1]);
    const double from = C.Frames[key], to = C.Frames[key + 1];
    for (auto e = place + 1; e < static_cast<size_t>(C.Places[key + 1]); ++e) {
      const double t = (C.Times[e] - from) / (to - from);
      C.Locations[e] = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
  }
}

// Reduces a channel and adds its keys removed to the plan, its figures to the report.
void Reduce(TChannelData& C, const TTolerance& Tolerance, const TKeyChannel& Channel, TKeyReductionPlan& Plan,
            const std::vector<TKeyChannel>& Also = {}) {
  const std::vector<char> kept = KeptKeys(C, Tolerance);
  std::vector<int32_t> removed;
  int previous = 0;
  for (int i = 0; i < C.Count(); ++i) {
    if (!kept[static_cast<size_t>(i)]) {
      removed.push_back(C.Frames[static_cast<size_t>(i)]);
      continue;
    }
    if (i > 0) {
      const TFit fit = FitBetween(C, previous, i, Tolerance, false);
      Plan.Report.LargestDegrees = std::max(Plan.Report.LargestDegrees, fit.Radians * 180 / kPi);
      Plan.Report.LargestMetres = std::max(Plan.Report.LargestMetres, fit.Metres);
    }
    previous = i;
  }
  for (const TKeyChannel& channel : Also) {
    Plan.Report.Channels.push_back({channel, static_cast<size_t>(C.Count()), C.Count() - removed.size()});
    if (!removed.empty()) Plan.Removed.emplace_back(channel, removed);
  }
  Plan.Report.Channels.push_back({Channel, static_cast<size_t>(C.Count()), C.Count() - removed.size()});
  if (!removed.empty()) Plan.Removed.emplace_back(Channel, std::move(removed));
}

// A channel left as it is.
void Keep(size_t Keys, const TKeyChannel& Channel, TKeyReductionPlan& Plan) {
  if (Keys > 0) Plan.Report.Channels.push_back({Channel, Keys, Keys});
}

bool SameBits(const TVec3& a, const TVec3& b) {
  return std::bit_cast<uint64_t>(a.x) == std::bit_cast<uint64_t>(b.x) &&
         std::bit_cast<uint64_t>(a.y) == std::bit_cast<uint64_t>(b.y) &&
         std::bit_cast<uint64_t>(a.z) == std::bit_cast<uint64_t>(b.z);
}

void ReduceJoint(const TSeqAnimation& Anim, int32_t Joint, const TKeyReductionOptions& Options,
                 const TTolerance& Tolerance, TKeyReductionPlan& Plan, TChannelData& c) {
  const TJointTimeline& samples = Anim.Timeline(Joint);
  const TKeyChannel channel = TKeyChannel::OfJoint(Joint);
  std::vector<int> keys;
  for (int k = 0; k < samples.Count(); ++k)
    if (samples.Flags(k) != 0) keys.push_back(k);
  if (keys.empty()) return;
  // Keys without a rotation, or scales that change, are not what this reduction measures: the
  // joint stays as it is. Locations that change are held to the tolerance when every key has one.
  bool reducible = true, locations = false, everyLocation = true;
  const TVec3 firstScale = samples.Scale(keys.front()), firstLocation = samples.Location(keys.front());
  for (const int k : keys) {
    const uint8_t flags = samples.Flags(k);
    if (!(flags & kSampleHasRotation)) reducible = false;
    if ((flags & kSampleHasScale) && !SameBits(samples.Scale(k), firstScale)) reducible = false;
    if (flags & kLocationFlags) {
      if (!SameBits(samples.Location(k), firstLocation)) locations = true;
    } else {
      everyLocation = false;
    }
  }
  if (locations && !everyLocation) reducible = false;
  if (!reducible || keys.size() < 3) {
    Keep(keys.size(), channel, Plan);
    return;
  }
  c.Reset();
  c.Rotation = true;
  c.Location = locations;
  const int firstFrame = samples.FramePosition(keys.front()), lastFrame = samples.FramePosition(keys.back());
  HoldFrames(Anim, c, firstFrame, lastFrame);
  for (const int k : keys) {
    const int frame = samples.FramePosition(k);
    const int32_t number = Anim.FrameNumber(frame);
    c.Frames.push_back(number);
    c.Places.push_back(frame - firstFrame);
    c.KeyRotations.push_back(QuatUnitOrIdentity(samples.Rotation(k)));
    if (locations) c.KeyLocations.push_back(samples.Location(k));
  }
  OriginalRotations(c);
  if (locations) OriginalLocations(c);
  c.Fixed.assign(keys.size(), 0);
  FixOutsideRange(c, Options.First, Options.Last);
  Reduce(c, Tolerance, channel, Plan);
}

// The figure's keyed frames of a channel, as positions.
std::vector<int> FigureKeys(const TSeqAnimation& Anim, int32_t Channel) {
  std::vector<int> frames;
  for (int p = 0; p < Anim.FrameCount(); ++p)
    if (IsFigureKeyOf(*Anim.FrameAt(p), Channel)) frames.push_back(p);
  return frames;
}

void ReduceFigureRotation(const TSeqAnimation& Anim, const TKeyReductionOptions& Options, const TTolerance& Tolerance,
                          TKeyReductionPlan& Plan) {
  const std::vector<int> keys = FigureKeys(Anim, kFigureRotation);
  const TKeyChannel channel = TKeyChannel::OfFigure(kFigureRotation);
  if (keys.size() < 3) {
    Keep(keys.size(), channel, Plan);
    return;
  }
  TChannelData c;
  c.Rotation = true;
  HoldFrames(Anim, c, keys.front(), keys.back());
  for (const int p : keys) {
    c.Frames.push_back(Anim.FrameNumber(p));
    c.Places.push_back(p - keys.front());
    c.KeyRotations.push_back(QuatUnitOrIdentity(Anim.FrameAt(p)->FigureRotation()));
  }
  OriginalRotations(c);
  c.Fixed.assign(keys.size(), 0);
  FixOutsideRange(c, Options.First, Options.Last);
  Reduce(c, Tolerance, channel, Plan);
}

// The figure's location: the three axes as one position when they have keys at the same frames,
// each on its own otherwise (within Metres / sqrt(3), so that the position keeps Metres).
void ReduceFigureLocation(const TSeqAnimation& Anim, const TKeyReductionOptions& Options, const TTolerance& Tolerance,
                          TKeyReductionPlan& Plan) {
  std::vector<int> keys[3];
  for (int axis = 0; axis < 3; ++axis) keys[axis] = FigureKeys(Anim, kFigureLocationX + axis);
  const auto value = [&](int p, int axis) -> double { return FigureValue(*Anim.FrameAt(p), kFigureLocationX + axis)[0]; };
  const auto reduce = [&](const std::vector<int>& Frames, const std::vector<int>& Axes, const TTolerance& Within) {
    const TKeyChannel channel = TKeyChannel::OfFigure(kFigureLocationX + Axes.back());
    std::vector<TKeyChannel> also;
    for (size_t i = 0; i + 1 < Axes.size(); ++i) also.push_back(TKeyChannel::OfFigure(kFigureLocationX + Axes[i]));
    if (Frames.size() < 3) {
      for (const TKeyChannel& other : also) Keep(Frames.size(), other, Plan);
      Keep(Frames.size(), channel, Plan);
      return;
    }
    TChannelData c;
    c.Location = true;
    HoldFrames(Anim, c, Frames.front(), Frames.back());
    for (const int p : Frames) {
      TVec3 v{0, 0, 0};
      double* parts[3] = {&v.x, &v.y, &v.z};
      for (size_t i = 0; i < Axes.size(); ++i) *parts[i] = value(p, Axes[i]);
      c.Frames.push_back(Anim.FrameNumber(p));
      c.Places.push_back(p - Frames.front());
      c.KeyLocations.push_back(v);
    }
    OriginalLocations(c);
    c.Fixed.assign(Frames.size(), 0);
    FixOutsideRange(c, Options.First, Options.Last);
    Reduce(c, Within, channel, Plan, also);
  };
  if (keys[0] == keys[1] && keys[1] == keys[2]) {
    reduce(keys[0], {0, 1, 2}, Tolerance);
    return;
  }
  const TTolerance perAxis = MakeTolerance(Options.Degrees, Options.Metres / std::sqrt(3.0));
  for (int axis = 0; axis < 3; ++axis) reduce(keys[axis], {axis}, perAxis);
}

}  // namespace

TKeyReductionPlan PlanKeyReduction(const TSeqAnimation& Anim, const TKeyReductionOptions& Options) {
  TKeyReductionPlan plan;
  const TTolerance tolerance = MakeTolerance(Options.Degrees, Options.Metres);
  if (Options.Figure) {
    ReduceFigureLocation(Anim, Options, tolerance, plan);
    ReduceFigureRotation(Anim, Options, tolerance, plan);
  }
  std::vector<int32_t> joints = Options.Joints;
  if (joints.empty())
    for (int32_t j = 0; j < Anim.JointCount(); ++j) joints.push_back(j);
  std::sort(joints.begin(), joints.end());
  joints.erase(std::unique(joints.begin(), joints.end()), joints.end());
  TChannelData scratch;
  for (const int32_t joint : joints)
    if (joint >= 0 && joint < Anim.JointCount()) ReduceJoint(Anim, joint, Options, tolerance, plan, scratch);
  for (const TReducedChannel& channel : plan.Report.Channels) {
    plan.Report.Before += channel.Before;
    plan.Report.Kept += channel.Kept;
  }
  return plan;
}

bool TReduceKeysEdit::Apply(TSeqAnimation& Anim) {
  Begin();
  Result = TKeyReductionReport();
  if (!(std::isfinite(Options.Degrees) && Options.Degrees >= 0))
    return Refuse("the rotation tolerance must be a finite number of degrees, 0 or more");
  if (!(std::isfinite(Options.Metres) && Options.Metres >= 0))
    return Refuse("the location tolerance must be a finite number of metres, 0 or more");
  for (const int32_t joint : Options.Joints)
    if (std::string problem = CheckJoint(Anim, joint); !problem.empty()) return Refuse(problem);
  TKeyReductionPlan plan = PlanKeyReduction(Anim, Options);
  Result = std::move(plan.Report);
  for (auto& [channel, frames] : plan.Removed) {
    for (const int32_t frame : frames) Writes.Clear(channel, frame);
    frames = std::vector<int32_t>();
  }
  Writes.Apply(Anim);
  return true;
}

}  // namespace kalivor

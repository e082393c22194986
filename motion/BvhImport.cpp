#include "motion/BvhImport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "geometry/JointTags.h"
#include "geometry/Quaternion.h"
#include "motion/BvhExport.h"
#include "motion/BvhReader.h"
#include "motion/EulerAngles.h"
#include "motion/Figure.h"
#include "motion/QuatAlgebra.h"

namespace kalivor {

namespace {

constexpr double kBinaryRate = 30;
constexpr double kTextRate = 1000;
// Hip heights below these, in the file's unit, are in metres, then inches (the geometric means of
// the neighbouring units' factors: 1/sqrt(1 x 0.0254) and 1/sqrt(0.0254 x 0.01)).
constexpr double kMetresBelow = 6.27;
constexpr double kInchesBelow = 62.7;
// A turn smaller than this is no correction.
constexpr double kNoCorrection = 1e-9;

TQuaternion Conjugate(const TQuaternion& q) { return {-q.x, -q.y, -q.z, q.w}; }
double Dot(const TVec3& a, const TVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
TVec3 Cross(const TVec3& a, const TVec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
TVec3 Scaled(const TVec3& v, double f) { return {v.x * f, v.y * f, v.z * f}; }
bool IsZero(const TVec3& v) { return v.x == 0 && v.y == 0 && v.z == 0; }
bool IsFinite(const TVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// v (finite, not zero) scaled to unit length. The largest coordinate is divided out first: the
// square of 1e-200 is 0 and that of 1e200 infinite, and either would lose the direction.
TVec3 Unit(const TVec3& v) {
  const double largest = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
  const TVec3 w{v.x / largest, v.y / largest, v.z / largest};
  return Scaled(w, 1 / std::sqrt(Dot(w, w)));
}

// The shortest turn that carries the direction From onto To (both of unit length).
TQuaternion ShortestTurn(const TVec3& From, const TVec3& To) {
  const double c = Dot(From, To);
  if (c < -1 + 1e-12) {
    // Half a turn about any axis across From: the one across From and the coordinate axis it is
    // least along.
    const TVec3 other = std::fabs(From.x) < 0.6 ? TVec3{1, 0, 0} : TVec3{0, 1, 0};
    const TVec3 axis = Unit(Cross(From, other));
    return {axis.x, axis.y, axis.z, 0};
  }
  const TVec3 axis = Cross(From, To);
  return QuatUnitOrIdentity({axis.x, axis.y, axis.z, 1 + c});
}

// A rest bone of one joint: its direction in the skeleton and in the BVH (of unit length), and
// whether it goes to a joint in the figure's middle (x = 0 in the skeleton's rest pose).
struct TBonePair {
  TVec3 Seq, Bvh;
  bool Middle = false;
};

// The turn of Angle radians about the unit direction Axis.
TQuaternion TurnAbout(const TVec3& Axis, double Angle) {
  const double s = std::sin(Angle / 2);
  return {Axis.x * s, Axis.y * s, Axis.z * s, std::cos(Angle / 2)};
}

// The part of v across the unit direction Axis.
TVec3 Across(const TVec3& v, const TVec3& Axis) { return Vec3Subtract(v, Scaled(Axis, Dot(v, Axis))); }

// The turn that carries the Seq directions onto the Bvh ones as well as one turn can, and turns no
// more than they ask. One direction is aligned exactly, by the shortest turn: the first bone to the
// figure's middle (the pelvis's to the back, the back's to the neck); for a joint whose bones all go
// to the sides, the sum of their directions, where a left and a right bone count alike. Then the
// turn about that direction that best carries the other bones across it onto theirs (least squares:
// the angle of their summed dot and cross products). A left bone and its mirrored right bone ask
// for opposite turns, so a symmetric joint gets none, and neither does a joint whose other bones
// already agree; a figure that faces the other way gets its half turn.
TQuaternion AlignBones(const std::vector<TBonePair>& Bones) {
  TVec3 seqMain = Bones[0].Seq, bvhMain = Bones[0].Bvh;
  const auto middle = std::find_if(Bones.begin(), Bones.end(), [](const TBonePair& Bone) { return Bone.Middle; });
  if (middle != Bones.end()) {
    seqMain = middle->Seq;
    bvhMain = middle->Bvh;
  } else if (Bones.size() > 1) {
    TVec3 seqSum{0, 0, 0}, bvhSum{0, 0, 0};
    for (const TBonePair& bone : Bones) {
      seqSum = Vec3Add(seqSum, bone.Seq);
      bvhSum = Vec3Add(bvhSum, bone.Bvh);
    }
    // Bones that cancel out (a left and a right one straight sideways) give no direction.
    if (Dot(seqSum, seqSum) > 0.25 && Dot(bvhSum, bvhSum) > 0.25) {
      seqMain = Unit(seqSum);
      bvhMain = Unit(bvhSum);
    }
  }
  const TQuaternion swing = ShortestTurn(seqMain, bvhMain);
  double cosine = 0, sine = 0;
  for (const TBonePair& bone : Bones) {
    const TVec3 from = Across(QuatRotate(swing, bone.Seq), bvhMain), to = Across(bone.Bvh, bvhMain);
    // A bone along the main direction (or nearly) says nothing about the turn about it.
    if (Dot(from, from) < 1e-6 || Dot(to, to) < 1e-6) continue;
    cosine += Dot(from, to);
    sine += Dot(bvhMain, Cross(from, to));
  }
  return QuatUnitOrIdentity(QuatMultiply(TurnAbout(bvhMain, std::atan2(sine, cosine)), swing));
}

bool IsNoTurn(const TQuaternion& q) { return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z) < kNoCorrection / 2; }

EAxis AxisOf(EBvhChannel Channel) {
  switch (Channel) {
    case EBvhChannel::XRotation: return EAxis::X;
    case EBvhChannel::YRotation: return EAxis::Y;
    default: break;
  }
  return EAxis::Z;
}

// The imported figure: for every figure joint its BVH joint and its rest correction.
struct TBinding {
  TFigure Figure;
  std::vector<int> BvhJoint;              // per figure joint
  std::vector<TQuaternion> Correction;    // per figure joint
  // Per figure joint: the child whose bone it aims at where the BVH's child stands, when BVH
  // joints were folded between them; -1 for none.
  std::vector<int> AimChild;
  int PelvisBvh = 0;
};

// The offset from BVH joint Ancestor down to Joint: the offsets along the chain when Ancestor is
// an ancestor (exact for a direct child), else the difference of the rest positions.
TVec3 BvhOffsetFrom(const TBvhFile& File, int Ancestor, int Joint) {
  TVec3 offset{0, 0, 0};
  for (int at = Joint; at != Ancestor; at = File.Joints[static_cast<size_t>(at)].Parent) {
    if (at < 0) return Vec3Subtract(File.RestPosition(Joint), File.RestPosition(Ancestor));
    offset = Vec3Add(offset, File.Joints[static_cast<size_t>(at)].Offset);
  }
  return offset;
}

// Where the bone of a BVH joint without imported children points: the mean of its children's
// offsets and its End Sites.
TVec3 BvhLeafDirection(const TBvhFile& File, int Joint) {
  TVec3 sum{0, 0, 0};
  for (const TVec3& end : File.Joints[static_cast<size_t>(Joint)].EndSites) sum = Vec3Add(sum, end);
  for (size_t c = static_cast<size_t>(Joint) + 1; c < File.Joints.size(); ++c)
    if (File.Joints[c].Parent == Joint) sum = Vec3Add(sum, File.Joints[c].Offset);
  return sum;
}

// A bone of the BVH's rest pose: refused when its offsets add up beyond the range of numbers (its
// direction would be lost).
TVec3 CheckedBone(const TBvhFile& File, int Joint, const TVec3& Bone) {
  if (!IsFinite(Bone))
    throw EBvhError("the offsets below \"" + File.Joints[static_cast<size_t>(Joint)].Name +
                    "\" add up to more than a number can hold");
  return Bone;
}

// Each joint's correction is its parent's times a turn of its own, found in the parent's corrected
// frame: a joint whose bones already point where the BVH's point (once its parent is corrected)
// gets no turn of its own, and no joint's turn about its own bone reaches its children.
std::vector<TQuaternion> RestCorrections(const TBvhFile& File, const TSkeleton& Skeleton, const TFigure& Figure,
                                         const std::vector<int>& BvhJoint) {
  const int count = Figure.Count();
  std::vector<TQuaternion> corrections(static_cast<size_t>(count));
  for (int j = 0; j < count; ++j) {
    const TFigureJoint& joint = Figure.Joint(j);
    const int b = BvhJoint[static_cast<size_t>(j)];
    const TQuaternion parent = joint.Parent >= 0 ? corrections[static_cast<size_t>(joint.Parent)] : TQuaternion{};
    // The BVH's bones as the parent's corrected frame sees them.
    auto pair = [&](const TVec3& Seq, const TVec3& Bvh, bool Middle) {
      return TBonePair{Unit(Seq), QuatRotate(Conjugate(parent), Unit(Bvh)), Middle};
    };
    std::vector<TBonePair> bones;
    for (int c = j + 1; c < count; ++c) {
      if (Figure.Joint(c).Parent != j) continue;
      const TVec3 bvh = CheckedBone(File, b, BvhOffsetFrom(File, b, BvhJoint[static_cast<size_t>(c)]));
      if (!IsZero(Figure.Joint(c).Offset) && !IsZero(bvh))
        bones.push_back(pair(Figure.Joint(c).Offset, bvh, Figure.Joint(c).Side == EFigureSide::Centre));
    }
    if (bones.empty()) {
      const std::optional<TVec3> seq = SkeletonLeafDirection(Skeleton, joint.SkeletonJoint);
      const TVec3 bvh = CheckedBone(File, b, BvhLeafDirection(File, b));
      if (seq && !IsZero(*seq) && !IsZero(bvh)) bones.push_back(pair(*seq, bvh, true));
    }
    const TQuaternion own = bones.empty() ? TQuaternion{} : AlignBones(bones);
    corrections[static_cast<size_t>(j)] = IsNoTurn(own) ? parent : QuatUnitOrIdentity(QuatMultiply(parent, own));
  }
  return corrections;
}

// A turn that only swaps and negates coordinates: the coordinate i after it is Sign[i] times the
// coordinate From[i] before it. It is applied exactly (no rounding), so that a file that needs no
// turn and one that needs a quarter turn import alike.
struct TAxisTurn {
  int From[3] = {0, 1, 2};
  double Sign[3] = {1, 1, 1};

  bool IsIdentity() const { return From[0] == 0 && From[1] == 1 && From[2] == 2 && Sign[0] > 0 && Sign[1] > 0 && Sign[2] > 0; }
  TVec3 Apply(const TVec3& v) const {
    const double c[3] = {v.x, v.y, v.z};
    return {Sign[0] * c[From[0]], Sign[1] * c[From[1]], Sign[2] * c[From[2]]};
  }
  // A q A^-1: the same turn about the turned axis.
  TQuaternion Apply(const TQuaternion& q) const {
    const TVec3 axis = Apply(TVec3{q.x, q.y, q.z});
    return {axis.x, axis.y, axis.z, q.w};
  }
};

// The shortest turn that brings Up to +y (every one a proper rotation: its determinant is 1).
TAxisTurn TurnUp(EFileAxis Up) {
  switch (Up) {
    case EFileAxis::MinusY: return {{0, 1, 2}, {-1, -1, 1}};  // half a turn about z
    case EFileAxis::PlusZ: return {{0, 2, 1}, {1, 1, -1}};    // a quarter turn about x
    case EFileAxis::MinusZ: return {{0, 2, 1}, {1, -1, 1}};
    case EFileAxis::PlusX: return {{1, 0, 2}, {-1, 1, 1}};    // a quarter turn about z
    case EFileAxis::MinusX: return {{1, 0, 2}, {1, -1, 1}};
    case EFileAxis::PlusY: break;
  }
  return {};
}

// The coordinate axis nearest to v (not zero); the first of equals.
EFileAxis NearestAxis(const TVec3& v) {
  const double ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
  if (ay >= ax && ay >= az) return v.y > 0 ? EFileAxis::PlusY : EFileAxis::MinusY;
  if (az >= ax) return v.z > 0 ? EFileAxis::PlusZ : EFileAxis::MinusZ;
  return v.x > 0 ? EFileAxis::PlusX : EFileAxis::MinusX;
}

// Which BVH joint stands for which SEQ joint, and the figure they make.
TBinding Bind(const TBvhFile& File, const TSkeleton& Skeleton, const TJointNaming& Naming, TBvhImportReport& Report) {
  const size_t bvhCount = File.Joints.size();
  std::vector<int> skeletonOf(bvhCount, -1);
  std::vector<int> bvhOfSkeleton(static_cast<size_t>(Skeleton.Count()), -1);
  for (size_t b = 0; b < bvhCount; ++b) {
    const int s = Skeleton.IndexOf(SeqNameOf(Naming, File.Joints[b].Name, Skeleton));
    if (s < 0 || bvhOfSkeleton[static_cast<size_t>(s)] >= 0) continue;
    skeletonOf[b] = s;
    bvhOfSkeleton[static_cast<size_t>(s)] = static_cast<int>(b);
  }
  // The pelvis: the joint of the root's name, or else the BVH's root.
  if (bvhOfSkeleton[0] < 0) {
    if (skeletonOf[0] >= 0) bvhOfSkeleton[static_cast<size_t>(skeletonOf[0])] = -1;
    skeletonOf[0] = 0;
    bvhOfSkeleton[0] = 0;
  }

  std::vector<std::string> names;
  std::vector<int> bvhOfName;
  for (int s = 0; s < Skeleton.Count(); ++s) {
    const int b = bvhOfSkeleton[static_cast<size_t>(s)];
    if (b < 0) continue;
    names.push_back(Skeleton.Joint(s).Name);
    bvhOfName.push_back(b);
  }
  for (size_t b = 0; b < bvhCount; ++b)
    if (skeletonOf[b] < 0) Report.Folded.push_back(File.Joints[b].Name);

  TBinding binding;
  binding.Figure = TFigure(Skeleton, names);
  binding.BvhJoint.resize(static_cast<size_t>(binding.Figure.Count()));
  for (int j = 0; j < binding.Figure.Count(); ++j)
    binding.BvhJoint[static_cast<size_t>(j)] = bvhOfName[static_cast<size_t>(binding.Figure.Joint(j).AnimationJoint)];
  binding.PelvisBvh = bvhOfSkeleton[0];
  for (const TFigureJoint& joint : binding.Figure.Joints()) Report.Joints.push_back(joint.Name);
  return binding;
}

// Where the figure joints Names stand in File's rest pose, averaged over those that the figure has.
std::optional<TVec3> MeanRestPosition(const TBvhFile& File, const TBinding& Binding, std::initializer_list<const char*> Names) {
  TVec3 sum{0, 0, 0};
  int count = 0;
  for (const char* name : Names) {
    const int j = Binding.Figure.IndexOf(name);
    if (j < 0) continue;
    sum = Vec3Add(sum, File.RestPosition(Binding.BvhJoint[static_cast<size_t>(j)]));
    ++count;
  }
  if (count == 0 || !IsFinite(sum)) return std::nullopt;
  return Scaled(sum, 1.0 / count);
}

// The file's axis from the feet to the head in the rest pose; nothing when the figure lacks either
// end or they stand at one point.
std::optional<EFileAxis> DetectUp(const TBvhFile& File, const TBinding& Binding) {
  std::optional<TVec3> top;
  for (const char* name : {"head", "neck2", "neck", "back"})
    if ((top = MeanRestPosition(File, Binding, {name}))) break;
  std::optional<TVec3> bottom;
  for (const auto& names : {std::initializer_list<const char*>{"lfankle", "rtankle"}, {"lftoes", "rttoes"},
                            {"lfknee", "rtknee"}, {"lfhip", "rthip"}})
    if ((bottom = MeanRestPosition(File, Binding, names))) break;
  if (!top || !bottom) return std::nullopt;
  const TVec3 up = Vec3Subtract(*top, *bottom);
  if (IsZero(up) || !IsFinite(up)) return std::nullopt;
  return NearestAxis(up);
}

// Where the figure faces once Turn has stood it up: its left side (the left joints' mean less the
// right joints') across the vertical, to the nearest axis, crossed with up. Nothing without both.
std::optional<EFileAxis> DetectFacing(const TBvhFile& File, const TBinding& Binding, const TAxisTurn& Turn) {
  TVec3 left{0, 0, 0}, right{0, 0, 0};
  int lefts = 0, rights = 0;
  for (int j = 0; j < Binding.Figure.Count(); ++j) {
    const EFigureSide side = Binding.Figure.Joint(j).Side;
    if (side == EFigureSide::Centre) continue;
    const TVec3 p = Turn.Apply(File.RestPosition(Binding.BvhJoint[static_cast<size_t>(j)]));
    if (side == EFigureSide::Left) {
      left = Vec3Add(left, p);
      ++lefts;
    } else {
      right = Vec3Add(right, p);
      ++rights;
    }
  }
  if (lefts == 0 || rights == 0) return std::nullopt;
  const TVec3 across = Vec3Subtract(Scaled(left, 1.0 / lefts), Scaled(right, 1.0 / rights));
  if (!IsFinite(across) || (across.x == 0 && across.z == 0)) return std::nullopt;
  // left x up: +x gives +z, +z gives -x.
  if (std::fabs(across.x) >= std::fabs(across.z)) return across.x > 0 ? EFileAxis::PlusZ : EFileAxis::MinusZ;
  return across.z > 0 ? EFileAxis::MinusX : EFileAxis::PlusX;
}

// File's rest pose (its joints, without frames) turned by Turn.
TBvhFile TurnedRest(const TBvhFile& File, const TAxisTurn& Turn) {
  TBvhFile rest;
  rest.Joints = File.Joints;
  for (TBvhJoint& joint : rest.Joints) {
    joint.Offset = Turn.Apply(joint.Offset);
    for (TVec3& end : joint.EndSites) end = Turn.Apply(end);
  }
  return rest;
}

// For each figure joint, the child its bone aims at: its first child in the middle, else its only
// child; kept only when the BVH holds folded joints between the two (the child's BVH joint is a
// descendant, but no child, of the joint's). Elsewhere the rotations alone already carry the bone.
std::vector<int> AimChildren(const TBvhFile& File, const TBinding& Binding) {
  const TFigure& figure = Binding.Figure;
  std::vector<int> aim(static_cast<size_t>(figure.Count()), -1);
  for (int j = 0; j < figure.Count(); ++j) {
    int middle = -1, only = -1, children = 0;
    for (int c = j + 1; c < figure.Count(); ++c) {
      if (figure.Joint(c).Parent != j || IsZero(figure.Joint(c).Offset)) continue;
      ++children;
      only = c;
      if (middle < 0 && figure.Joint(c).Side == EFigureSide::Centre) middle = c;
    }
    const int child = middle >= 0 ? middle : children == 1 ? only : -1;
    if (child < 0) continue;
    const int from = Binding.BvhJoint[static_cast<size_t>(j)];
    const int to = Binding.BvhJoint[static_cast<size_t>(child)];
    const int parentOfTo = File.Joints[static_cast<size_t>(to)].Parent;
    if (parentOfTo == from || parentOfTo < 0) continue;
    bool below = false;
    for (int at = parentOfTo; at >= 0 && !below; at = File.Joints[static_cast<size_t>(at)].Parent) below = at == from;
    if (below) aim[static_cast<size_t>(j)] = child;
  }
  return aim;
}

// The pelvis's rest height above the lowest of Points (0 when none is lower).
double HeightAbove(double PelvisY, const std::vector<TVec3>& Points) {
  double lowest = PelvisY;
  for (const TVec3& p : Points) lowest = std::min(lowest, p.y);
  return PelvisY - lowest;
}

// The hip heights of the BVH (its unit) and of the skeleton (metres) over the imported joints.
struct THipHeights {
  double Bvh = 0, Skeleton = 0;
};

THipHeights HipHeights(const TBvhFile& File, const TBinding& Binding) {
  std::vector<TVec3> bvhPoints, seqPoints;
  for (int j = 0; j < Binding.Figure.Count(); ++j) {
    bvhPoints.push_back(File.RestPosition(Binding.BvhJoint[static_cast<size_t>(j)]));
    seqPoints.push_back(Binding.Figure.Joint(j).RestPosition);
  }
  THipHeights heights;
  const double pelvisY = File.RestPosition(Binding.PelvisBvh).y;
  heights.Bvh = HeightAbove(pelvisY, bvhPoints);
  heights.Skeleton = HeightAbove(Binding.Figure.Joint(0).RestPosition.y, seqPoints);
  return heights;
}

// Whether the BVH's offsets between the imported joints, and the End Sites of those without imported
// children, are the skeleton's in centimetres, as the export writes them (within 1e-5 cm: the
// export's 6 decimals); at least one of them must be more than zero. Such a file is in centimetres
// whatever its hip height: a figure of a few joints has a hip height that says nothing.
bool HasSkeletonOffsetsInCentimetres(const TBvhFile& File, const TBinding& Binding) {
  int lengths = 0;
  auto same = [&](const TVec3& Bvh, const TVec3& Metres) {
    const TVec3 centimetres = Scaled(Metres, 100);
    if (!IsFinite(centimetres)) return false;
    auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-5 + 1e-9 * std::fabs(b); };
    if (!near(Bvh.x, centimetres.x) || !near(Bvh.y, centimetres.y) || !near(Bvh.z, centimetres.z)) return false;
    lengths += IsZero(Metres) ? 0 : 1;
    return true;
  };
  const TFigure& figure = Binding.Figure;
  std::vector<bool> hasChild(static_cast<size_t>(figure.Count()), false);
  for (int j = 1; j < figure.Count(); ++j) {
    const int parent = figure.Joint(j).Parent;
    hasChild[static_cast<size_t>(parent)] = true;
    const TVec3 bvh = BvhOffsetFrom(File, Binding.BvhJoint[static_cast<size_t>(parent)], Binding.BvhJoint[static_cast<size_t>(j)]);
    if (!same(bvh, figure.Joint(j).Offset)) return false;
  }
  for (int j = 0; j < figure.Count(); ++j) {
    if (hasChild[static_cast<size_t>(j)]) continue;
    // The export ends each such joint in its end bone.
    const TVec3 leaf = figure.Joint(j).HasEnd ? figure.Joint(j).EndOffset : TVec3{0, 0, 0};
    for (const TVec3& end : File.Joints[static_cast<size_t>(Binding.BvhJoint[static_cast<size_t>(j)])].EndSites)
      if (!same(end, leaf)) return false;
  }
  return lengths > 0;
}

// The pelvis's height in the first frame, in the file's unit, or 0 when it is below the ground.
double FirstFrameHeight(const TBvhFile& File, const TBinding& Binding, const TAxisTurn& Turn);

// One frame of the BVH posed on the SEQ joints.
struct TPosedFrame {
  std::vector<TQuaternion> Local;  // per figure joint
  TVec3 Location;
};

// Poses frames with the lengths times Scale. With CheckRange, a location beyond single precision (the
// animation's) is refused: in metres, after the scale, so that a file whose unit is small is not
// refused for numbers that the scale brings into range.
class TFramePoser {
 public:
  TFramePoser(const TBvhFile& File, const TBinding& Binding, const TAxisTurn& Turn, double Scale, const TVec3& Lift,
              bool CheckRange)
      : File(File), Binding(Binding), Turn(Turn), Scale(Scale), Lift(Lift), CheckRange(CheckRange) {
    Global.resize(File.Joints.size());
    Position.resize(File.Joints.size());
    SeqGlobal.resize(static_cast<size_t>(Binding.Figure.Count()));
  }

  void Pose(int k, TPosedFrame& Out) {
    const std::span<const double> values = File.Frame(k);
    for (size_t b = 0; b < File.Joints.size(); ++b) {
      const TBvhJoint& joint = File.Joints[b];
      TQuaternion local;
      TVec3 translation = joint.Offset;
      for (size_t c = 0; c < joint.Channels.size(); ++c) {
        const double value = values[static_cast<size_t>(joint.FirstChannel) + c];
        switch (joint.Channels[c]) {
          case EBvhChannel::XPosition: translation.x = value; break;
          case EBvhChannel::YPosition: translation.y = value; break;
          case EBvhChannel::ZPosition: translation.z = value; break;
          default: local = QuatMultiply(local, QuatAboutAxis(AxisOf(joint.Channels[c]), value * kDegToRadFactor));
        }
      }
      if (joint.Parent < 0) {
        Global[b] = local;
        Position[b] = translation;
      } else {
        const auto p = static_cast<size_t>(joint.Parent);
        Global[b] = QuatMultiply(Global[p], local);
        Position[b] = Vec3Add(Position[p], QuatRotate(Global[p], translation));
      }
    }
    const TFigure& figure = Binding.Figure;
    Out.Local.resize(static_cast<size_t>(figure.Count()));
    for (int j = 0; j < figure.Count(); ++j) {
      const auto at = static_cast<size_t>(j);
      SeqGlobal[at] = QuatUnitOrIdentity(QuatMultiply(Turn.Apply(Global[static_cast<size_t>(Binding.BvhJoint[at])]), Binding.Correction[at]));
      if (const int aim = Binding.AimChild[at]; aim >= 0) {
        // The folded joints bend the chain: the bone swings to where the child stands.
        const TVec3 model = QuatRotate(SeqGlobal[at], figure.Joint(aim).Offset);
        const TVec3 actual = Turn.Apply(Vec3Subtract(Position[static_cast<size_t>(Binding.BvhJoint[static_cast<size_t>(aim)])],
                                                     Position[static_cast<size_t>(Binding.BvhJoint[at])]));
        if (!IsZero(model) && !IsZero(actual) && IsFinite(model) && IsFinite(actual))
          SeqGlobal[at] = QuatUnitOrIdentity(QuatMultiply(ShortestTurn(Unit(model), Unit(actual)), SeqGlobal[at]));
      }
      const int parent = figure.Joint(j).Parent;
      Out.Local[at] = parent < 0 ? SeqGlobal[at]
                                 : QuatUnitOrIdentity(QuatMultiply(Conjugate(SeqGlobal[static_cast<size_t>(parent)]), SeqGlobal[at]));
    }
    Out.Location = Vec3Add(Scaled(Turn.Apply(Position[static_cast<size_t>(Binding.PelvisBvh)]), Scale), Lift);
    if (!CheckRange) return;
    if (!std::isfinite(Out.Location.x) || !std::isfinite(Out.Location.y) || !std::isfinite(Out.Location.z) ||
        std::fabs(Out.Location.x) > std::numeric_limits<float>::max() ||
        std::fabs(Out.Location.y) > std::numeric_limits<float>::max() ||
        std::fabs(Out.Location.z) > std::numeric_limits<float>::max())
      throw EBvhError("frame " + std::to_string(k + 1) + ": the position of \"" +
                      File.Joints[static_cast<size_t>(Binding.PelvisBvh)].Name + "\" is out of range");
  }

 private:
  const TBvhFile& File;
  const TBinding& Binding;
  TAxisTurn Turn;
  double Scale;
  TVec3 Lift;
  bool CheckRange;
  std::vector<TQuaternion> Global;
  std::vector<TVec3> Position;
  std::vector<TQuaternion> SeqGlobal;
};

// Posed frames by their BVH number, the last two kept: resampling asks for neighbours in order.
class TFrameCache {
 public:
  explicit TFrameCache(TFramePoser& Poser) : Poser(Poser) {}
  const TPosedFrame& At(int k) {
    for (TSlot& slot : Slots)
      if (slot.Frame == k) return slot.Value;
    TSlot& slot = Slots[Next];
    Next = 1 - Next;
    Poser.Pose(k, slot.Value);
    slot.Frame = k;
    return slot.Value;
  }

 private:
  struct TSlot {
    int Frame = -1;
    TPosedFrame Value;
  };
  TFramePoser& Poser;
  TSlot Slots[2];
  int Next = 0;
};

// The frames of the animation: for each, its number and where it lies among the BVH frames.
struct TOutputFrame {
  int32_t Number;
  int Frame;        // the BVH frame at or before
  double Fraction;  // towards the next BVH frame
};

// A binary animation is at 30 per second. A text animation keeps every BVH frame at its millisecond
// while the BVH's rate is at most 1000: frames then lie at least a millisecond apart, so no two round
// to the same one. Above 1000 per second they would, and the motion is resampled at 1000 per second
// instead of losing frames.
std::vector<TOutputFrame> OutputFrames(const TBvhFile& File, double Rate, uint8_t Kind, int64_t JointCount,
                                       int64_t SampleLimit, TBvhImportReport& Report) {
  const int n = File.FrameCount;
  const double last = static_cast<double>(n - 1);
  const bool text = Kind == 2;
  const double outputRate = text ? kTextRate : kBinaryRate;
  const bool resample = text ? Rate > kTextRate : Rate != kBinaryRate;
  // Counted in floating point first: a very low rate asks for more frames than any integer holds.
  const double frameCount = resample ? std::floor(last * outputRate / Rate + 1e-9) + 1 : n;
  if (text && !(last * kTextRate / Rate <= std::numeric_limits<int32_t>::max()))
    throw EBvhError("the motion lasts longer than the frame numbers of a text SEQ can count in milliseconds");
  // A frame with its end groups costs about as much as a sample: it counts as one more.
  if (!(frameCount <= std::numeric_limits<int32_t>::max() - 1 &&
        frameCount * static_cast<double>(JointCount + 1) <= static_cast<double>(SampleLimit))) {
    char frames[64];
    std::snprintf(frames, sizeof frames, "%.15g", frameCount);
    throw EBvhError(std::string("the animation would hold ") + frames + " frames of " + std::to_string(JointCount) +
                    " joints and their end groups, more than the " + std::to_string(SampleLimit) +
                    " samples an animation may hold");
  }
  const auto count = static_cast<int64_t>(frameCount);
  Report.Resampled = resample;
  Report.ResampledRate = resample ? outputRate : 0;
  // Text frames count milliseconds from 0, binary frames from 1.
  const int64_t firstNumber = text ? 0 : 1;
  std::vector<TOutputFrame> frames;
  frames.reserve(static_cast<size_t>(count));
  for (int64_t j = 0; j < count; ++j) {
    if (resample) {
      const double at = std::min(static_cast<double>(j) * Rate / outputRate, last);
      const int k = std::min(static_cast<int>(at), n - 1);
      frames.push_back({static_cast<int32_t>(firstNumber + j), k, k + 1 < n ? at - k : 0});
    } else if (text) {
      frames.push_back({static_cast<int32_t>(std::llround(static_cast<double>(j) * kTextRate / Rate)), static_cast<int>(j), 0});
    } else {
      frames.push_back({static_cast<int32_t>(j + 1), static_cast<int>(j), 0});
    }
  }
  return frames;
}

double FirstFrameHeight(const TBvhFile& File, const TBinding& Binding, const TAxisTurn& Turn) {
  TFramePoser poser(File, Binding, Turn, 1, {0, 0, 0}, false);
  TPosedFrame frame;
  poser.Pose(0, frame);
  return std::isfinite(frame.Location.y) ? std::max(frame.Location.y, 0.0) : 0.0;
}

void ClearOnFailure(TSeqAnimation& Anim) {
  Anim.Clear();
  Anim.EndGroupCount = 0;
}

}  // namespace

const char* BvhUnitText(EBvhUnit Unit) {
  switch (Unit) {
    case EBvhUnit::Centimetres: return "centimetres";
    case EBvhUnit::Metres: return "metres";
    case EBvhUnit::Inches: return "inches";
    case EBvhUnit::Given: return "--bvh-scale";
    case EBvhUnit::File: break;
  }
  return "the file's unit";
}

const char* FileAxisText(EFileAxis Axis) {
  switch (Axis) {
    case EFileAxis::PlusX: return "+x";
    case EFileAxis::MinusX: return "-x";
    case EFileAxis::PlusY: return "+y";
    case EFileAxis::MinusY: return "-y";
    case EFileAxis::PlusZ: return "+z";
    case EFileAxis::MinusZ: break;
  }
  return "-z";
}

TBvhImportReport ImportBvh(const TBvhFile& File, const TSkeleton& Skeleton, const TBvhImportOptions& Options,
                           TSeqAnimation& Anim) {
  Anim.Clear();
  TBvhImportReport report;
  try {
    if (File.Joints.empty() || File.FrameCount < 1) throw EBvhError("the BVH file holds no frames");
    // The rate counts frames below: it must be a finite number (1 / 1e-310 is not).
    if (!IsSaneBvhFrameTime(File.FrameTime)) throw EBvhError("the BVH Frame Time must be from 0.000001 to 1000000 seconds");
    if (Options.Scale && !(std::isfinite(*Options.Scale) && *Options.Scale > 0))
      throw EBvhError("the BVH scale must be a number above 0");
    TJointNaming naming;
    if (Options.NameTable) {
      naming = {EBvhNames::Table, &*Options.NameTable};
    } else {
      report.NamesDetected = !Options.Names;
      naming.Names = Options.Names ? *Options.Names : DetectBvhNames(File, Skeleton);
    }
    report.Names = naming.Names;
    TBinding binding = Bind(File, Skeleton, naming, report);
    report.PelvisJoint = File.Joints[static_cast<size_t>(binding.PelvisBvh)].Name;

    const std::optional<EFileAxis> detected = DetectUp(File, binding);
    report.UpDetected = !Options.Up && detected;
    report.UpGiven = Options.Up.has_value();
    report.Up = Options.Up ? *Options.Up : detected.value_or(EFileAxis::PlusY);
    const TAxisTurn turn = TurnUp(report.Up);
    report.Facing = DetectFacing(File, binding, turn);
    // The rest pose stood up; a file that needs no turn is used as it is.
    const TBvhFile turned = turn.IsIdentity() ? TBvhFile() : TurnedRest(File, turn);
    const TBvhFile& rest = turn.IsIdentity() ? File : turned;
    binding.Correction = RestCorrections(rest, Skeleton, binding.Figure, binding.BvhJoint);
    for (const TQuaternion& c : binding.Correction) report.CorrectedJoints += IsNoTurn(c) ? 0 : 1;
    binding.AimChild = AimChildren(File, binding);

    const THipHeights heights = HipHeights(rest, binding);
    report.HipHeight = std::max(heights.Bvh, FirstFrameHeight(File, binding, turn));
    if (Options.Scale) {
      report.Unit = Options.ScaleFromFile ? EBvhUnit::File : EBvhUnit::Given;
      report.Scale = *Options.Scale;
    } else if (HasSkeletonOffsetsInCentimetres(rest, binding)) {
      report.Unit = EBvhUnit::Centimetres;
      report.Scale = 0.01;
      report.SkeletonOffsets = true;
    } else if (report.HipHeight > 0 && report.HipHeight < kMetresBelow) {
      report.Unit = EBvhUnit::Metres;
      report.Scale = 1;
    } else if (report.HipHeight > 0 && report.HipHeight < kInchesBelow) {
      report.Unit = EBvhUnit::Inches;
      report.Scale = 0.0254;
    } else {
      report.Unit = EBvhUnit::Centimetres;
      report.Scale = 0.01;
    }
    const TVec3 rootRest = binding.Figure.Joint(0).Offset;
    const TVec3 lift{-rootRest.x, heights.Skeleton - heights.Bvh * report.Scale - rootRest.y, -rootRest.z};

    report.FrameRate = File.FrameRate();
    report.FramesRead = File.FrameCount;
    const std::vector<TOutputFrame> frames =
        OutputFrames(File, report.FrameRate, Options.Kind, binding.Figure.Count(), Anim.SampleLimit, report);
    report.FramesWritten = static_cast<int>(frames.size());

    Anim.FileKind = Options.Kind == 2 ? 2 : 1;
    Anim.FramesPerSecond = Options.Kind == 2 ? kTextRate : kBinaryRate;
    Anim.ModelName = Options.ModelName;
    Anim.RootName = binding.Figure.Joint(0).Name;
    Anim.EndGroupCount = 4;
    const TFigure& figure = binding.Figure;
    // The animation's joints are the figure's: the figure joint j is the animation's joint
    // AnimationJoint, which is its position among the names given to the figure.
    std::vector<int> figureOfJoint(static_cast<size_t>(figure.Count()));
    for (int j = 0; j < figure.Count(); ++j) figureOfJoint[static_cast<size_t>(figure.Joint(j).AnimationJoint)] = j;
    for (const int j : figureOfJoint) Anim.FindOrAddJoint(figure.Joint(j).Name).SetHasRotation(true);

    TFramePoser poser(File, binding, turn, report.Scale, lift, true);
    TFrameCache cache(poser);
    TPosedFrame blended;
    for (const TOutputFrame& out : frames) {
      const TPosedFrame* value = &cache.At(out.Frame);
      if (out.Fraction > 0) {
        const TPosedFrame& before = *value;
        const TPosedFrame& after = cache.At(out.Frame + 1);
        blended.Local.resize(before.Local.size());
        for (size_t j = 0; j < before.Local.size(); ++j)
          blended.Local[j] = QuatSlerp(before.Local[j], after.Local[j], out.Fraction);
        blended.Location = Vec3Add(before.Location,
                                   Scaled(Vec3Subtract(after.Location, before.Location), out.Fraction));
        value = &blended;
      }
      int position = 0;
      TSeqFrame& frame = Anim.FindOrAddFrame(out.Number, &position);
      frame.LocationX = static_cast<float>(value->Location.x);
      frame.LocationY = static_cast<float>(value->Location.y);
      frame.LocationZ = static_cast<float>(value->Location.z);
      frame.HasLocationX = frame.HasLocationY = frame.HasLocationZ = true;
      frame.HasRotation = true;
      // Frames come in ascending order: every sample is the last of its joint's timeline.
      for (size_t a = 0; a < figureOfJoint.size(); ++a) {
        TSeqJoint sample;
        sample.SetRotation(value->Local[static_cast<size_t>(figureOfJoint[a])]);
        sample.SetHasRotation(true);
        Anim.SetSample(position, static_cast<int>(a), sample);
      }
    }
  } catch (...) {
    ClearOnFailure(Anim);
    throw;
  }
  return report;
}

TBvhImportReport LoadBvhAnimation(const std::string& FileName, const TSkeleton& Skeleton,
                                  const TBvhImportOptions& Options, TSeqAnimation& Anim) {
  TBvhImportOptions options = Options;
  options.ModelName = std::filesystem::path(FileName).filename().string();
  try {
    return ImportBvh(LoadBvhFile(FileName), Skeleton, options, Anim);
  } catch (...) {
    ClearOnFailure(Anim);
    throw;
  }
}

}  // namespace kalivor

/*
 * Turns one clip of a loaded glTF or FBX scene into a BVH-shaped motion and imports it onto a
 * skeleton. FindRig picks the joints: the skin's joints, or else the nodes the clip keys, together
 * with every node up to their lowest common ancestor. SceneClipAsBvh computes each chain node's
 * rest transform in the world and samples the clip at a fixed rate. Per frame it writes each
 * joint's rotation away from its rest as ZXY Euler degrees, plus positions for the root and for
 * joints whose keys move them. ImportScene picks clip and unit and calls ImportBvh, clearing the
 * animation before any error is rethrown.
 */
#include "motion/SceneImport.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "geometry/NameFolding.h"
#include "motion/BvhReader.h"
#include "motion/EulerAngles.h"
#include "motion/FbxReader.h"
#include "motion/GltfReader.h"
#include "motion/QuatAlgebra.h"

namespace kalivor {

namespace {

// Used when neither the caller, the file nor the key spacing yields a rate.
constexpr double kDefaultRate = 30;
// Inferred rates above this count as no rate.
constexpr int kMaxInferredRate = 1000;

// A linear map and a translation: a node's transform, which scales may make other than a turn.
struct TAffine {
  // Rows of a matrix applied to column vectors; the default is the identity.
  double M[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  TVec3 T{0, 0, 0};

  TVec3 Linear(const TVec3& v) const {
    return {M[0][0] * v.x + M[0][1] * v.y + M[0][2] * v.z, M[1][0] * v.x + M[1][1] * v.y + M[1][2] * v.z,
            M[2][0] * v.x + M[2][1] * v.y + M[2][2] * v.z};
  }
};

// Builds R times diag(S): a vector is scaled along the node's axes before it is turned. The
// rotation formula assumes R has unit length.
TAffine FromTrs(const TVec3& T, const TQuaternion& R, const TVec3& S) {
  const double x = R.x, y = R.y, z = R.z, w = R.w;
  const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                          {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                          {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
  const double s[3] = {S.x, S.y, S.z};
  TAffine a;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a.M[i][j] = r[i][j] * s[j];
  a.T = T;
  return a;
}

// Parent after Local: the matrices multiply, and Local's translation goes through Parent's linear
// map before Parent's translation is added. Example: Parent is identity with T (1,0,0) and Local T
// is (0,2,0), giving T (1,2,0).
TAffine Compose(const TAffine& Parent, const TAffine& Local) {
  TAffine a;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      a.M[i][j] = Parent.M[i][0] * Local.M[0][j] + Parent.M[i][1] * Local.M[1][j] + Parent.M[i][2] * Local.M[2][j];
  const TVec3 moved = Parent.Linear(Local.T);
  a.T = {moved.x + Parent.T.x, moved.y + Parent.T.y, moved.z + Parent.T.z};
  return a;
}

// The inverse only for unit quaternions, which every caller here passes.
TQuaternion Conjugate(const TQuaternion& q) { return {-q.x, -q.y, -q.z, q.w}; }
double Distance(const TVec3& a, const TVec3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}
double Length(const TVec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
bool IsFinite(const TVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The rig of a clip: its joints (positions among the scene's nodes, parents first), each one's rig
// parent, and the nodes whose transforms pose it (the root's ancestors and the joints).
struct TRig {
  std::vector<int> Joints;
  std::vector<int> Parent;  // per joint: position among Joints, -1 for the root
  std::vector<int> Chain;   // in the scene's order
};

// Throws when there are no members, when they share no common ancestor, or when there are more
// than kMaxBvhJoints.
TRig FindRig(const TRigScene& Scene, const TRigClip& Clip) {
  const auto nodeCount = Scene.Nodes.size();
  std::vector<int> members = Scene.SkinJoints;
  if (members.empty())
    for (const TRigChannels& channels : Clip.Channels) members.push_back(channels.Node);
  if (members.empty()) throw ESceneError("the file holds no skin and its clip \"" + Clip.Name + "\" moves no node");
  // One pass suffices because each parent stands earlier than its child.
  std::vector<int> depth(nodeCount, 0);
  for (size_t n = 0; n < nodeCount; ++n)
    if (Scene.Nodes[n].Parent >= 0) depth[n] = depth[static_cast<size_t>(Scene.Nodes[n].Parent)] + 1;
  // The lowest node above (or at) every member.
  int root = members[0];
  for (int m : members) {
    int a = root;
    while (a != m && a >= 0 && m >= 0) {
      if (depth[static_cast<size_t>(a)] >= depth[static_cast<size_t>(m)]) a = Scene.Nodes[static_cast<size_t>(a)].Parent;
      else m = Scene.Nodes[static_cast<size_t>(m)].Parent;
    }
    // One side ran past the top, or a member was -1, so there is no shared node.
    if (a < 0 || m < 0) throw ESceneError("the rig's joints do not hang from one node");
    root = a;
  }
  std::vector<char> inRig(nodeCount, 0);
  for (int m : members)
    for (int at = m; at >= 0 && !inRig[static_cast<size_t>(at)]; at = Scene.Nodes[static_cast<size_t>(at)].Parent) {
      inRig[static_cast<size_t>(at)] = 1;
      if (at == root) break;
    }
  // The chain adds the root's ancestors, whose keyed transforms carry the whole rig.
  std::vector<char> inChain = inRig;
  for (int at = Scene.Nodes[static_cast<size_t>(root)].Parent; at >= 0; at = Scene.Nodes[static_cast<size_t>(at)].Parent)
    inChain[static_cast<size_t>(at)] = 1;
  TRig rig;
  std::vector<int> jointOf(nodeCount, -1);
  // In scene order each joint's parent is numbered before the joint itself. Every non-root rig
  // node lies on a marked path, so its parent is in the rig too.
  for (size_t n = 0; n < nodeCount; ++n) {
    if (inChain[n]) rig.Chain.push_back(static_cast<int>(n));
    if (!inRig[n]) continue;
    if (rig.Joints.size() >= static_cast<size_t>(kMaxBvhJoints))
      throw ESceneError("the rig holds more than the " + std::to_string(kMaxBvhJoints) + " joints that are imported");
    jointOf[n] = static_cast<int>(rig.Joints.size());
    rig.Joints.push_back(static_cast<int>(n));
    rig.Parent.push_back(static_cast<int>(n) == root ? -1 : jointOf[static_cast<size_t>(Scene.Nodes[n].Parent)]);
  }
  return rig;
}

// The first and last key times of the channels of the nodes in Chain.
struct TClipTimes {
  double First = 0, Last = 0;
  bool Any = false;
};

template <typename F>
void ForEachKeys(const TRigChannels& Channels, F Visit) {
  Visit(Channels.Translation.Times);
  Visit(Channels.Rotation.Times);
  Visit(Channels.Scale.Times);
}

// The whole rate (1 to kMaxInferredRate) on whose frames every key lies, or 0. The smallest gap
// between keys names the candidate.
double RateOfKeys(const std::vector<const TRigChannels*>& Channels, double First) {
  // Keeps the smallest positive gap. Keys every 1/24 s give 1/gap near 24, so 24 is tried; every
  // key's frame offset (t - First) * 24 must then lie within 0.01 of a whole number.
  double gap = 0;
  for (const TRigChannels* c : Channels)
    ForEachKeys(*c, [&](const std::vector<double>& Times) {
      for (size_t k = 1; k < Times.size(); ++k) {
        const double d = Times[k] - Times[k - 1];
        if (d > 1e-9 && (gap == 0 || d < gap)) gap = d;
      }
    });
  // No two distinct key times exist, so nothing can be inferred.
  if (gap == 0) return 0;
  const double candidate = std::round(1 / gap);
  if (!(candidate >= 1 && candidate <= kMaxInferredRate)) return 0;
  bool fits = true;
  for (const TRigChannels* c : Channels)
    ForEachKeys(*c, [&](const std::vector<double>& Times) {
      for (const double t : Times) {
        const double frames = (t - First) * candidate;
        fits = fits && std::fabs(frames - std::round(frames)) <= 0.01;
      }
    });
  return fits ? candidate : 0;
}

// Whether any key of Keys lies farther than Tolerance from Rest.
bool MovesFrom(const TRigKeys<TVec3>& Keys, const TVec3& Rest, double Tolerance) {
  // The negated <= counts a NaN distance as movement.
  for (const TVec3& v : Keys.Values)
    if (!(Distance(v, Rest) <= Tolerance)) return true;
  return false;
}

void CheckFinite(const TVec3& v, const std::string& Node) {
  if (!IsFinite(v)) throw ESceneError("the transform of \"" + Node + "\" goes beyond the range of numbers");
}

}  // namespace

// Clip keys on nodes outside the chain are ignored. A node listed twice keeps its last entry.
TBvhFile SceneClipAsBvh(const TRigScene& Scene, int ClipIndex, double Rate, TSceneImportReport& Report, int64_t MaxValues) {
  const TRigClip& clip = Scene.Clips[static_cast<size_t>(ClipIndex)];
  const TRig rig = FindRig(Scene, clip);
  const size_t nodeCount = Scene.Nodes.size();
  std::vector<const TRigChannels*> channelsOf(nodeCount, nullptr);
  std::vector<const TRigChannels*> used;
  std::vector<char> inChain(nodeCount, 0);
  for (const int n : rig.Chain) inChain[static_cast<size_t>(n)] = 1;
  for (const TRigChannels& c : clip.Channels) {
    if (c.Node < 0 || static_cast<size_t>(c.Node) >= nodeCount || !inChain[static_cast<size_t>(c.Node)]) continue;
    channelsOf[static_cast<size_t>(c.Node)] = &c;
    used.push_back(&c);
  }
  // Time span of the used channels only; it is empty when none has keys.
  TClipTimes times;
  for (const TRigChannels* c : used)
    ForEachKeys(*c, [&](const std::vector<double>& Times) {
      if (Times.empty()) return;
      times.First = times.Any ? std::min(times.First, Times.front()) : Times.front();
      times.Last = times.Any ? std::max(times.Last, Times.back()) : Times.back();
      times.Any = true;
    });
  // A rate of 0 or less means choose: the file's stated rate, then one inferred from the keys,
  // then 30. RateFromFile is set only on this path.
  if (Rate <= 0) {
    Rate = Scene.FrameRate > 0 ? Scene.FrameRate : RateOfKeys(used, times.First);
    Report.RateFromFile = Rate > 0;
    if (Rate <= 0) Rate = kDefaultRate;
  }
  Report.SampleRate = Rate;

  // The rest pose in the world.
  std::vector<TAffine> restWorld(nodeCount);
  // Rotation only, kept apart from restWorld because scales make that matrix other than a pure
  // turn.
  std::vector<TQuaternion> restTurn(nodeCount);
  for (const int n : rig.Chain) {
    const TRigNode& node = Scene.Nodes[static_cast<size_t>(n)];
    TAffine& world = restWorld[static_cast<size_t>(n)];
    // Bind matrix rows are read as 4 i + j, with the translation in the fourth column; its turn
    // comes from the normalised columns.
    if (node.BindWorld) {
      // The skin's bind pose is the rest.
      const std::array<double, 12>& m = *node.BindWorld;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) world.M[i][j] = m[static_cast<size_t>(4 * i + j)];
      world.T = {m[3], m[7], m[11]};
      restTurn[static_cast<size_t>(n)] = TurnOfMatrix(world.M);
    } else {
      const TAffine local = FromTrs(node.Translation, node.Rotation, node.Scale);
      // Chain order puts parents first, and each chain node's parent is itself in the chain, so
      // the parent's world transform is ready.
      world = node.Parent < 0 ? local : Compose(restWorld[static_cast<size_t>(node.Parent)], local);
      restTurn[static_cast<size_t>(n)] =
          node.Parent < 0 ? node.Rotation : QuatUnitOrIdentity(QuatMultiply(restTurn[static_cast<size_t>(node.Parent)], node.Rotation));
    }
    CheckFinite(world.T, node.Name);
  }
  // The largest rest distance from the root sets the scale of the translation tolerance below.
  double rigSize = 0;
  const TVec3 rootRest = restWorld[static_cast<size_t>(rig.Joints[0])].T;
  for (const int n : rig.Joints) rigSize = std::max(rigSize, Distance(restWorld[static_cast<size_t>(n)].T, rootRest));

  // Which joints the keys translate (below the root) or scale.
  const size_t jointCount = rig.Joints.size();
  std::vector<char> translated(jointCount, 0);
  for (size_t j = 0; j < jointCount; ++j) {
    const TRigNode& node = Scene.Nodes[static_cast<size_t>(rig.Joints[j])];
    const TRigChannels* c = channelsOf[static_cast<size_t>(rig.Joints[j])];
    if (!c) continue;
    // Exporters write the rest value into every key of a joint that does not move: float rounding.
    const double tolerance = 1e-4 * std::max(Length(node.Translation), 1e-3 * rigSize);
    // The root is skipped because it always gets position channels.
    if (j > 0 && MovesFrom(c->Translation, node.Translation, tolerance)) {
      translated[j] = 1;
      Report.Translated.push_back(node.Name);
    }
    // Only reported; joint scales are never sampled below.
    if (MovesFrom(c->Scale, node.Scale, 1e-4 * std::max(Length(node.Scale), 1e-9))) Report.Scaled.push_back(node.Name);
  }

  TBvhFile file;
  for (size_t j = 0; j < jointCount; ++j) {
    const int n = rig.Joints[j];
    TBvhJoint joint;
    joint.Name = Scene.Nodes[static_cast<size_t>(n)].Name;
    joint.Parent = rig.Parent[j];
    const TVec3 at = restWorld[static_cast<size_t>(n)].T;
    // Offsets are world differences of rest positions, so the BVH rest has every joint unrotated
    // and rotations are measured from the rest pose.
    if (joint.Parent < 0) {
      joint.Offset = at;
    } else {
      const TVec3 from = restWorld[static_cast<size_t>(rig.Joints[static_cast<size_t>(joint.Parent)])].T;
      joint.Offset = {at.x - from.x, at.y - from.y, at.z - from.z};
    }
    // The root and translated joints get six channels, the others three, with rotation always in
    // Z, X, Y order; FirstChannel is the joint's start within a frame row.
    if (j == 0 || translated[j])
      joint.Channels = {EBvhChannel::XPosition, EBvhChannel::YPosition, EBvhChannel::ZPosition};
    joint.Channels.insert(joint.Channels.end(), {EBvhChannel::ZRotation, EBvhChannel::XRotation, EBvhChannel::YRotation});
    joint.FirstChannel = file.ChannelCount;
    file.ChannelCount += static_cast<int>(joint.Channels.size());
    file.Joints.push_back(std::move(joint));
  }
  Report.RigJoints = static_cast<int>(jointCount);

  // Counted in floating point first: a long clip at a high rate asks for more than an int.
  const double span = times.Any ? times.Last - times.First : 0;
  // Span 2 s at rate 30 gives ceil(60 - 1e-6) + 1 = 61 frames. The allowance stops a product just
  // above 60 from adding a frame.
  const double frameCount = std::ceil(span * Rate - 1e-6) + 1;
  // Checked in double before any narrowing cast, so a huge or infinite count is refused rather
  // than wrapped.
  if (!std::isfinite(frameCount) || frameCount * file.ChannelCount > static_cast<double>(MaxValues))
    throw ESceneError("the clip \"" + clip.Name + "\" would hold more than the " + std::to_string(MaxValues) +
                      " numbers that an imported motion may hold");
  file.FrameCount = std::max(1, static_cast<int>(frameCount));
  file.FrameTime = 1 / Rate;
  file.FrameTimeDecimals = -1;
  // Frame rows are ChannelCount values wide, in joint order.
  file.Values.assign(static_cast<size_t>(file.FrameCount) * static_cast<size_t>(file.ChannelCount), 0.0);

  std::vector<char> isJoint(nodeCount, 0);
  for (const int n : rig.Joints) isJoint[static_cast<size_t>(n)] = 1;
  std::vector<TAffine> world(nodeCount);
  std::vector<TQuaternion> turn(nodeCount);
  std::vector<TQuaternion> fromRest(jointCount);
  std::vector<TEulerZXY> previous(jointCount);
  for (int k = 0; k < file.FrameCount; ++k) {
    // Frame k samples k / Rate seconds after the first key.
    const double time = times.First + k / Rate;
    for (const int n : rig.Chain) {
      const auto at = static_cast<size_t>(n);
      const TRigNode& node = Scene.Nodes[at];
      TVec3 translation = node.Translation, scale = node.Scale;
      TQuaternion rotation = node.Rotation;
      if (const TRigChannels* c = channelsOf[at]) {
        if (!c->Rotation.Empty()) rotation = QuatUnitOrIdentity(SampleKeys(c->Rotation, time));
        // Joints keep their rest scale; nodes above the rig take their keys (the rig's place).
        if (!c->Translation.Empty()) translation = SampleKeys(c->Translation, time);
        if (!c->Scale.Empty() && !isJoint[at]) scale = SampleKeys(c->Scale, time);
      }
      const TAffine local = FromTrs(translation, rotation, scale);
      world[at] = node.Parent < 0 ? local : Compose(world[static_cast<size_t>(node.Parent)], local);
      // Scales are ignored, so turn holds rotation only, matching restTurn.
      turn[at] = node.Parent < 0 ? rotation : QuatUnitOrIdentity(QuatMultiply(turn[static_cast<size_t>(node.Parent)], rotation));
    }
    double* values = file.Values.data() + static_cast<size_t>(k) * static_cast<size_t>(file.ChannelCount);
    for (size_t j = 0; j < jointCount; ++j) {
      const auto n = static_cast<size_t>(rig.Joints[j]);
      const TBvhJoint& joint = file.Joints[j];
      double* out = values + joint.FirstChannel;
      // The joint's turn from its rest pose, in the world, as a BVH's global rotation is.
      fromRest[j] = QuatUnitOrIdentity(QuatMultiply(turn[n], Conjugate(restTurn[n])));
      // The parent's inverse removes what the parent already turned, leaving a BVH-style local
      // rotation.
      const TQuaternion local =
          joint.Parent < 0 ? fromRest[j]
                           : QuatUnitOrIdentity(QuatMultiply(Conjugate(fromRest[static_cast<size_t>(joint.Parent)]), fromRest[j]));
      if (joint.Channels.size() == 6) {
        TVec3 position;
        if (joint.Parent < 0) {
          position = world[n].T;
        } else {
          // The keyed offset as the parent's rest frame in the world holds it.
          const auto parent = static_cast<size_t>(rig.Joints[static_cast<size_t>(joint.Parent)]);
          const TRigChannels* c = channelsOf[n];
          // The keyed local translation is mapped through the parent's rest world matrix, not its
          // animated one; a translated joint always has channels here.
          position = restWorld[parent].Linear(SampleKeys(c->Translation, time));
        }
        CheckFinite(position, joint.Name);
        *out++ = position.x;
        *out++ = position.y;
        *out++ = position.z;
      }
      // Receives the joint's previous-frame angles, default-constructed before the first frame;
      // writes Z, X, Y in degrees to match the channel order.
      previous[j] = QuatToEulerZXY(local, previous[j]);
      *out++ = previous[j].Z * kRadToDegFactor;
      *out++ = previous[j].X * kRadToDegFactor;
      *out++ = previous[j].Y * kRadToDegFactor;
    }
  }
  return file;
}

TSceneImportReport ImportScene(const TRigScene& Scene, const TSkeleton& Skeleton, const TSceneImportOptions& Options,
                               TSeqAnimation& Anim) {
  // Cleared first so a failed import never leaves an earlier animation behind.
  Anim.Clear();
  TSceneImportReport report;
  try {
    report.ClipCount = static_cast<int>(Scene.Clips.size());
    if (Scene.Clips.empty()) throw ESceneError("the file holds no animation");
    // With no name the first clip is used; otherwise the first exact name match.
    int clip = 0;
    if (!Options.Clip.empty()) {
      clip = -1;
      for (size_t c = 0; c < Scene.Clips.size() && clip < 0; ++c)
        if (Scene.Clips[c].Name == Options.Clip) clip = static_cast<int>(c);
      if (clip < 0) throw ESceneError("the file holds no animation named \"" + Options.Clip + "\"");
    }
    report.Clip = Scene.Clips[static_cast<size_t>(clip)].Name;
    // Zero is accepted and means infer the rate; anything above 1000 is capped at 1000.
    if (Options.FramesPerSecond < 0 || !std::isfinite(Options.FramesPerSecond))
      throw ESceneError("the rate must be a number above 0");
    const TBvhFile file = SceneClipAsBvh(Scene, clip, std::min(Options.FramesPerSecond, 1000.0), report, Options.MaxValues);
    TBvhImportOptions import = Options.Import;
    // Without a caller's scale, the file's metres per unit is used and marked as coming from the
    // file.
    if (!import.Scale) {
      if (!(std::isfinite(Scene.MetresPerUnit) && Scene.MetresPerUnit > 0)) throw ESceneError("the file's unit is not a length");
      import.Scale = Scene.MetresPerUnit;
      import.ScaleFromFile = true;
    }
    report.MetresPerUnit = *import.Scale;
    report.Import = ImportBvh(file, Skeleton, import, Anim);
    // The pelvis takes its keyed offset; the root's is the figure's position.
    std::erase(report.Translated, report.Import.PelvisJoint);
  } catch (...) {
    // Resets EndGroupCount as well as the frames before rethrowing.
    Anim.Clear();
    Anim.EndGroupCount = 0;
    throw;
  }
  return report;
}

// Case-insensitive ASCII suffix test against the three scene extensions.
bool HasSceneExtension(std::string_view Path) {
  for (const std::string_view extension : {".gltf", ".glb", ".fbx"})
    if (Path.size() >= extension.size() && SameAsciiFolded(Path.substr(Path.size() - extension.size()), extension))
      return true;
  return false;
}

TRigScene LoadScene(const std::string& FileName) {
  const std::string_view name = FileName;
  // Only a .fbx suffix selects the FBX reader; every other name goes to glTF.
  if (name.size() >= 4 && SameAsciiFolded(name.substr(name.size() - 4), ".fbx")) return LoadFbxScene(FileName);
  return LoadGltfScene(FileName);
}

TSceneImportReport LoadSceneAnimation(const std::string& FileName, const TSkeleton& Skeleton,
                                      const TSceneImportOptions& Options, TSeqAnimation& Anim) {
  TSceneImportOptions options = Options;
  // The model name is the file name without its directory.
  options.Import.ModelName = std::filesystem::path(FileName).filename().string();
  try {
    return ImportScene(LoadScene(FileName), Skeleton, options, Anim);
  } catch (...) {
    // Also covers LoadScene failures, which happen before ImportScene's own cleanup can run.
    Anim.Clear();
    Anim.EndGroupCount = 0;
    throw;
  }
}

}  // namespace kalivor

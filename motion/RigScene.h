#pragma once

// An animated rig as glTF and FBX files hold one, whatever the format: a tree of nodes, each with
// its rest transform (translation, rotation, scale from its parent), and clips whose channels key
// the nodes' translations, rotations and scales over time. GltfReader.h and FbxReader.h fill it;
// SceneImport.h turns one clip into a motion.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "geometry/Quaternion.h"
#include "model/SeqAnimation.h"

namespace kalivor {

// A glTF or FBX file that cannot be read, or a clip that cannot be imported; what() is the user's
// text. An ESeqError, so that every caller that reports a failed load reports this one too.
class ESceneError : public ESeqError {
 public:
  explicit ESceneError(const std::string& Message) : ESeqError(Message) {}
};

// Bounds on what a scene may hold, checked by the readers before they allocate for it.
inline constexpr uint64_t kMaxSceneFileBytes = uint64_t{512} << 20;
inline constexpr int kMaxSceneNodes = 100'000;
inline constexpr int kMaxSceneClips = 10'000;
// Keys of all the channels of all the clips of a file together.
inline constexpr int64_t kMaxSceneKeys = 50'000'000;

enum class ERigInterpolation : uint8_t { Step, Linear, CubicSpline };

// The keys of one property of one node. Times in seconds, ascending. Values: one per key, or for
// CubicSpline three per key (the in-tangent, the value, the out-tangent, as glTF stores them).
template <typename T>
struct TRigKeys {
  std::vector<double> Times;
  std::vector<T> Values;
  ERigInterpolation Interpolation = ERigInterpolation::Linear;
  bool Empty() const { return Times.empty(); }
};

struct TRigChannels {
  int Node = -1;
  TRigKeys<TVec3> Translation, Scale;
  TRigKeys<TQuaternion> Rotation;
};

struct TRigClip {
  std::string Name;
  // At most one entry per node.
  std::vector<TRigChannels> Channels;
};

struct TRigNode {
  std::string Name;
  // Position of the parent among the nodes (always earlier); -1 for a node at the top.
  int Parent = -1;
  TVec3 Translation;
  TQuaternion Rotation;  // of unit length
  TVec3 Scale{1, 1, 1};
  // Where the file's skin binds the node in the world (its bind pose), when the file says: a 3x4
  // matrix, row after row, the last column the translation. Some exporters write the pose of the
  // frame they stood at as the nodes' transforms; the bind pose is then the rest.
  std::optional<std::array<double, 12>> BindWorld;
};

struct TRigScene {
  // Parents before children.
  std::vector<TRigNode> Nodes;
  // The joints of the file's first skin (positions among Nodes); empty for a file without one.
  std::vector<int> SkinJoints;
  std::vector<TRigClip> Clips;
  // Metres per unit of the file: 1 for glTF; FBX gives its own.
  double MetresPerUnit = 1;
  // Frames per second that the file states (FBX); 0 when it states none.
  double FrameRate = 0;
};

// The turn of a matrix whose columns are orthogonal (their lengths are divided out; a mirroring
// matrix has its first column negated first). Rows of M are given.
TQuaternion TurnOfMatrix(const double (&M)[3][3]);

// The value of Keys at Time: the first value before the first key, the last after the last; Step
// holds a key's value until the next key, Linear blends (slerp for rotations, the shorter arc),
// CubicSpline follows the Hermite curve of the keys and their tangents (a rotation normalised).
TVec3 SampleKeys(const TRigKeys<TVec3>& Keys, double Time);
TQuaternion SampleKeys(const TRigKeys<TQuaternion>& Keys, double Time);

}  // namespace kalivor

#pragma once

// Export of an animation to glTF 2.0, posed as the preview poses it, with a mannequin's body.
//
// Nodes: the figure's joints in its order (node i is figure joint i), each a child of the joint it
// hangs from, named as the joint (UTF-8), at its rest offset in metres (y up, the figure facing
// +z), rotation the identity; then one node that holds the mannequin (Mannequin.h), skinned to the
// joints (the skin's joints are nodes 0 to n-1, each vertex weighted to its one joint). The scene
// holds the root joint and the mannequin.
//
// One animation: a LINEAR rotation channel for every joint and a LINEAR translation channel for
// the root (GltfChannels.h: the keys, and where the pose is resampled at the export rate).
//
// The container is written by TinyGLTF: a .glb holds everything; a .gltf (JSON) names its buffer,
// a .bin file beside it (GltfBufferPath).

#include <cstdint>
#include <string>
#include <vector>

#include "motion/FigureMotion.h"
#include "motion/GltfChannels.h"

namespace kalivor {

enum class EGltfContainer { Binary, Text };

struct TGltfExportOptions {
  // The export rate: the times at which every channel matches the pose (GltfChannels.h).
  double FramesPerSecond = 30;
  // MirrorZ and Turn apply; NoFigureRotation too when set.
  TPoseConventions Conventions;
  EGltfContainer Container = EGltfContainer::Binary;
  // The animation's name in the file (UTF-8); "animation" when empty.
  std::string Name;
};

// The highest export rate.
inline constexpr double kMaxGltfExportRate = 1000;
// The most export times times channels that an export checks, and the most keys it writes.
inline constexpr double kMaxGltfCheckedTimes = 100'000'000;
inline constexpr int64_t kMaxGltfKeys = 20'000'000;

struct TGltfBytes {
  // The .glb, or the .gltf's JSON.
  std::vector<uint8_t> Main;
  // The .gltf's buffer (empty for a .glb).
  std::vector<uint8_t> Buffer;
};

// The file's bytes. BufferUri is the name by which a .gltf refers to its buffer (a file name beside
// it, written into the file percent-encoded as a URI must be); unused for a .glb. Raises ESeqError
// when the animation has no frames, when the rate is not a number from above 0 to
// kMaxGltfExportRate, when the export times times the joints exceed kMaxGltfCheckedTimes, when an
// offset, a position or the body is too large for single precision (the message names it), and
// for what BuildGltfChannels refuses.
TGltfBytes GltfFileBytes(const TFigureMotion& Motion, const TGltfExportOptions& Options,
                         const std::string& BufferUri = "");

// The buffer file of a .gltf saved to FileName: beside the file a save writes (links followed),
// with its extension replaced by .bin (or .bin added when it is .bin already).
std::string GltfBufferPath(const std::string& FileName);

// Writes FileName (and for a .gltf its buffer, GltfBufferPath(FileName)) atomically (TAtomicFile):
// both files are written in full before either replaces an old one, the buffer first.
void SaveGltf(const TFigureMotion& Motion, const TGltfExportOptions& Options, const std::string& FileName);

}  // namespace kalivor

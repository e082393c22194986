#pragma once

// Reading a glTF 2.0 file (.gltf with its buffers, or .glb) into a rig scene, through TinyGLTF.
//
// Bounded like the project's own readers: the file (and every buffer it names) at most
// kMaxSceneFileBytes together, JSON nested at most kMaxGltfNesting deep (TinyGLTF converts it
// recursively), every accessor checked against its buffer view and buffer before a byte of it is
// read, at most kMaxSceneNodes nodes, kMaxSceneClips animations and kMaxSceneKeys keys. Images are
// never decoded. A node graph that is not a forest (a node with two parents, a cycle), a skin
// without joints, a sparse accessor, times out of order, numbers that are not finite: ESceneError
// with the reason. Units are metres.

#include <cstdint>
#include <span>
#include <string>

#include "motion/RigScene.h"

namespace kalivor {

inline constexpr int kMaxGltfNesting = 64;

// Reads a glTF from memory: a .glb when Bytes start with "glTF", else the JSON of a .gltf. Folder
// is where the buffers that it names by a relative URI are read from; empty: no file is read (a
// buffer that needs one is an error).
TRigScene ReadGltf(std::span<const uint8_t> Bytes, const std::string& Folder);

// Reads the file FileName (its buffers from its folder).
TRigScene LoadGltfScene(const std::string& FileName);

}  // namespace kalivor

#pragma once

// Reading an FBX file into a rig scene, through Assimp (its FBX importer only).
//
// Bounded where the reader controls it: the file at most kMaxSceneFileBytes (read here, handed to
// Assimp from memory, so that it opens no other file), at most kMaxSceneNodes nodes, kMaxSceneClips
// takes and kMaxSceneKeys keys. Pivots and pre-rotations are folded into the nodes' transforms (no
// helper nodes). The rig's joints are the nodes that the meshes' bones name; the unit is the
// file's UnitScaleFactor (centimetres per unit; 1 when it states none); the frame rate is the one
// the file states. A file that Assimp cannot read: ESceneError with its reason.

#include <cstdint>
#include <span>
#include <string>

#include "motion/RigScene.h"

namespace kalivor {

TRigScene ReadFbx(std::span<const uint8_t> Bytes);
TRigScene LoadFbxScene(const std::string& FileName);

}  // namespace kalivor

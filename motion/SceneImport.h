#pragma once

// Import of a clip of a glTF or FBX rig into an ordinary animation, by the BVH import's rules.
//
// The rig: the joints of the file's first skin, or, for a file without one, the nodes that the clip
// keys; with them every node on the way up to the lowest node above them all (the rig's root). The
// nodes above the root give the rig's place in the scene (an armature's turn or scale, keyed or
// not). The clip is sampled at its rate (below) from its first key to its last, and every sample
// posed in the scene's world: each joint's rotation from its rest rotation (the node's own
// transform) as a BVH gives it, its offsets those of the rest pose in the world, the root's
// position where it stands. ImportBvh (BvhImport.h) then maps the joints to the skeleton (the
// presets, library rigs included, or a table of names), folds the others into their parents,
// stands the figure up, corrects the rest pose (a T-pose and an A-pose give the same motion) and
// writes the frames. The unit is the file's (glTF: metres; FBX: its unit scale), unless the
// options give one.
//
// A joint below the root whose keys move it from its rest offset, or any joint whose keys scale it,
// cannot be held by a SEQ figure: it is reported (Translated, Scaled) and posed at its rest offset,
// unscaled.
//
// Rate: Options.FramesPerSecond (at most 1000), else the rate that the file states (FBX), else the whole number of
// frames per second (at most 1000) on whose frames every key of the clip lies (within a hundredth
// of a frame; Blender's 24, a library's 30), else 30.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/SeqAnimation.h"
#include "motion/BvhFile.h"
#include "motion/BvhImport.h"
#include "motion/BvhReader.h"
#include "motion/RigScene.h"
#include "motion/Skeleton.h"

namespace kalivor {

struct TSceneImportOptions {
  std::string Clip;            // empty: the first clip
  double FramesPerSecond = 0;  // 0: from the file
  int64_t MaxValues = kMaxBvhValues;  // numbers of the sampled motion (fuzzing passes less)
  // Names, up axis, kind, model name; Scale nothing: the file's unit.
  TBvhImportOptions Import;
};

struct TSceneImportReport {
  TBvhImportReport Import;
  std::string Clip;
  int ClipCount = 0;
  // The rate at which the clip was sampled, and whether the file gave it (stated or from its keys).
  double SampleRate = 0;
  bool RateFromFile = false;
  double MetresPerUnit = 1;
  int RigJoints = 0;
  // Joints keyed with translations (below the root) or scales: posed without them.
  std::vector<std::string> Translated, Scaled;
};

// The motion of Scene's clip Clip as a BVH file: the rig's joints (root first, parents before
// children) with their rest offsets in the scene's world, the root's position and every joint's
// Z X Y angles, sampled at Rate frames per second (0: the file's rate). Fills Report's rig fields.
// Raises ESceneError for a scene without a rig, a rig above kMaxBvhJoints joints, a clip of more
// than MaxValues numbers, a rest pose or a key beyond the range of numbers.
TBvhFile SceneClipAsBvh(const TRigScene& Scene, int Clip, double Rate, TSceneImportReport& Report,
                        int64_t MaxValues = kMaxBvhValues);

// Fills Anim (cleared first) with the clip of Scene. Raises ESceneError when the scene has no clip
// or none named Options.Clip, or as SceneClipAsBvh and ImportBvh do; Anim is then empty.
TSceneImportReport ImportScene(const TRigScene& Scene, const TSkeleton& Skeleton, const TSceneImportOptions& Options,
                               TSeqAnimation& Anim);

// Reads FileName as glTF (.gltf, .glb) or FBX (.fbx) by its extension.
TRigScene LoadScene(const std::string& FileName);

// LoadScene, then ImportScene with the file's name (without its folder) as the model name. The
// viewer opens and drops glTF and FBX files through this, as it does BVH files through
// LoadBvhAnimation.
TSceneImportReport LoadSceneAnimation(const std::string& FileName, const TSkeleton& Skeleton,
                                      const TSceneImportOptions& Options, TSeqAnimation& Anim);

// Whether Path names a glTF or FBX file by its extension (".gltf", ".glb", ".fbx", any letter case).
bool HasSceneExtension(std::string_view Path);

}  // namespace kalivor

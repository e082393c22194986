// Any bytes through the glTF reader (or the FBX reader, for bytes that start as an FBX file does)
// and, when it reads them, through the import of the first clip into a binary and a text
// animation. A read either gives a sound scene or raises ESceneError; an import either gives a
// sound animation or raises ESeqError and leaves the animation empty.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "FuzzSupport.h"
#include "motion/FbxReader.h"
#include "motion/GltfReader.h"
#include "motion/SceneImport.h"

using namespace kalivor;
using namespace kalivor::fuzz;

namespace {

// Far below the program's limits, so that no input costs more than the fuzzer's memory and time.
constexpr int64_t kFuzzMaxValues = 200'000;
constexpr int64_t kFuzzImportSamples = 200'000;

bool LooksLikeFbx(const uint8_t* Data, size_t Size) {
  return (Size >= 18 && std::memcmp(Data, "Kaydara FBX Binary", 18) == 0) || (Size >= 5 && std::memcmp(Data, "; FBX", 5) == 0);
}

template <typename T>
void CheckKeys(const TRigKeys<T>& Keys) {
  const size_t perKey = Keys.Interpolation == ERigInterpolation::CubicSpline ? 3 : 1;
  FuzzCheck(Keys.Values.size() == Keys.Times.size() * perKey, "keys whose values the times do not give");
  for (size_t k = 0; k < Keys.Times.size(); ++k) {
    FuzzCheck(std::isfinite(Keys.Times[k]), "a key time that is not finite");
    if (k > 0) FuzzCheck(Keys.Times[k] > Keys.Times[k - 1], "key times that do not rise");
  }
}

void CheckScene(const TRigScene& Scene) {
  const int count = static_cast<int>(Scene.Nodes.size());
  for (int n = 0; n < count; ++n) {
    const int parent = Scene.Nodes[static_cast<size_t>(n)].Parent;
    FuzzCheck(parent >= -1 && parent < n, "a parent after its child");
  }
  for (const int joint : Scene.SkinJoints) FuzzCheck(joint >= 0 && joint < count, "a skin joint that is no node");
  for (const TRigClip& clip : Scene.Clips)
    for (const TRigChannels& channels : clip.Channels) {
      FuzzCheck(channels.Node >= 0 && channels.Node < count, "a channel of no node");
      CheckKeys(channels.Translation);
      CheckKeys(channels.Rotation);
      CheckKeys(channels.Scale);
    }
}

void Import(const TRigScene& Scene, uint8_t Kind) {
  TSceneImportOptions options;
  options.Import.Kind = Kind;
  options.MaxValues = kFuzzMaxValues;
  TSeqAnimation anim;
  anim.SampleLimit = kFuzzImportSamples;
  try {
    ImportScene(Scene, DefaultSkeleton(), options, anim);
  } catch (const ESeqError&) {
    FuzzCheck(anim.FileKind == 0 && anim.FrameCount() == 0 && anim.JointCount() == 0, "a failed import left an animation");
    return;
  }
  FuzzCheck(anim.FileKind == Kind && anim.EndGroupCount == 4 && anim.FrameCount() > 0, "an import without its kind or frames");
  for (int j = 0; j < anim.JointCount(); ++j) {
    const TJointTimeline& samples = anim.Timeline(j);
    FuzzCheck(samples.Count() == anim.FrameCount(), "a joint without a sample in every frame");
    for (int k = 0; k < samples.Count(); ++k) {
      const TQuaternion q = samples.Rotation(k);
      FuzzCheck(std::fabs(std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w) - 1) < 1e-6, "a rotation that is not of unit length");
    }
  }
  for (int i = 0; i < anim.FrameCount(); ++i) {
    const TSeqFrame& frame = *anim.FrameAt(i);
    FuzzCheck(std::isfinite(frame.LocationX) && std::isfinite(frame.LocationY) && std::isfinite(frame.LocationZ),
              "a location that is not finite");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::span<const uint8_t> bytes(Data, Size);
  TRigScene scene;
  try {
    scene = LooksLikeFbx(Data, Size) ? ReadFbx(bytes) : ReadGltf(bytes, "");
  } catch (const ESceneError&) {
    return 0;
  }
  CheckScene(scene);
  Import(scene, 1);
  Import(scene, 2);
  return 0;
}

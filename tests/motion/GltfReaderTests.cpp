// Reading glTF rigs: a clip of a rig written here with TinyGLTF imports to the poses the glTF
// plays (1e-5 m) and exports again to the same poses; damaged or hostile files end in a clear
// error within bounded memory.

#include <gtest/gtest.h>

#include <tiny_gltf.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "model/SeqAnimation.h"
#include "motion/FigureMotion.h"
#include "motion/GltfExport.h"
#include "motion/GltfReader.h"
#include "motion/QuatAlgebra.h"
#include "motion/SceneImport.h"
#include "support/AllocationCounter.h"
#include "support/TestSupport.h"

namespace kalivor {
namespace {

// The skeleton's first joints (every one's table parent among them), as glTF nodes at their rest
// offsets, a skin over them, and one clip: three keys half a second apart (LINEAR) that turn
// several joints and move the pelvis.
constexpr int kJoints = 23;
// Key times in seconds; the half-second gaps are what the import reports as a rate of 2.
constexpr double kTimes[] = {0, 0.5, 1};

// Key 0 is the identity for every joint, and joints whose index % 3 is 2 never turn. Otherwise the
// turn is 0.3·Key + 0.1·Joint radians about a per-joint axis whose z of 0.5 keeps it from being
// zero length before normalising. For example, joint 1 at key 2 turns by 0.7 rad.
TQuaternion KeyTurn(int Joint, int Key) {
  if (Key == 0 || Joint % 3 == 2) return {};
  const double angle = 0.3 * Key + 0.1 * Joint;
  TVec3 axis{std::sin(Joint * 1.7), std::cos(Joint * 0.9), 0.5};
  Vec3Normalise(axis);
  return QuatFromAxisAngle(axis, angle);
}
// The pelvis positions are (0, 1, 0), (0.1, 0.95, 0.2) and (0.2, 0.9, 0.4).
TVec3 PelvisAt(int Key) { return {0.1 * Key, 1 - 0.05 * Key, 0.2 * Key}; }

// TimesAt and RotationAccessor let the hostile cases find the bytes and the accessor they damage.
struct TRigModel {
  tinygltf::Model Model;
  size_t TimesAt = 0;  // byte offset of the times in the buffer
  int RotationAccessor = 0;
};

// Appends Values as raw floats with a buffer view of their own. The count follows from Type
// (SCALAR 1, VEC3 3, otherwise 4). Only scalar accessors, the sampler inputs, get min and max,
// taken as the first and last value, so those values must be rising.
void AddAccessor(tinygltf::Model& Model, std::vector<uint8_t>& Bytes, const std::vector<float>& Values, int Type) {
  tinygltf::BufferView view;
  view.buffer = 0;
  view.byteOffset = Bytes.size();
  view.byteLength = Values.size() * 4;
  Bytes.resize(Bytes.size() + view.byteLength);
  std::memcpy(Bytes.data() + view.byteOffset, Values.data(), view.byteLength);
  Model.bufferViews.push_back(view);
  tinygltf::Accessor accessor;
  accessor.bufferView = static_cast<int>(Model.bufferViews.size()) - 1;
  accessor.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
  accessor.type = Type;
  accessor.count = Values.size() / (Type == TINYGLTF_TYPE_SCALAR ? 1 : Type == TINYGLTF_TYPE_VEC3 ? 3 : 4);
  if (Type == TINYGLTF_TYPE_SCALAR) {
    accessor.minValues = {Values.front()};
    accessor.maxValues = {Values.back()};
  }
  Model.accessors.push_back(accessor);
}

// Node index equals skeleton joint index. Each joint's first parent must already be a node,
// because the child is pushed onto its parent's children list right after the joint is added. The
// skin gets no inverse bind matrices.
TRigModel RigModel() {
  TRigModel rig;
  tinygltf::Model& model = rig.Model;
  model.asset.version = "2.0";
  const TSkeleton& skeleton = DefaultSkeleton();
  for (int j = 0; j < kJoints; ++j) {
    tinygltf::Node node;
    node.name = skeleton.Joint(j).Name;
    const TVec3 offset = skeleton.Joint(j).Offset;
    node.translation = {offset.x, offset.y, offset.z};
    model.nodes.push_back(node);
    if (j > 0) model.nodes[static_cast<size_t>(skeleton.Joint(j).Parents[0])].children.push_back(j);
  }
  tinygltf::Scene scene;
  scene.nodes = {0};
  model.scenes.push_back(scene);
  model.defaultScene = 0;
  tinygltf::Skin skin;
  skin.name = "skin";
  for (int j = 0; j < kJoints; ++j) skin.joints.push_back(j);
  model.skins.push_back(skin);

  std::vector<uint8_t> bytes;
  rig.TimesAt = 0;
  // The times come first, at byte 0 as accessor 0, and every sampler uses them as its input.
  AddAccessor(model, bytes, {static_cast<float>(kTimes[0]), static_cast<float>(kTimes[1]), static_cast<float>(kTimes[2])},
              TINYGLTF_TYPE_SCALAR);
  tinygltf::Animation animation;
  animation.name = "wave";
  // Each channel gets its own output accessor and its own sampler, both appended last, so their
  // indices are the current sizes minus one.
  auto channel = [&](int Node, const char* Path, const std::vector<float>& Values, int Type) {
    AddAccessor(model, bytes, Values, Type);
    tinygltf::AnimationSampler sampler;
    sampler.input = 0;
    sampler.output = static_cast<int>(model.accessors.size()) - 1;
    sampler.interpolation = "LINEAR";
    animation.samplers.push_back(sampler);
    tinygltf::AnimationChannel c;
    c.sampler = static_cast<int>(animation.samplers.size()) - 1;
    c.target_node = Node;
    c.target_path = Path;
    animation.channels.push_back(c);
  };
  std::vector<float> pelvis;
  for (int k = 0; k < 3; ++k) pelvis.insert(pelvis.end(), {float(PelvisAt(k).x), float(PelvisAt(k).y), float(PelvisAt(k).z)});
  // The pelvis translation is channel 0 and accessor 1. That is why the messages about the times
  // and channel 0 name "the translation of \"pelvis\"".
  channel(0, "translation", pelvis, TINYGLTF_TYPE_VEC3);
  // The index of the next accessor, which will hold the pelvis's rotation values.
  rig.RotationAccessor = static_cast<int>(model.accessors.size());
  for (int j = 0; j < kJoints; ++j) {
    std::vector<float> turns;
    for (int k = 0; k < 3; ++k) {
      const TQuaternion q = KeyTurn(j, k);
      turns.insert(turns.end(), {float(q.x), float(q.y), float(q.z), float(q.w)});
    }
    channel(j, "rotation", turns, TINYGLTF_TYPE_VEC4);
  }
  model.animations.push_back(animation);
  tinygltf::Buffer buffer;
  buffer.data = bytes;
  model.buffers.push_back(buffer);
  return rig;
}

// Serialises without pretty printing. The binary form is a GLB; the text form is JSON whose buffer
// is embedded as a base64 data URI, which BuffersAreReadFromTheFilesFolderOnly replaces.
std::vector<uint8_t> Written(const tinygltf::Model& Model, bool Binary) {
  tinygltf::TinyGLTF writer;
  std::ostringstream out;
  writer.WriteGltfSceneToStream(&Model, out, false, Binary);
  const std::string text = out.str();
  return {text.begin(), text.end()};
}

// Where the glTF puts each node at Time (its own forward kinematics: LINEAR keys, slerp), the
// floats of the file as they are.
std::vector<TVec3> GltfPositions(double Time) {
  // The loop picks k as the last span starting before Time, capped at 1. For Time 0.8, k = 1 and
  // key = (0.8 − 0.5) / 0.5 = 0.6; for Time 0.5, k = 0 and key = 1.
  const TSkeleton& skeleton = DefaultSkeleton();
  double key = 0;
  int k = 0;
  for (; k < 2 && Time > kTimes[k + 1]; ++k) {
  }
  // The clamp holds times outside 0 to 1 at the first or last key.
  key = std::clamp((Time - kTimes[k]) / (kTimes[k + 1] - kTimes[k]), 0.0, 1.0);
  auto asFloats = [](TQuaternion q) { return TQuaternion{float(q.x), float(q.y), float(q.z), float(q.w)}; };
  auto vecFloats = [](TVec3 v) { return TVec3{float(v.x), float(v.y), float(v.z)}; };
  std::vector<TVec3> position(kJoints);
  std::vector<TQuaternion> turn(kJoints);
  for (int j = 0; j < kJoints; ++j) {
    TQuaternion local = QuatSlerp(asFloats(KeyTurn(j, k)), asFloats(KeyTurn(j, k + 1)), key);
    if (j == 0) {
      const TVec3 a = vecFloats(PelvisAt(k)), b = vecFloats(PelvisAt(k + 1));
      position[0] = {a.x + (b.x - a.x) * key, a.y + (b.y - a.y) * key, a.z + (b.z - a.z) * key};
      turn[0] = local;
      continue;
    }
    const int parent = skeleton.Joint(j).Parents[0];
    // A child's position is its parent's position plus the parent's global rotation applied to the
    // rest offset. This needs each parent computed first, so parents must have lower indices.
    const TVec3 offset = QuatRotate(turn[static_cast<size_t>(parent)], vecFloats(skeleton.Joint(j).Offset));
    const TVec3 from = position[static_cast<size_t>(parent)];
    position[static_cast<size_t>(j)] = {from.x + offset.x, from.y + offset.y, from.z + offset.z};
    turn[static_cast<size_t>(j)] = QuatMultiply(turn[static_cast<size_t>(parent)], local);
  }
  return position;
}

// The largest distance of Anim's joints, as the preview poses them, from where the glTF of RigModel
// puts them, at its keys and between them (the preview slerps as glTF's LINEAR does).
double WorstDistanceFromTheGltf(const TSeqAnimation& Anim) {
  // The imported clip counts milliseconds (import kind 2), so a time of 0.8 s is evaluated at
  // frame 800.
  TFigureMotion motion;
  motion.Rebuild(Anim);
  const TFigure& figure = motion.Figure();
  double worst = 0;
  for (const double time : {0.0, 0.25, 0.5, 0.8, 1.0}) {
    TPose pose;
    motion.Evaluate(time * 1000, {}, pose);
    const std::vector<TVec3> want = GltfPositions(time);
    for (int j = 0; j < kJoints; ++j) {
      // Joints are matched by name, not by index, between the imported figure and the skeleton.
      const int at = figure.IndexOf(DefaultSkeleton().Joint(j).Name);
      EXPECT_GE(at, 0) << DefaultSkeleton().Joint(j).Name;
      // A missing joint makes the reported worst distance infinite, so it cannot pass unnoticed.
      if (at < 0) return std::numeric_limits<double>::infinity();
      const TVec3 got = pose.Joints[static_cast<size_t>(at)].Position;
      const TVec3 w = want[static_cast<size_t>(j)];
      const double error = std::sqrt((got.x - w.x) * (got.x - w.x) + (got.y - w.y) * (got.y - w.y) + (got.z - w.z) * (got.z - w.z));
      worst = std::max(worst, error);
      EXPECT_LT(error, 1e-5) << "at " << time << " s: " << DefaultSkeleton().Joint(j).Name;
    }
  }
  return worst;
}

// Kind 2 makes the imported animation count frames in milliseconds, the unit
// WorstDistanceFromTheGltf evaluates in.
TSceneImportOptions SeqNamedClip() {
  TSceneImportOptions options;
  options.Import.Kind = 2;
  options.Import.Names = EBvhNames::Seq;
  return options;
}

TEST(GltfReader, AClipImportsToThePosesTheGltfPlays) {
  for (const bool binary : {true, false}) {
    SCOPED_TRACE(binary ? "glb" : "gltf");
    // Read from memory with an empty base path. Both forms hold their buffer inside them: the GLB
    // in its binary chunk, the .gltf as a data URI.
    const TRigScene scene = ReadGltf(Written(RigModel().Model, binary), "");
    ASSERT_EQ(scene.Nodes.size(), static_cast<size_t>(kJoints));
    ASSERT_EQ(scene.SkinJoints.size(), static_cast<size_t>(kJoints));
    ASSERT_EQ(scene.Clips.size(), 1u);
    TSeqAnimation anim;
    const TSceneImportReport report = ImportScene(scene, DefaultSkeleton(), SeqNamedClip(), anim);
    EXPECT_EQ(report.Clip, "wave");
    EXPECT_EQ(report.SampleRate, 2);  // the keys' rate
    EXPECT_TRUE(report.RateFromFile);
    // The unit is the file's own, no joint is corrected and none is translated, so the import
    // keeps the file's positions as they are.
    EXPECT_EQ(report.Import.Unit, EBvhUnit::File);
    EXPECT_EQ(report.Import.CorrectedJoints, 0);
    EXPECT_TRUE(report.Translated.empty());
    std::printf("largest distance from the glTF's poses: %.3g m\n", WorstDistanceFromTheGltf(anim));
  }
}

// glTF -> SEQ -> glTF: the export of an imported clip plays the poses of the glTF it came from. The
// export is read back as any glTF is (the import above is held to the source's poses).
TEST(GltfReader, AnImportedClipExportsToTheSamePoses) {
  const test::TTempDir dir;
  // The source is always the GLB; only the export's container varies. LoadSceneAnimation reads
  // from disk, so the text form must also find its .bin beside it.
  for (const EGltfContainer container : {EGltfContainer::Binary, EGltfContainer::Text}) {
    const bool binary = container == EGltfContainer::Binary;
    SCOPED_TRACE(binary ? "glb" : "gltf");
    TSeqAnimation imported;
    ImportScene(ReadGltf(Written(RigModel().Model, true), ""), DefaultSkeleton(), SeqNamedClip(), imported);
    TFigureMotion motion;
    motion.Rebuild(imported);
    TGltfExportOptions options;
    options.Container = container;
    options.Name = "wave";
    const std::string file = dir.File(binary ? "again.glb" : "again.gltf");
    SaveGltf(motion, options, file);
    TSeqAnimation again;
    const TSceneImportReport report = LoadSceneAnimation(file, DefaultSkeleton(), SeqNamedClip(), again);
    EXPECT_EQ(report.Clip, "wave");
    EXPECT_TRUE(report.Translated.empty());
    // Nothing is translated or scaled on the way back.
    EXPECT_TRUE(report.Scaled.empty());
    std::printf("largest distance of the exported clip from the first glTF's poses: %.3g m\n",
                WorstDistanceFromTheGltf(again));
  }
}

// ---- Damaged and hostile files ----

std::string SceneError(const std::vector<uint8_t>& Bytes) {
  // A message from reading is returned as it stands, and one from importing is prefixed with
  // "(import) ", so a test can tell the two stages apart. An empty string means both passed, which
  // ACutFileEndsInAnError counts as a failure.
  try {
    const TRigScene scene = ReadGltf(Bytes, "");
    TSeqAnimation anim;
    ImportScene(scene, DefaultSkeleton(), {}, anim);
  } catch (const ESceneError& e) {
    return e.what();
  } catch (const ESeqError& e) {
    return std::string("(import) ") + e.what();
  }
  return "";
}

// Damage edits the model before it is written. EditText edits the written JSON afterwards, and
// only in the .gltf form; the binary run is skipped for cases that have one.
struct THostileCase {
  const char* What;
  std::function<void(TRigModel&)> Damage;
  const char* Message;
  // For what the writer cannot write: an edit of the JSON text (the .gltf form only).
  std::function<void(std::string&)> EditText = nullptr;
};

// The skin's joints as an empty list (the writer leaves an empty list out).
void EmptyJoints(std::string& Text) {
  // The added 10 is the length of "joints":[. The erase relies on compact JSON with no spaces and
  // on the skin's list being the first match in the text.
  const size_t from = Text.find("\"joints\":[") + 10;
  Text.erase(from, Text.find(']', from) - from);
}

// Each message must match exactly. The absurd counts would mean gigabytes if allocated
// (4,000,000,000 float times are 16 GB), so they must be refused from the bounds before any
// allocation.
const THostileCase kHostile[] = {
    {"a cycle", [](TRigModel& R) { R.Model.nodes[1].children.push_back(0); }, "the node graph is no tree: its nodes make a cycle"},
    {"a node its own child", [](TRigModel& R) { R.Model.nodes[2].children.push_back(2); },
     "the node graph is no tree: \"neck\" has two parents or is its own"},
    {"two parents", [](TRigModel& R) { R.Model.nodes[5].children.push_back(1); },
     "the node graph is no tree: \"back\" has two parents or is its own"},
    {"a child that is no node", [](TRigModel& R) { R.Model.nodes[0].children.push_back(4000); },
     "\"pelvis\" names a child that is no node"},
    {"a skin without joints", [](TRigModel&) {}, "the skin \"skin\" has no joints", EmptyJoints},
    {"a skin joint that is no node", [](TRigModel& R) { R.Model.skins[0].joints.push_back(77); },
     "the skin \"skin\" names a joint that is no node"},
    {"an absurd count of keys", [](TRigModel& R) { R.Model.accessors[0].count = 4'000'000'000; },
     "\"wave\", the translation of \"pelvis\", its times: the accessor reaches beyond its buffer"},
    {"an absurd count of values", [](TRigModel& R) { R.Model.accessors[static_cast<size_t>(R.RotationAccessor)].count = 1u << 31; },
     "\"wave\", the rotation of \"pelvis\", its values: the accessor reaches beyond its buffer"},
    {"a view beyond its buffer", [](TRigModel& R) { R.Model.bufferViews[0].byteOffset = 1u << 30; },
     "\"wave\", the translation of \"pelvis\", its times: the accessor reaches beyond its buffer"},
    {"times out of order",
     [](TRigModel& R) {
       const float same = 0.5f;
       // TimesAt + 8 is the third time. Writing 0.5 there makes it equal to the second time, so
       // the times no longer rise.
       std::memcpy(R.Model.buffers[0].data.data() + R.TimesAt + 8, &same, 4);
     },
     "\"wave\", the translation of \"pelvis\": its times are not finite and rising"},
    {"a value that is no number",
     [](TRigModel& R) {
       const float nan = std::numeric_limits<float>::quiet_NaN();
       // Byte 12 starts the pelvis translation values, after the three 4-byte times; byte 12 + 4
       // is the y of its first key.
       std::memcpy(R.Model.buffers[0].data.data() + 12 + 4, &nan, 4);
     },
     "\"wave\", the translation of \"pelvis\" holds a number that is not finite"},
    {"a sampler that is not there", [](TRigModel& R) { R.Model.animations[0].channels[0].sampler = 999; },
     "\"wave\" has a channel without its sampler"},
    {"no animation", [](TRigModel& R) { R.Model.animations.clear(); }, "the file holds no animation"},
};

TEST(GltfReader, HostileFilesEndInAClearErrorWithinBoundedMemory) {
  for (const THostileCase& c : kHostile) {
    for (const bool binary : {true, false}) {
      if (binary && c.EditText) continue;
      TRigModel rig = RigModel();
      c.Damage(rig);
      std::vector<uint8_t> bytes = Written(rig.Model, binary);
      if (c.EditText) {
        std::string text(bytes.begin(), bytes.end());
        c.EditText(text);
        bytes.assign(text.begin(), text.end());
      }
      // The peak is reset to what is live now, so it measures this read and import alone.
      // gRefusedSize is set back to the largest size_t right after the call.
      test::gPeakBytes = test::gLiveBytes.load();
      const size_t before = test::gLiveBytes;
      test::gRefusedSize = size_t{64} << 20;
      EXPECT_EQ(SceneError(bytes), c.Message) << c.What << (binary ? " (glb)" : " (gltf)");
      test::gRefusedSize = std::numeric_limits<size_t>::max();
      // A few times the file's size, whatever its counts say.
      EXPECT_LT(test::gPeakBytes - before, 64 * bytes.size() + (size_t{1} << 20)) << c.What;
    }
  }
}

TEST(GltfReader, FilesThatAreNoGltfAreRefused) {
  const struct {
    const char* What;
    std::string Bytes;
    const char* Message;
  } cases[] = {
      {"empty", "", "the file is empty"},
      {"a glb header alone", std::string("glTF\x02\0\0\0", 8), "the glTF binary file ends within its header"},
      {"JSON nested too deep", std::string(100, '[') + std::string(100, ']'), "the file's JSON is nested more than 64 deep"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SceneError(std::vector<uint8_t>(c.Bytes.begin(), c.Bytes.end())), c.Message) << c.What;
  const std::string text = "{\"asset\": {\"version\": \"2.0\"}, \"nodes\": [";
  // Truncated JSON. The message goes on with TinyGLTF's own parse error, so only its fixed start
  // is checked.
  EXPECT_NE(SceneError(std::vector<uint8_t>(text.begin(), text.end())).find("not a glTF file that can be read"), std::string::npos);
}

// A .gltf reads the buffers it names beside it, and no file outside its folder.
TEST(GltfReader, BuffersAreReadFromTheFilesFolderOnly) {
  test::TTempDir dir;
  std::filesystem::create_directory(dir.File("rig"));
  TRigModel rig = RigModel();
  test::WriteBytes(dir.File("rig/rig.bin"), std::vector<uint8_t>(rig.Model.buffers[0].data.begin(), rig.Model.buffers[0].data.end()));
  test::WriteBytes(dir.File("outside.bin"), std::vector<uint8_t>(rig.Model.buffers[0].data.begin(), rig.Model.buffers[0].data.end()));
  const std::vector<uint8_t> written = Written(rig.Model, false);
  const std::string text(written.begin(), written.end());
  // The writer embeds the buffer as a data URI. Replacing it, up to its closing quote, with a file
  // name makes the .gltf name an external buffer.
  const size_t uri = text.find("data:application/octet-stream;base64,");
  ASSERT_NE(uri, std::string::npos);
  const size_t end = text.find('"', uri);
  // Both .bin files hold the same bytes, so only where they lie decides whether they are read:
  // "rig.bin" beside the .gltf, "../outside.bin" one folder up.
  for (const char* name : {"rig.bin", "../outside.bin"}) {
    std::string named = text;
    named.replace(uri, end - uri, name);
    test::WriteText(dir.File("rig/rig.gltf"), named);
    if (std::string(name) == "rig.bin") {
      EXPECT_EQ(LoadGltfScene(dir.File("rig/rig.gltf")).Clips.size(), 1u);
      continue;
    }
    try {
      LoadGltfScene(dir.File("rig/rig.gltf"));
      ADD_FAILURE() << "read " << name;
    } catch (const ESceneError& e) {
      // To TinyGLTF a file outside the folder is no file.
      EXPECT_STREQ(e.what(), "not a glTF file that can be read: File not found : ../outside.bin");
    }
  }
}

// A valid file cut at every byte (each cut in a buffer of its own size): an error, never a crash.
TEST(GltfReader, ACutFileEndsInAnError) {
  // Every length from 0 bytes up to one byte short of the whole file is tried. Each cut is copied
  // into a vector of its own size, so a read past the cut leaves the allocation instead of
  // reaching the rest of the file.
  const std::vector<uint8_t> whole = Written(RigModel().Model, true);
  for (size_t size = 0; size < whole.size(); ++size) {
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_NE(SceneError(cut), "") << "cut at " << size;
  }
}

}  // namespace
}  // namespace kalivor

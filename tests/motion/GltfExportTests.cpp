// The glTF export, read back with TinyGLTF's reader: what a reader of the file relies on (the node
// hierarchy, the skin, accessor counts and bounds, the animation's channels), the .gltf and its
// buffer, and the exports that are refused.

#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "model/SeqAnimation.h"
#include "motion/FigureMotion.h"
#include "motion/GltfExport.h"
#include "support/TestSupport.h"

namespace kalivor {
namespace {

// Sets the joint's rotation flag twice: in the animation's joint table, through FindOrAddJoint,
// and in the sample stored at Frame. Calling it again for the same joint reuses that joint's
// entry.
void Key(TSeqAnimation& Anim, int32_t Frame, const char* Joint, const TQuaternion& q) {
  Anim.FindOrAddJoint(Joint).SetHasRotation(true);
  TSeqJoint sample;
  sample.SetRotation(q);
  sample.SetHasRotation(true);
  Anim.SetFrameJoint(Frame, Joint, sample);
}

// A pelvis, a left thigh and knee, the knee bent 90 degrees at frame 3, a joint that the skeleton
// does not know ("prop"), the figure moving 0.5 m forward; frames 1 to 3.
void SmallAnimation(TSeqAnimation& Anim) {
  // File kind 1 at 30 per second makes frames 1 to 3 span 2 / 30 s. AccessorsHoldWhatTheyDeclare
  // expects exactly that as the largest time of every sampler.
  Anim.FileKind = 1;
  Anim.FramesPerSecond = 30;
  // All four joints are flagged, including "lfhip" and "prop", which get no key of their own.
  // NodesAreTheFigureAtItsRestOffsets counts on this for a figure of four joints.
  for (const char* joint : {"pelvis", "lfhip", "lfknee", "prop"}) Anim.FindOrAddJoint(joint).SetHasRotation(true);
  Key(Anim, 1, "pelvis", {});
  Key(Anim, 1, "lfknee", {});
  // In x, y, z, w order, (√0.5, 0, 0, √0.5) has half angle 45 degrees, so it is a turn of 90
  // degrees about x.
  Key(Anim, 3, "lfknee", {std::sqrt(0.5), 0, 0, std::sqrt(0.5)});
  // The first frame flags its z location and leaves the value as it stands. The root translation
  // read back later is (0, 1, 0) and then (0, 1, 0.5), so z runs from 0 to 0.5.
  TSeqFrame& first = Anim.FindOrAddFrame(1);
  first.HasLocationZ = true;
  TSeqFrame& last = Anim.FindOrAddFrame(3);
  last.LocationZ = 0.5f;
  last.HasLocationZ = true;
}

// Fails the test on any load error and on any warning at all. It still returns the model, so the
// caller's own checks go on and report what they can.
tinygltf::Model ReadGlb(const std::vector<uint8_t>& Bytes) {
  tinygltf::TinyGLTF reader;
  tinygltf::Model model;
  std::string error, warning;
  EXPECT_TRUE(reader.LoadBinaryFromMemory(&model, &error, &warning, Bytes.data(), static_cast<unsigned>(Bytes.size())))
      << error;
  EXPECT_EQ(error, "");
  EXPECT_EQ(warning, "");
  return model;
}

// The elements of an accessor as floats (for float accessors) or unsigned numbers.
template <typename T>
std::vector<T> Elements(const tinygltf::Model& Model, int Accessor) {
  // Copies the elements raw from the buffer. It treats them as tightly packed and checks that the
  // component size equals sizeof(T) and that the accessor fits in its view and the view in its
  // buffer.
  const tinygltf::Accessor& accessor = Model.accessors[static_cast<size_t>(Accessor)];
  const tinygltf::BufferView& view = Model.bufferViews[static_cast<size_t>(accessor.bufferView)];
  const size_t components = static_cast<size_t>(tinygltf::GetNumComponentsInType(static_cast<uint32_t>(accessor.type)));
  // For example, four inverse bind matrices are 4 elements × 16 components × 4 bytes = 256 bytes.
  const size_t bytes = accessor.count * components * sizeof(T);
  EXPECT_EQ(static_cast<size_t>(tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(accessor.componentType))), sizeof(T));
  EXPECT_LE(accessor.byteOffset + bytes, view.byteLength);
  const std::vector<unsigned char>& data = Model.buffers[static_cast<size_t>(view.buffer)].data;
  EXPECT_LE(view.byteOffset + view.byteLength, data.size());
  std::vector<T> values(accessor.count * components);
  std::memcpy(values.data(), data.data() + view.byteOffset + accessor.byteOffset, bytes);
  return values;
}

TEST(GltfExport, NodesAreTheFigureAtItsRestOffsets) {
  TSeqAnimation anim;
  SmallAnimation(anim);
  TFigureMotion motion;
  motion.Rebuild(anim);
  const TFigure& figure = motion.Figure();
  ASSERT_EQ(figure.Count(), 4);
  // Main holds the binary (GLB) bytes. Default options give the binary container, which
  // TextFileNamesItsBufferBeside compares its text export with.
  const tinygltf::Model model = ReadGlb(GltfFileBytes(motion, {}).Main);

  // One node per figure joint, in figure order at indices 0 to 3, and then the body node at index
  // 4, which carries the mesh and the skin.
  ASSERT_EQ(model.nodes.size(), 5u);
  for (int i = 0; i < figure.Count(); ++i) {
    const tinygltf::Node& node = model.nodes[static_cast<size_t>(i)];
    const TFigureJoint& joint = figure.Joint(i);
    EXPECT_EQ(node.name, joint.Name);
    // Offsets are rounded to float first because the file stores single precision, and TinyGLTF
    // reads the values back as doubles.
    const std::vector<double> offset{static_cast<float>(joint.Offset.x), static_cast<float>(joint.Offset.y),
                                     static_cast<float>(joint.Offset.z)};
    // Zero offsets (the unplaced "prop") are left out, as glTF's default.
    EXPECT_EQ(node.translation, joint.Offset.x == 0 && joint.Offset.y == 0 && joint.Offset.z == 0 ? std::vector<double>{} : offset)
        << joint.Name;
    // Joint nodes carry no rest rotation; their rotation comes only from the animation's channels.
    EXPECT_TRUE(node.rotation.empty());
    // The expected children are the figure's joints whose Parent is i, in ascending index order.
    std::vector<int> children;
    for (int c = 0; c < figure.Count(); ++c)
      if (figure.Joint(c).Parent == i) children.push_back(c);
    EXPECT_EQ(node.children, children) << joint.Name;
  }
  const tinygltf::Node& body = model.nodes[4];
  EXPECT_EQ(body.mesh, 0);
  EXPECT_EQ(body.skin, 0);
  EXPECT_TRUE(body.translation.empty() && body.children.empty());
  ASSERT_EQ(model.scenes.size(), 1u);
  // The body node is a scene root beside the root joint, not a child of the skeleton, so the
  // joints' animation does not move it as a node.
  EXPECT_EQ(model.scenes[0].nodes, (std::vector<int>{0, 4}));

  // The skin binds every joint at its rest position.
  ASSERT_EQ(model.skins.size(), 1u);
  const tinygltf::Skin& skin = model.skins[0];
  EXPECT_EQ(skin.joints, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(skin.skeleton, 0);
  const std::vector<float> binds = Elements<float>(model, skin.inverseBindMatrices);
  // One MAT4 of 16 floats per joint.
  ASSERT_EQ(binds.size(), 16u * 4);
  for (int i = 0; i < 4; ++i) {
    // The root binds at its Offset and the other joints at RestPosition. Each matrix is a pure
    // translation by minus that point: column-major as glTF stores it, so the translation is
    // elements 12 to 14.
    const TVec3 rest = figure.Joint(i).Parent < 0 ? figure.Joint(i).Offset : figure.Joint(i).RestPosition;
    const float* m = &binds[static_cast<size_t>(i) * 16];
    EXPECT_EQ(std::vector<float>(m, m + 12), (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0})) << i;
    EXPECT_NEAR(m[12], -rest.x, 1e-6) << i;
    EXPECT_NEAR(m[13], -rest.y, 1e-6) << i;
    EXPECT_NEAR(m[14], -rest.z, 1e-6) << i;
    EXPECT_EQ(m[15], 1.0f);
  }
}

TEST(GltfExport, AccessorsHoldWhatTheyDeclare) {
  TSeqAnimation anim;
  SmallAnimation(anim);
  TFigureMotion motion;
  motion.Rebuild(anim);
  const tinygltf::Model model = ReadGlb(GltfFileBytes(motion, {}).Main);

  ASSERT_EQ(model.meshes.size(), 1u);
  ASSERT_EQ(model.meshes[0].primitives.size(), 1u);
  const tinygltf::Primitive& primitive = model.meshes[0].primitives[0];
  EXPECT_EQ(primitive.mode, TINYGLTF_MODE_TRIANGLES);
  const int position = primitive.attributes.at("POSITION");
  const std::vector<float> positions = Elements<float>(model, position);
  const size_t vertices = positions.size() / 3;
  ASSERT_GT(vertices, 0u);
  for (const char* attribute : {"NORMAL", "JOINTS_0", "WEIGHTS_0"})
    EXPECT_EQ(model.accessors[static_cast<size_t>(primitive.attributes.at(attribute))].count, vertices) << attribute;
  // The bounds of the positions are their true extremes.
  for (size_t c = 0; c < 3; ++c) {
    float low = positions[c], high = positions[c];
    for (size_t v = 0; v < vertices; ++v) {
      low = std::min(low, positions[v * 3 + c]);
      high = std::max(high, positions[v * 3 + c]);
    }
    // Compared exactly: the declared bounds must be the float extremes of the positions
    // themselves, not padded or rounded.
    EXPECT_EQ(model.accessors[static_cast<size_t>(position)].minValues[c], low);
    EXPECT_EQ(model.accessors[static_cast<size_t>(position)].maxValues[c], high);
  }
  // Read as unsigned 16-bit numbers, so Elements also checks that the index component type is 2
  // bytes wide. Each index must name an existing vertex.
  const std::vector<uint16_t> indices = Elements<uint16_t>(model, primitive.indices);
  EXPECT_EQ(indices.size() % 3, 0u);
  for (const uint16_t i : indices) EXPECT_LT(i, vertices);
  // Each vertex follows one placed joint with all its weight.
  const std::vector<uint8_t> joints = Elements<uint8_t>(model, primitive.attributes.at("JOINTS_0"));
  const std::vector<float> weights = Elements<float>(model, primitive.attributes.at("WEIGHTS_0"));
  std::set<int> used;
  for (size_t v = 0; v < vertices; ++v) {
    // Joint 3 is "prop", which has a zero offset.
    EXPECT_LT(joints[v * 4], 3) << "the unplaced joint carries no body";
    used.insert(joints[v * 4]);
    EXPECT_EQ(std::vector<float>(weights.begin() + static_cast<long>(v * 4), weights.begin() + static_cast<long>(v * 4 + 4)),
              (std::vector<float>{1, 0, 0, 0}));
  }
  // Every placed joint, pelvis, thigh and knee, carries part of the body.
  EXPECT_EQ(used, (std::set<int>{0, 1, 2}));

  // One animation: a rotation channel per joint node, a translation channel on the root, the keys
  // of BuildGltfChannels.
  ASSERT_EQ(model.animations.size(), 1u);
  const tinygltf::Animation& animation = model.animations[0];
  // The channels are built again with default options so that the written bytes can be compared
  // with them.
  const TGltfChannels channels = BuildGltfChannels(motion, {});
  // Four rotation channels and one translation channel.
  ASSERT_EQ(animation.channels.size(), 5u);
  for (size_t c = 0; c < animation.channels.size(); ++c) {
    const tinygltf::AnimationChannel& channel = animation.channels[c];
    const tinygltf::AnimationSampler& sampler = animation.samplers[static_cast<size_t>(channel.sampler)];
    EXPECT_EQ(sampler.interpolation, "LINEAR");
    const tinygltf::Accessor& input = model.accessors[static_cast<size_t>(sampler.input)];
    EXPECT_EQ(input.minValues, std::vector<double>{0});
    // 2 / 30 s as a float: frames 1 to 3 at 30 per second.
    EXPECT_EQ(input.maxValues, std::vector<double>{static_cast<float>(2.0 / 30)});
    const std::vector<float> times = Elements<float>(model, sampler.input);
    const std::vector<float> values = Elements<float>(model, sampler.output);
    if (c < 4) {
      EXPECT_EQ(channel.target_node, static_cast<int>(c));
      EXPECT_EQ(channel.target_path, "rotation");
      EXPECT_EQ(times, channels.Rotations[c].Times);
      ASSERT_EQ(values.size(), channels.Rotations[c].Values.size() * 4);
      // The float bits of the file equal the channel's Values, so the quaternions are written as
      // they were built.
      EXPECT_EQ(0, std::memcmp(values.data(), channels.Rotations[c].Values.data(), values.size() * sizeof(float)));
    } else {
      EXPECT_EQ(channel.target_node, 0);
      EXPECT_EQ(channel.target_path, "translation");
      EXPECT_EQ(times, channels.RootTranslation.Times);
      // The root holds y = 1 and moves in z from 0 to 0.5, with the same two key times as the root
      // translation channel.
      EXPECT_EQ(values, (std::vector<float>{0, 1, 0, 0, 1, 0.5f}));
    }
  }
}

TEST(GltfExport, TextFileNamesItsBufferBeside) {
  TSeqAnimation anim;
  SmallAnimation(anim);
  TFigureMotion motion;
  motion.Rebuild(anim);
  test::TTempDir dir;
  TGltfExportOptions options;
  options.Container = EGltfContainer::Text;
  // A space and a '#' in the name: the .bin takes the .gltf's stem, and its URI must be
  // percent-encoded (%20, %23), because '#' would otherwise start a URI fragment.
  SaveGltf(motion, options, dir.File("my walk #1.gltf"));
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"my walk #1.bin", "my walk #1.gltf"}));
  const std::string json = test::ReadText(dir.File("my walk #1.gltf"));
  EXPECT_NE(json.find("\"uri\": \"my%20walk%20%231.bin\""), std::string::npos) << json.substr(0, 200);

  tinygltf::TinyGLTF reader;
  tinygltf::Model text;
  std::string error, warning;
  // Loading from the file resolves the URI beside it, so this load succeeding shows that the
  // encoded name decodes to the .bin that was written.
  ASSERT_TRUE(reader.LoadASCIIFromFile(&text, &error, &warning, dir.File("my walk #1.gltf"))) << error;
  const tinygltf::Model binary = ReadGlb(GltfFileBytes(motion, {}).Main);
  ASSERT_EQ(text.buffers.size(), 1u);
  // The text container's external buffer is byte for byte the buffer of the binary export.
  EXPECT_EQ(text.buffers[0].data, binary.buffers[0].data);
  EXPECT_EQ(text.accessors.size(), binary.accessors.size());
  EXPECT_EQ(text.nodes.size(), binary.nodes.size());
}

TEST(GltfExport, BufferPathIsBesideTheFile) {
  struct TCase {
    const char* File;
    const char* Buffer;
  };
  // A ".gltf" extension is replaced whatever its case ("out/walk.GLTF" gives "out/walk.bin"). Any
  // other extension, or none, gets ".bin" appended, so "walk.bin" gives "walk.bin.bin" and the
  // buffer never takes the named file's own path.
  const TCase cases[] = {{"walk.gltf", "walk.bin"}, {"walk", "walk.bin"}, {"walk.bin", "walk.bin.bin"},
                         {"out/walk.GLTF", "out/walk.bin"}, {"walk.BIN", "walk.BIN.bin"}};
  for (const TCase& c : cases) EXPECT_EQ(GltfBufferPath(c.File), c.Buffer) << c.File;
  // A link is followed: the buffer goes beside the file that the save writes.
  test::TTempDir dir;
  std::filesystem::create_directory(dir.File("real"));
  // The link's target does not exist yet, so the path must come from the target's name alone:
  // "take.gltf" gives "real/take.bin", not "link.bin".
  std::filesystem::create_symlink(dir.File("real/take.gltf"), dir.File("link.gltf"));
  EXPECT_EQ(GltfBufferPath(dir.File("link.gltf")), dir.File("real/take.bin"));
}

// Returns the refusal's message, or "(not refused)", so a missing refusal shows as a mismatched
// string in EXPECT_EQ.
std::string Refusal(const TFigureMotion& Motion, const TGltfExportOptions& Options) {
  try {
    GltfFileBytes(Motion, Options);
  } catch (const ESeqError& e) {
    return e.what();
  }
  return "(not refused)";
}

TEST(GltfExport, Refusals) {
  TSeqAnimation anim;
  SmallAnimation(anim);
  TFigureMotion motion;
  motion.Rebuild(anim);
  TGltfExportOptions options;
  const std::string rate = "the glTF rate must be a number of frames per second above 0 and at most 1000";
  // NaN must fail the range check too. Every comparison with NaN is false, so a check written only
  // as "reject if below" would let it pass.
  for (const double r : {0.0, -1.0, 1000.5, std::nan("")}) {
    options.FramesPerSecond = r;
    EXPECT_EQ(Refusal(motion, options), rate) << r;
  }
  options.FramesPerSecond = 30;
  // A default TFigureMotion has no frames.
  EXPECT_EQ(Refusal(TFigureMotion(), options), "the animation has no frames: nothing to write");

  // Lengths beyond single precision, named by what they are.
  struct TCase {
    double Back, Neck;
    const char* Message;
  };
  // In the first case the offset 1e300 is beyond float's largest value, about 3.4e38. In the
  // second case each offset of 3e38 fits in a float, yet the refusal names the body at "back".
  const TCase cases[] = {{1e300, 0.4, "the offset of \"back\" is too large for a glTF file"},
                         {3e38, 3e38, "the body at \"back\" is too large for a glTF file"}};
  for (const TCase& c : cases) {
    TSkeleton skeleton;
    skeleton.AddJoint("pelvis", {}, {0, 1, 0});
    skeleton.AddJoint("back", {"pelvis"}, {0, c.Back, 0});
    skeleton.AddJoint("neck", {"back"}, {0, c.Neck, 0});
    TSeqAnimation tall;
    tall.FileKind = 1;
    tall.FramesPerSecond = 30;
    Key(tall, 1, "pelvis", {});
    Key(tall, 1, "back", {});
    Key(tall, 1, "neck", {});
    TFigureMotion posed;
    posed.SetSkeleton(skeleton);
    posed.Rebuild(tall);
    EXPECT_EQ(Refusal(posed, {}), c.Message);
  }

  // An animation far longer than an export checks at its rate.
  TSeqAnimation longAnim;
  longAnim.FileKind = 2;
  longAnim.FramesPerSecond = 1000;
  Key(longAnim, 0, "pelvis", {});
  Key(longAnim, 2000000000, "pelvis", {});
  Key(longAnim, 0, "back", {});
  TFigureMotion longMotion;
  longMotion.Rebuild(longAnim);
  EXPECT_EQ(Refusal(longMotion, {}),
            "the glTF export would check 60000001 frames at 2 joints, more than the 100000000 poses an export "
            "checks; a lower rate or a shorter animation passes");
}

// A refused export leaves the old files as they were, the .gltf and its .bin.
TEST(GltfExport, RefusedSaveLeavesOldFiles) {
  test::TTempDir dir;
  test::WriteText(dir.File("old.glb"), "old glb");
  test::WriteText(dir.File("old.gltf"), "old gltf");
  test::WriteText(dir.File("old.bin"), "old bin");
  TFigureMotion empty;
  TGltfExportOptions options;
  // An empty motion is refused before anything is written, so the old .glb survives.
  EXPECT_THROW(SaveGltf(empty, options, dir.File("old.glb")), ESeqError);
  options.Container = EGltfContainer::Text;
  // The text container is refused before it touches old.gltf or the old.bin that would be its
  // buffer.
  EXPECT_THROW(SaveGltf(empty, options, dir.File("old.gltf")), ESeqError);
  EXPECT_EQ(test::ReadText(dir.File("old.glb")), "old glb");
  EXPECT_EQ(test::ReadText(dir.File("old.gltf")), "old gltf");
  EXPECT_EQ(test::ReadText(dir.File("old.bin")), "old bin");
  // No new or temporary file is left in the folder.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"old.bin", "old.glb", "old.gltf"}));
}

}  // namespace
}  // namespace kalivor

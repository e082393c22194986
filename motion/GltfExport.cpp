/*
 * Writes a figure motion as a glTF 2.0 file, either one .glb or a .gltf beside a .bin buffer. Node
 * i is always figure joint i, because AddNodes fills the empty node list first; the mannequin's
 * node, and the material, mesh and skin at index 0, come after it. TBufferWriter collects every
 * byte of the one buffer and appends a view and an accessor for each array, first for the
 * mannequin's mesh and skin and then for the animation channels from BuildGltfChannels.
 * GltfFileBytes refuses a bad rate, an empty animation or too many checked poses before it builds
 * anything, and SaveGltf then commits the bytes to disk.
 */
#include "motion/GltfExport.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <sstream>

#include "geometry/NameFolding.h"
#include "model/AtomicFile.h"
#include "model/CodePage.h"
#include "motion/Mannequin.h"

namespace kalivor {

namespace {

// Accessor copies the raw bytes of floats and integers into the buffer, so their byte order must
// already be the file's.
static_assert(std::endian::native == std::endian::little, "glTF buffers are little-endian, as this machine's numbers");

// GLB chunks measure their lengths in 32 bits; the JSON needs some room beside the buffer.
constexpr size_t kMaxBufferBytes = size_t{3} << 30;

// For error messages: the name converted from the code page to UTF-8, in double quotes.
std::string Quoted(const std::string& Name) { return "\"" + CodePageToUtf8(Name) + "\""; }

// A length in metres as the file's single precision, refused with What() when it does not fit.
template <typename TWhat>
std::array<float, 3> Single(const TVec3& v, const TWhat& What) {
  // A double beyond single range, or a NaN, fails isfinite after this conversion; What runs only
  // then, so the message is built only on failure.
  const std::array<float, 3> f{static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
  if (!std::isfinite(f[0]) || !std::isfinite(f[1]) || !std::isfinite(f[2]))
    throw ESeqError(What() + " is too large for a glTF file");
  return f;
}

// A URI reference for a file name: every byte but the unreserved characters percent-encoded, so
// that blanks, "#", "%" and non-ASCII names read back as the same file.
std::string UriOfFileName(const std::string& Name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri;
  // Works byte by byte, so each byte of a multi-byte UTF-8 character gets its own escape; a '/' is
  // escaped too, so a path would read back as a single name.
  for (const char c : Name) {
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      uri += c;
    } else {
      // For example a blank (0x20) becomes "%20", "#" becomes "%23" and the byte 0xC3 becomes
      // "%C3".
      uri += '%';
      uri += kHex[u >> 4];
      uri += kHex[u & 15];
    }
  }
  return uri;
}

// The one buffer of the file and the views and accessors into it.
class TBufferWriter {
 public:
  // Holds Model by reference: views and accessors go into it as they are made, while the bytes
  // stay here until the caller takes them.
  explicit TBufferWriter(tinygltf::Model& Model) : Model(Model) {}

  // Handed out by reference, so that the caller can move the bytes into the model or into the .bin
  // file after the last Accessor call.
  std::vector<uint8_t>& Bytes() { return Data; }

  // A view of Count elements of Type (TINYGLTF_TYPE_*) made of Components (TINYGLTF_COMPONENT_TYPE_*),
  // and the accessor that reads it; Values are the elements' bytes.
  int Accessor(const void* Values, size_t Bytes, int Component, int Type, size_t Count, int Target = 0) {
    // The 3 covers the padding to the next multiple of 4; the check comes before anything is
    // appended, so a refused call leaves the buffer and the model unchanged.
    if (Data.size() + Bytes + 3 > kMaxBufferBytes) throw ESeqError("the glTF file would be larger than 3 GiB");
    tinygltf::BufferView view;
    view.buffer = 0;
    // Always a multiple of 4: the buffer starts empty and every call pads its end.
    view.byteOffset = Data.size();
    view.byteLength = Bytes;
    view.target = Target;
    const auto* bytes = static_cast<const uint8_t*>(Values);
    Data.insert(Data.end(), bytes, bytes + Bytes);
    // Every view starts at a multiple of 4, as vertex attributes and floats need.
    Data.resize((Data.size() + 3) / 4 * 4, 0);
    Model.bufferViews.push_back(view);
    tinygltf::Accessor accessor;
    // The view just pushed; each accessor has a view of its own and starts at its first byte.
    accessor.bufferView = static_cast<int>(Model.bufferViews.size() - 1);
    accessor.byteOffset = 0;
    accessor.componentType = Component;
    accessor.type = Type;
    // Counted in elements, not bytes: the caller keeps Bytes equal to Count times the element's
    // size, and nothing here checks it.
    accessor.count = Count;
    Model.accessors.push_back(accessor);
    return static_cast<int>(Model.accessors.size() - 1);
  }

  // The byte length comes from the vector; Count is given separately because a vector of floats
  // holds three of them per VEC3 element.
  template <typename T>
  int Accessor(const std::vector<T>& Values, int Component, int Type, size_t Count, int Target = 0) {
    return Accessor(Values.data(), Values.size() * sizeof(T), Component, Type, Count, Target);
  }

  // Sets the accessor's bounds from its single-precision values (Width numbers per element).
  void Bounds(int Accessor, const float* Values, size_t Count, int Width) {
    // Starting at +infinity and -infinity, so the first element sets both bounds.
    std::vector<double> low(static_cast<size_t>(Width), std::numeric_limits<double>::infinity());
    std::vector<double> high(static_cast<size_t>(Width), -std::numeric_limits<double>::infinity());
    for (size_t i = 0; i < Count; ++i)
      for (int c = 0; c < Width; ++c) {
        // The values are interleaved: component c of element i is at i * Width + c. Widening a
        // float to double is exact, so the bounds equal the stored numbers.
        const double v = Values[i * static_cast<size_t>(Width) + static_cast<size_t>(c)];
        low[static_cast<size_t>(c)] = std::min(low[static_cast<size_t>(c)], v);
        high[static_cast<size_t>(c)] = std::max(high[static_cast<size_t>(c)], v);
      }
    Model.accessors[static_cast<size_t>(Accessor)].minValues = low;
    Model.accessors[static_cast<size_t>(Accessor)].maxValues = high;
  }

 private:
  tinygltf::Model& Model;
  std::vector<uint8_t> Data;
};

// Where each figure joint stands in the rest pose, by the figure's offsets (as the nodes put it).
std::vector<TVec3> RestPositions(const TFigure& Figure) {
  // A parent always comes before its joint in the figure, so its rest position is already computed
  // when the joint reads it.
  std::vector<TVec3> rest(static_cast<size_t>(Figure.Count()));
  for (int i = 0; i < Figure.Count(); ++i) {
    const TFigureJoint& joint = Figure.Joint(i);
    const TVec3 parent = joint.Parent < 0 ? TVec3{0, 0, 0} : rest[static_cast<size_t>(joint.Parent)];
    rest[static_cast<size_t>(i)] = {parent.x + joint.Offset.x, parent.y + joint.Offset.y, parent.z + joint.Offset.z};
  }
  return rest;
}

// Must run on an empty node list, so that node i is figure joint i and node 0 is the root that the
// scene names.
void AddNodes(const TFigure& Figure, tinygltf::Model& Model) {
  for (int i = 0; i < Figure.Count(); ++i) {
    const TFigureJoint& joint = Figure.Joint(i);
    tinygltf::Node node;
    node.name = CodePageToUtf8(joint.Name);
    // The lambda builds the message only when the offset does not fit.
    const std::array<float, 3> offset = Single(joint.Offset, [&] { return "the offset of " + Quoted(joint.Name); });
    // A zero offset leaves the translation unset, which glTF reads as zero; no node gets a rest
    // rotation.
    if (offset[0] != 0 || offset[1] != 0 || offset[2] != 0) node.translation = {offset[0], offset[1], offset[2]};
    Model.nodes.push_back(node);
    // The parent's node already exists because the parent comes earlier; the index stays valid
    // after the push_back.
    if (joint.Parent >= 0) Model.nodes[static_cast<size_t>(joint.Parent)].children.push_back(i);
  }
}

// The mannequin's mesh, its skin and the node that holds them; nothing when it has no triangles.
void AddMannequin(const TFigureMotion& Motion, tinygltf::Model& Model, TBufferWriter& Buffer) {
  const TFigure& figure = Motion.Figure();
  const TMannequinMesh body = BuildMannequin(figure, Motion.Skeleton());
  // Without triangles the file holds no mesh, no material and no skin, only the nodes and the
  // animation.
  if (body.Indices.empty()) return;

  std::vector<float> positions, normals, weights;
  positions.reserve(body.Positions.size() * 3);
  normals.reserve(body.Positions.size() * 3);
  weights.reserve(body.Positions.size() * 4);
  int highestJoint = 0;
  for (size_t v = 0; v < body.Positions.size(); ++v) {
    // Parallel to Positions: the figure joint that each vertex hangs from.
    const int joint = body.Joints[v];
    const std::array<float, 3> p =
        Single(body.Positions[v], [&] { return "the body at " + Quoted(figure.Joint(joint).Name); });
    positions.insert(positions.end(), p.begin(), p.end());
    const TVec3& n = body.Normals[v];
    normals.insert(normals.end(), {static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z)});
    // Each vertex carries its whole weight on one joint.
    weights.insert(weights.end(), {1.0f, 0.0f, 0.0f, 0.0f});
    highestJoint = std::max(highestJoint, joint);
  }
  // An unsigned short names at most joint 65535; joint 65536 is reported as joint 65537, counted
  // from 1.
  if (highestJoint > 65535)
    throw ESeqError("the body hangs from joint " + std::to_string(highestJoint + 1) +
                    ", beyond the 65536 joints that a glTF vertex can name");

  const size_t vertices = body.Positions.size();
  tinygltf::Primitive primitive;
  primitive.mode = TINYGLTF_MODE_TRIANGLES;
  // glTF requires min and max on a POSITION accessor; Bounds takes them from the same floats that
  // are written.
  const int position = Buffer.Accessor(positions, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, vertices, TINYGLTF_TARGET_ARRAY_BUFFER);
  Buffer.Bounds(position, positions.data(), body.Positions.size(), 3);
  primitive.attributes["POSITION"] = position;
  primitive.attributes["NORMAL"] =
      Buffer.Accessor(normals, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, vertices, TINYGLTF_TARGET_ARRAY_BUFFER);
  // One joint per vertex, the other three unused (weight 0).
  if (highestJoint < 256) {
    // Bytes suffice while every joint is at most 255, which makes the attribute a quarter of the
    // size of a 32-bit one.
    std::vector<uint8_t> joints;
    for (const int j : body.Joints) joints.insert(joints.end(), {static_cast<uint8_t>(j), 0, 0, 0});
    primitive.attributes["JOINTS_0"] =
        Buffer.Accessor(joints, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_TYPE_VEC4, vertices, TINYGLTF_TARGET_ARRAY_BUFFER);
  } else {
    std::vector<uint16_t> joints;
    for (const int j : body.Joints) joints.insert(joints.end(), {static_cast<uint16_t>(j), 0, 0, 0});
    primitive.attributes["JOINTS_0"] =
        Buffer.Accessor(joints, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_VEC4, vertices, TINYGLTF_TARGET_ARRAY_BUFFER);
  }
  primitive.attributes["WEIGHTS_0"] =
      Buffer.Accessor(weights, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4, vertices, TINYGLTF_TARGET_ARRAY_BUFFER);
  // 65535 is the restart value of 16-bit indices, which glTF forbids.
  if (body.Positions.size() < 65535) {
    // With fewer than 65535 vertices, every index that names a vertex is at most 65533, so it fits
    // in 16 bits and stays below the restart value.
    const std::vector<uint16_t> indices(body.Indices.begin(), body.Indices.end());
    primitive.indices = Buffer.Accessor(indices, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR, indices.size(),
                                        TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
  } else {
    primitive.indices = Buffer.Accessor(body.Indices, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR,
                                        body.Indices.size(), TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
  }

  tinygltf::Material material;
  material.name = "mannequin";
  material.pbrMetallicRoughness.baseColorFactor = {0.8, 0.78, 0.74, 1.0};
  material.pbrMetallicRoughness.metallicFactor = 0;
  material.pbrMetallicRoughness.roughnessFactor = 0.8;
  Model.materials.push_back(material);
  // Material 0 is the one just added; this holds because AddMannequin adds the only material of a
  // fresh model.
  primitive.material = 0;

  tinygltf::Mesh mesh;
  mesh.name = "mannequin";
  mesh.primitives.push_back(primitive);
  Model.meshes.push_back(mesh);

  // Every rest rotation is the identity: binding a joint undoes its rest position alone.
  const std::vector<TVec3> rest = RestPositions(figure);
  // One 4x4 matrix per joint, column-major as glTF stores matrices.
  std::vector<float> inverseBinds;
  inverseBinds.reserve(rest.size() * 16);
  tinygltf::Skin skin;
  skin.name = "mannequin";
  for (int i = 0; i < figure.Count(); ++i) {
    const std::array<float, 3> p =
        Single(rest[static_cast<size_t>(i)], [&] { return "the rest position of " + Quoted(figure.Joint(i).Name); });
    // The translation sits in elements 12 to 14: a rest position of (0, 1, 0) gives (0, -1, 0).
    inverseBinds.insert(inverseBinds.end(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -p[0], -p[1], -p[2], 1});
    // Skin joint i is node i, so the figure joint indices in JOINTS_0 name the right nodes.
    skin.joints.push_back(i);
  }
  skin.inverseBindMatrices = Buffer.Accessor(inverseBinds, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_MAT4, rest.size());
  // Node 0 is the figure's root.
  skin.skeleton = 0;
  Model.skins.push_back(skin);

  tinygltf::Node node;
  node.name = "mannequin";
  node.mesh = 0;
  node.skin = 0;
  // Comes after every joint node, at index Count, and joins the scene as a second root beside node
  // 0 rather than hanging from a joint.
  Model.nodes.push_back(node);
  Model.scenes[0].nodes.push_back(static_cast<int>(Model.nodes.size() - 1));
}

void AddAnimation(const TGltfChannels& Channels, const std::string& Name, tinygltf::Model& Model, TBufferWriter& Buffer) {
  tinygltf::Animation animation;
  // An empty name becomes "animation"; a name that is already valid UTF-8 is kept as it is, and
  // any other is converted from the code page.
  animation.name = Name.empty() ? "animation" : (IsValidUtf8(Name) ? Name : CodePageToUtf8(Name));
  // Channels with the same times share one input.
  std::map<std::vector<float>, int> inputs;
  // The map's keys are whole time vectors: joints keyed at the same frames and never resampled
  // share one accessor.
  auto input = [&](const std::vector<float>& Times) {
    const auto found = inputs.find(Times);
    if (found != inputs.end()) return found->second;
    const int accessor = Buffer.Accessor(Times, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_SCALAR, Times.size());
    // glTF requires min and max on a sampler's input accessor.
    Buffer.Bounds(accessor, Times.data(), Times.size(), 1);
    inputs.emplace(Times, accessor);
    return accessor;
  };
  // Every channel gets a sampler of its own; only the inputs are shared.
  auto channel = [&](int Node, const char* Path, int Input, int Output) {
    tinygltf::AnimationSampler sampler;
    sampler.input = Input;
    sampler.output = Output;
    // LINEAR rotations are slerped, which is the interpolation that BuildGltfChannels checked its
    // keys against.
    sampler.interpolation = "LINEAR";
    animation.samplers.push_back(sampler);
    tinygltf::AnimationChannel target;
    target.sampler = static_cast<int>(animation.samplers.size() - 1);
    target.target_node = Node;
    target.target_path = Path;
    animation.channels.push_back(target);
  };
  for (size_t i = 0; i < Channels.Rotations.size(); ++i) {
    const TGltfRotationChannel& rotation = Channels.Rotations[i];
    // Rotations are parallel to the figure's joints, so channel i drives node i.
    channel(static_cast<int>(i), "rotation", input(rotation.Times),
            Buffer.Accessor(rotation.Values, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4, rotation.Values.size()));
  }
  const TGltfTranslationChannel& translation = Channels.RootTranslation;
  // The translation drives node 0, the root.
  channel(0, "translation", input(translation.Times),
          Buffer.Accessor(translation.Values, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, translation.Values.size()));
  Model.animations.push_back(animation);
}

// The JSON of a .gltf with its buffer named: TinyGLTF writes a buffer that it does not put in a
// .glb as a data URI, so the model is written without buffers and the one that names the .bin file
// goes in before the other members.
std::string TextWithBuffer(tinygltf::Model& Model, size_t BufferBytes, const std::string& BufferUri) {
  std::ostringstream text;
  tinygltf::TinyGLTF writer;
  // Written pretty-printed as text, with the model still holding no buffer.
  if (!writer.WriteGltfSceneToStream(&Model, text, true, false)) throw ESeqError("the glTF file could not be written");
  std::string json = text.str();
  // The insertion below needs the object's opening brace at position 0.
  if (json.empty() || json.front() != '{') throw ESeqError("the glTF file could not be written");
  // The member ends with a comma because the writer's own members follow it; its byte length is
  // the padded buffer size.
  json.insert(1, "\n  \"buffers\": [\n    {\n      \"byteLength\": " + std::to_string(BufferBytes) +
                     ",\n      \"uri\": \"" + UriOfFileName(BufferUri) + "\"\n    }\n  ],");
  return json;
}

}  // namespace

TGltfBytes GltfFileBytes(const TFigureMotion& Motion, const TGltfExportOptions& Options, const std::string& BufferUri) {
  const double rate = Options.FramesPerSecond;
  // The negated test also refuses a NaN rate.
  if (!(rate > 0 && rate <= kMaxGltfExportRate))
    throw ESeqError("the glTF rate must be a number of frames per second above 0 and at most 1000");
  if (Motion.Keys().FrameNumbers().empty()) throw ESeqError("the animation has no frames: nothing to write");
  const TFigure& figure = Motion.Figure();
  // For example, 10 seconds at 30 frames per second gives floor(300 + 1e-9) + 1 = 301 times, and
  // 50 joints then make 15050 checked poses.
  const double times = GltfExportFrameCount(Motion, rate);
  // Computed in double, since the count may exceed every integer type; the negation also refuses a
  // NaN or infinite product.
  if (!(times * figure.Count() <= kMaxGltfCheckedTimes)) {
    char text[64];
    // %.15g prints a whole count too large for any integer type without converting it to one.
    std::snprintf(text, sizeof text, "%.15g", times);
    throw ESeqError(std::string("the glTF export would check ") + text + " frames at " + std::to_string(figure.Count()) +
                    " joints, more than the " + std::to_string(static_cast<int64_t>(kMaxGltfCheckedTimes)) +
                    " poses an export checks; a lower rate or a shorter animation passes");
  }

  tinygltf::Model model;
  model.asset.version = "2.0";
  model.asset.generator = "Kalivor";
  // The scene names node 0 before it exists; AddNodes then makes it the figure's root.
  model.scenes.emplace_back();
  model.scenes[0].nodes.push_back(0);
  model.defaultScene = 0;
  AddNodes(figure, model);

  TGltfChannelOptions channelOptions;
  channelOptions.FramesPerSecond = rate;
  channelOptions.Conventions = Options.Conventions;
  // The export's own key limit replaces the default limit of the channel options.
  channelOptions.MaxKeys = kMaxGltfKeys;
  // Any refusal from the channels is raised here, before a single buffer byte is written.
  const TGltfChannels channels = BuildGltfChannels(Motion, channelOptions);

  TBufferWriter buffer(model);
  // The mannequin comes first: its node must follow the joint nodes, and its mesh, material and
  // skin take index 0.
  AddMannequin(Motion, model, buffer);
  AddAnimation(channels, Options.Name, model, buffer);

  TGltfBytes bytes;
  if (Options.Container == EGltfContainer::Text) {
    // The model keeps no buffer; the JSON text names the .bin file instead, and the bytes go back
    // to the caller.
    const std::string json = TextWithBuffer(model, buffer.Bytes().size(), BufferUri);
    bytes.Main.assign(json.begin(), json.end());
    bytes.Buffer = std::move(buffer.Bytes());
    return bytes;
  }
  // In a .glb the buffer sits in the model, and the writer stores it as the binary chunk.
  model.buffers.emplace_back();
  model.buffers[0].data = std::move(buffer.Bytes());
  std::ostringstream glb;
  tinygltf::TinyGLTF writer;
  if (!writer.WriteGltfSceneToStream(&model, glb, false, true)) throw ESeqError("the glTF file could not be written");
  const std::string text = glb.str();
  bytes.Main.assign(text.begin(), text.end());
  return bytes;
}

std::string GltfBufferPath(const std::string& FileName) {
  // For example "walk.gltf" gives "walk.bin"; a name already ending in ".bin", in any case, gets
  // ".bin" appended, as "walk.bin.bin", so the buffer never has the file's own path.
  std::filesystem::path path(ResolveSaveTarget(FileName));
  if (SameAsciiFolded(path.extension().string(), ".bin"))
    path += ".bin";
  else
    path.replace_extension(".bin");
  return path.string();
}

void SaveGltf(const TFigureMotion& Motion, const TGltfExportOptions& Options, const std::string& FileName) {
  if (Options.Container == EGltfContainer::Binary) {
    // One file: the buffer travels inside the .glb.
    const TGltfBytes bytes = GltfFileBytes(Motion, Options);
    TAtomicFile file(FileName);
    file.Write(bytes.Main.data(), bytes.Main.size());
    file.Commit();
    return;
  }
  const std::string bufferPath = GltfBufferPath(FileName);
  const TGltfBytes bytes =
      GltfFileBytes(Motion, Options, std::filesystem::path(bufferPath).filename().string());
  TAtomicFile buffer(bufferPath);
  TAtomicFile file(FileName);
  // Both files are written before either one is committed.
  buffer.Write(bytes.Buffer.data(), bytes.Buffer.size());
  file.Write(bytes.Main.data(), bytes.Main.size());
  // The buffer first: a .gltf never names a buffer that is not there yet.
  buffer.Commit();
  file.Commit();
}

}  // namespace kalivor

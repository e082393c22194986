/*
 * Reads a glTF 2.0 file, binary or JSON, into a TRigScene: its node tree with rest transforms, the
 * first skin's joints, and each animation's translation, rotation and scale keys. ReadGltf first
 * bounds the file's size and its JSON nesting. It then lets TinyGLTF parse the file, with file
 * callbacks that read only regular files inside the given folder and within a byte budget shared
 * with the file itself, and with images left undecoded. SceneOf orders the nodes parents first,
 * checks that they form a forest, and maps each glTF node index to its place in that order; skins
 * and channels are stored with that mapping. Every accessor is read through TAccessorView, which
 * checks all its bounds before any element is read.
 */
#include "motion/GltfReader.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "model/FileRead.h"

namespace kalivor {

namespace {

namespace fs = std::filesystem;

// The deepest nesting of arrays and objects in JSON text (strings skipped), stopping early once it
// passes Limit.
int JsonNesting(std::string_view Text, int Limit) {
  // depth counts the brackets open at this point and deepest its highest value; for example
  // {"a":[1,[2]]} gives 3.
  int depth = 0, deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    if (inString) {
      // A backslash skips the character after it, so an escaped quote does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '[' || c == '{') deepest = std::max(deepest, ++depth);
    else if (c == ']' || c == '}') --depth;
    // Stopping once past Limit leaves a result above Limit, which is all the caller tests, without
    // scanning the rest of the text.
    if (deepest > Limit) break;
  }
  return deepest;
}

// A little-endian 32-bit number, built from single bytes so the host's byte order does not matter.
uint32_t ReadU32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// The JSON chunk of a .glb, or the whole text of a .gltf, for the nesting check.
std::string_view JsonOf(std::span<const uint8_t> Bytes, bool Binary) {
  if (!Binary) return {reinterpret_cast<const char*>(Bytes.data()), Bytes.size()};
  // A .glb has a 12-byte header, then the JSON chunk's length and type (4 bytes each), so its JSON
  // starts at byte 20 and its length is at byte 12.
  if (Bytes.size() < 20) throw ESceneError("the glTF binary file ends within its header");
  // After the 20-byte check, Bytes.size() - 20 cannot wrap, and the length is compared against the
  // bytes that really follow.
  const uint64_t length = ReadU32(Bytes.data() + 12);
  if (length > Bytes.size() - 20) throw ESceneError("the glTF binary file ends within its JSON");
  return {reinterpret_cast<const char*>(Bytes.data() + 20), static_cast<size_t>(length)};
}

// The files that a .gltf names, read within what remains of the budget, from its folder only.
struct TFileBudget {
  // Allowed stays false when no folder is given, and then no other file is read. Remaining is
  // lowered by each read.
  fs::path Folder;
  bool Allowed = false;
  uint64_t Remaining = kMaxSceneFileBytes;
};

// Whether Path lies in the file's folder (or below it), whatever "..", links or an absolute name
// say: a file may name its buffers, not the rest of the disk.
bool InFolder(const TFileBudget& Budget, const std::string& Path) {
  std::error_code ec;
  // weakly_canonical resolves "..", "." and links in the parts that exist; any error counts as
  // outside.
  const fs::path file = fs::weakly_canonical(Path, ec);
  if (ec) return false;
  const fs::path folder = fs::weakly_canonical(Budget.Folder, ec);
  if (ec) return false;
  // Compared element by element, not as text: with folder /a/b, /a/b/c.bin lies inside, but
  // /a/bc.bin differs at its third element and lies outside.
  const auto [end, unused] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
  return end == folder.end();
}

// TinyGLTF's existence check: with no folder or outside it, a file is reported as absent, and only
// regular files count.
bool FileExists(const std::string& Path, void* Data) {
  const auto* budget = static_cast<const TFileBudget*>(Data);
  std::error_code ec;
  return budget->Allowed && InFolder(*budget, Path) && fs::is_regular_file(Path, ec);
}

// No expansion of "~" or variables: the name is the file's.
std::string ExpandNothing(const std::string& Path, void*) { return Path; }

// TinyGLTF's read callback: it refuses paths outside the folder and reads with what remains of the
// budget as its limit.
bool ReadBounded(std::vector<unsigned char>* Out, std::string* Err, const std::string& Path, void* Data) {
  auto* budget = static_cast<TFileBudget*>(Data);
  if (!budget->Allowed || !InFolder(*budget, Path)) {
    if (Err) *Err += "the file names another file, which is not read here: " + Path + "\n";
    return false;
  }
  try {
    std::vector<uint8_t> bytes = ReadWholeFile(Path, budget->Remaining);
    // Lowering the shared budget makes the file and all its buffers, taken together, count against
    // one limit.
    budget->Remaining -= bytes.size();
    Out->assign(bytes.begin(), bytes.end());
    return true;
  } catch (const std::exception& e) {
    if (Err) *Err += std::string(e.what()) + "\n";
    return false;
  }
}

// Always reports failure: the loader is never given a way to write a file.
bool WriteNothing(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }

// Images are not needed for a rig: their bytes are not decoded.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
  // Returning true lets the load go on with the image's bytes left undecoded.
  return true;
}

// Unnamed nodes are named by index, for example "node 3", so that messages can still point at
// them.
std::string NodeName(const tinygltf::Model& Model, int Node) {
  const std::string& name = Model.nodes[static_cast<size_t>(Node)].name;
  return name.empty() ? "node " + std::to_string(Node) : name;
}

// A checked view of an accessor's elements as doubles: Components numbers an element.
class TAccessorView {
 public:
  // Checked in order: the index, not sparse, the element type, the component kind, the buffer
  // view, the buffer, and the bounds.
  TAccessorView(const tinygltf::Model& Model, int Index, int Type, bool AllowNormalised, const std::string& What) {
    if (Index < 0 || static_cast<size_t>(Index) >= Model.accessors.size())
      throw ESceneError(What + ": no accessor " + std::to_string(Index));
    const tinygltf::Accessor& accessor = Model.accessors[static_cast<size_t>(Index)];
    if (accessor.sparse.isSparse) throw ESceneError(What + ": sparse accessors are not read");
    if (accessor.type != Type) throw ESceneError(What + ": the accessor holds elements of another type");
    // The callers pass only SCALAR, VEC3 or VEC4; any type other than those two vectors counts as
    // four components.
    Components = Type == TINYGLTF_TYPE_SCALAR ? 1 : Type == TINYGLTF_TYPE_VEC3 ? 3 : 4;
    ComponentType = accessor.componentType;
    switch (ComponentType) {
      case TINYGLTF_COMPONENT_TYPE_FLOAT: ComponentSize = 4; break;
      case TINYGLTF_COMPONENT_TYPE_BYTE:
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: ComponentSize = 1; break;
      case TINYGLTF_COMPONENT_TYPE_SHORT:
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: ComponentSize = 2; break;
      default: ComponentSize = 0;
    }
    // Integer components are read only when the caller allows it and the accessor is marked
    // normalized, so times and translations must be floats. Kinds such as unsigned int get size 0
    // and are always refused.
    if (ComponentSize == 0 || (ComponentSize < 4 && !(AllowNormalised && accessor.normalized)))
      throw ESceneError(What + ": the accessor's numbers are of a kind that is not read");
    if (accessor.bufferView < 0 || static_cast<size_t>(accessor.bufferView) >= Model.bufferViews.size())
      throw ESceneError(What + ": the accessor has no buffer view");
    const tinygltf::BufferView& view = Model.bufferViews[static_cast<size_t>(accessor.bufferView)];
    if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= Model.buffers.size())
      throw ESceneError(What + ": the buffer view has no buffer");
    const std::vector<unsigned char>& buffer = Model.buffers[static_cast<size_t>(view.buffer)].data;
    const uint64_t element = uint64_t{ComponentSize} * static_cast<uint64_t>(Components);
    // A byteStride of 0 means the elements are packed one after another.
    Stride = view.byteStride == 0 ? element : view.byteStride;
    Count = accessor.count;
    // Every bound in 64 bits, each term checked before it is added.
    const bool fits = view.byteOffset <= buffer.size() && view.byteLength <= buffer.size() - view.byteOffset &&
                      Stride >= element && accessor.byteOffset <= view.byteLength &&
                      (Count == 0 || (Count - 1 <= (view.byteLength - accessor.byteOffset) / Stride &&
                                      (Count - 1) * Stride + element <= view.byteLength - accessor.byteOffset));
    if (!fits) throw ESceneError(What + ": the accessor reaches beyond its buffer");
    // Points into the model's buffer, so the view is valid only while the model lives.
    Data = buffer.data() + view.byteOffset + accessor.byteOffset;
  }

  size_t Size() const { return Count; }

  double At(size_t Element, int Component) const {
    // Nothing is checked here; callers keep Element below Size() and Component below the element's
    // count.
    const uint8_t* p = Data + Element * Stride + static_cast<size_t>(Component) * ComponentSize;
    switch (ComponentType) {
      case TINYGLTF_COMPONENT_TYPE_FLOAT: {
        float f;
        std::memcpy(&f, p, 4);
        return f;
      }
      // Normalised signed values follow glTF's max(c / 127, -1), so -128 and -127 both give -1.
      case TINYGLTF_COMPONENT_TYPE_BYTE: return std::max(static_cast<int8_t>(*p) / 127.0, -1.0);
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return *p / 255.0;
      case TINYGLTF_COMPONENT_TYPE_SHORT: {
        int16_t s;
        std::memcpy(&s, p, 2);
        return std::max(s / 32767.0, -1.0);
      }
      // Only UNSIGNED_SHORT reaches here, as the constructor refuses every other kind.
      default: {
        uint16_t u;
        std::memcpy(&u, p, 2);
        return u / 65535.0;
      }
    }
  }

 private:
  const uint8_t* Data = nullptr;
  size_t Count = 0;
  // Kept in 64 bits, like the bounds it takes part in.
  uint64_t Stride = 0;
  int Components = 1;
  int ComponentType = 0;
  size_t ComponentSize = 4;
};

// Refuses NaN and infinities; an empty list passes.
void CheckFiniteNumbers(const std::vector<double>& Numbers, const std::string& What) {
  for (const double n : Numbers)
    if (!std::isfinite(n)) throw ESceneError(What + " holds a number that is not finite");
}

// A node's rest transform: its translation, rotation and scale, or its matrix taken apart (the
// columns' lengths are the scale, a mirroring matrix negates the scale's x).
TRigNode RestOf(const tinygltf::Node& Node, const std::string& Name) {
  // Properties the node leaves out keep TRigNode's defaults.
  TRigNode out;
  out.Name = Name;
  CheckFiniteNumbers(Node.translation, "the translation of \"" + Name + "\"");
  CheckFiniteNumbers(Node.rotation, "the rotation of \"" + Name + "\"");
  CheckFiniteNumbers(Node.scale, "the scale of \"" + Name + "\"");
  CheckFiniteNumbers(Node.matrix, "the matrix of \"" + Name + "\"");
  // A full matrix takes the place of translation, rotation and scale; glTF stores it column after
  // column, so m[12] to m[14] are the translation.
  if (Node.matrix.size() == 16) {
    const std::vector<double>& m = Node.matrix;  // column after column
    out.Translation = {m[12], m[13], m[14]};
    double c[3][3];
    double s[3];
    for (int j = 0; j < 3; ++j) {
      // s[j] is the length of column j, and c holds the upper 3×3 with c[i][j] as row i, column j.
      s[j] = std::sqrt(m[4 * j] * m[4 * j] + m[4 * j + 1] * m[4 * j + 1] + m[4 * j + 2] * m[4 * j + 2]);
      for (int i = 0; i < 3; ++i) c[i][j] = m[4 * j + i];
    }
    const double det = c[0][0] * (c[1][1] * c[2][2] - c[1][2] * c[2][1]) - c[0][1] * (c[1][0] * c[2][2] - c[1][2] * c[2][0]) +
                       c[0][2] * (c[1][0] * c[2][1] - c[1][1] * c[2][0]);
    // A negative determinant means a mirroring. Example: diag(-1, 1, 1) has det -1 and lengths (1,
    // 1, 1), giving Scale (-1, 1, 1).
    out.Scale = {det < 0 ? -s[0] : s[0], s[1], s[2]};
    out.Rotation = TurnOfMatrix(c);
    return out;
  }
  if (Node.translation.size() == 3) out.Translation = {Node.translation[0], Node.translation[1], Node.translation[2]};
  // glTF stores a rotation as x, y, z, w; it is normalised here because files may hold it slightly
  // off unit length.
  if (Node.rotation.size() == 4) {
    out.Rotation = {Node.rotation[0], Node.rotation[1], Node.rotation[2], Node.rotation[3]};
    QuatNormalise(out.Rotation);
  }
  if (Node.scale.size() == 3) out.Scale = {Node.scale[0], Node.scale[1], Node.scale[2]};
  return out;
}

template <typename T>
void ReadKeys(const tinygltf::Model& Model, const tinygltf::AnimationSampler& Sampler, const std::string& What,
              int64_t& KeyBudget, TRigKeys<T>& Keys) {
  // An empty interpolation is glTF's default, LINEAR.
  if (Sampler.interpolation == "STEP") Keys.Interpolation = ERigInterpolation::Step;
  else if (Sampler.interpolation == "CUBICSPLINE") Keys.Interpolation = ERigInterpolation::CubicSpline;
  else if (Sampler.interpolation.empty() || Sampler.interpolation == "LINEAR") Keys.Interpolation = ERigInterpolation::Linear;
  else throw ESceneError(What + ": the interpolation \"" + Sampler.interpolation + "\" is not read");
  const TAccessorView times(Model, Sampler.input, TINYGLTF_TYPE_SCALAR, false, What + ", its times");
  constexpr bool rotation = std::is_same_v<T, TQuaternion>;
  // Only rotations may hold normalised integers; translations and scales must be floats.
  const TAccessorView values(Model, Sampler.output, rotation ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3, rotation,
                             What + ", its values");
  // A CUBICSPLINE key stores an in-tangent, a value and an out-tangent, so 4 times need 12 values.
  const size_t perKey = Keys.Interpolation == ERigInterpolation::CubicSpline ? 3 : 1;
  if (times.Size() == 0) throw ESceneError(What + " has no keys");
  // Both tests are needed: 13 values over 3 per key give 4 by division, but leave 1 over and are
  // refused.
  if (values.Size() / perKey != times.Size() || values.Size() % perKey != 0)
    throw ESceneError(What + " has " + std::to_string(times.Size()) + " times and " + std::to_string(values.Size()) +
                      " values");
  // KeyBudget is shared by every sampler of every animation and counts times, not values.
  if (static_cast<int64_t>(times.Size()) > KeyBudget)
    throw ESceneError("the file holds more than the " + std::to_string(kMaxSceneKeys) + " keys that are read");
  KeyBudget -= static_cast<int64_t>(times.Size());
  Keys.Times.resize(times.Size());
  for (size_t k = 0; k < times.Size(); ++k) {
    Keys.Times[k] = times.At(k, 0);
    // Times must rise strictly, so two keys at one time are refused.
    if (!std::isfinite(Keys.Times[k]) || (k > 0 && !(Keys.Times[k] > Keys.Times[k - 1])))
      throw ESceneError(What + ": its times are not finite and rising");
  }
  // For CUBICSPLINE the tangents stay in Values beside the keys' values, three per time.
  Keys.Values.resize(values.Size());
  for (size_t k = 0; k < values.Size(); ++k) {
    T& v = Keys.Values[k];
    if constexpr (rotation) {
      v = {values.At(k, 0), values.At(k, 1), values.At(k, 2), values.At(k, 3)};
      if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) || !std::isfinite(v.w))
        throw ESceneError(What + " holds a number that is not finite");
    } else {
      v = {values.At(k, 0), values.At(k, 1), values.At(k, 2)};
      if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
        throw ESceneError(What + " holds a number that is not finite");
    }
  }
}

TRigScene SceneOf(const tinygltf::Model& Model) {
  const size_t count = Model.nodes.size();
  if (count > static_cast<size_t>(kMaxSceneNodes))
    throw ESceneError("the file holds more than the " + std::to_string(kMaxSceneNodes) + " nodes that are read");
  if (Model.animations.size() > static_cast<size_t>(kMaxSceneClips))
    throw ESceneError("the file holds more than the " + std::to_string(kMaxSceneClips) + " animations that are read");
  // Each node hangs from at most one parent; the nodes are then taken from the top down, so that
  // a node of a cycle is never reached.
  std::vector<int> parent(count, -1);
  // The parent array refuses a child index out of range, a node that is its own child, and a
  // second parent, which includes a child listed twice.
  for (size_t n = 0; n < count; ++n)
    for (const int child : Model.nodes[n].children) {
      if (child < 0 || static_cast<size_t>(child) >= count)
        throw ESceneError("\"" + NodeName(Model, static_cast<int>(n)) + "\" names a child that is no node");
      if (parent[static_cast<size_t>(child)] >= 0 || static_cast<size_t>(child) == n)
        throw ESceneError("the node graph is no tree: \"" + NodeName(Model, child) + "\" has two parents or is its own");
      parent[static_cast<size_t>(child)] = static_cast<int>(n);
    }
  // Breadth-first from the roots. Each node is pushed once, as each has at most one parent. Nodes
  // on a cycle all have parents, so none is a root: with 0 → 1 → 0, order stays empty and 0 ≠ 2
  // throws.
  std::vector<int> order;
  order.reserve(count);
  for (size_t n = 0; n < count; ++n)
    if (parent[n] < 0) order.push_back(static_cast<int>(n));
  for (size_t at = 0; at < order.size(); ++at)
    for (const int child : Model.nodes[static_cast<size_t>(order[at])].children) order.push_back(child);
  if (order.size() != count) throw ESceneError("the node graph is no tree: its nodes make a cycle");

  TRigScene scene;
  std::vector<int> position(count, -1);
  scene.Nodes.reserve(count);
  // A parent always comes before its children in order, so its position is set before they ask for
  // it, and every Parent is lower than its own node's index.
  for (const int n : order) {
    position[static_cast<size_t>(n)] = static_cast<int>(scene.Nodes.size());
    TRigNode node = RestOf(Model.nodes[static_cast<size_t>(n)], NodeName(Model, n));
    node.Parent = parent[static_cast<size_t>(n)] < 0 ? -1 : position[static_cast<size_t>(parent[static_cast<size_t>(n)])];
    scene.Nodes.push_back(std::move(node));
  }
  // Only the first skin is read, its joints given as positions in the new order.
  if (!Model.skins.empty()) {
    const tinygltf::Skin& skin = Model.skins[0];
    if (skin.joints.empty()) throw ESceneError("the skin \"" + skin.name + "\" has no joints");
    for (const int joint : skin.joints) {
      if (joint < 0 || static_cast<size_t>(joint) >= count) throw ESceneError("the skin \"" + skin.name + "\" names a joint that is no node");
      scene.SkinJoints.push_back(position[static_cast<size_t>(joint)]);
    }
  }
  int64_t keyBudget = kMaxSceneKeys;
  for (size_t a = 0; a < Model.animations.size(); ++a) {
    const tinygltf::Animation& animation = Model.animations[a];
    TRigClip clip;
    clip.Name = animation.name.empty() ? "animation " + std::to_string(a) : animation.name;
    // Maps a glTF node to its entry in this clip, so that the translation, rotation and scale
    // channels of one node share one TRigChannels.
    std::vector<int> channelOf(count, -1);
    for (const tinygltf::AnimationChannel& channel : animation.channels) {
      // Channels with no node, and morph weights, are skipped. Any other path still makes an entry
      // for its node, with no keys read.
      if (channel.target_node < 0 || channel.target_path == "weights") continue;
      if (static_cast<size_t>(channel.target_node) >= count) throw ESceneError("\"" + clip.Name + "\" keys a node that is not there");
      if (channel.sampler < 0 || static_cast<size_t>(channel.sampler) >= animation.samplers.size())
        throw ESceneError("\"" + clip.Name + "\" has a channel without its sampler");
      const std::string what = "\"" + clip.Name + "\", the " + channel.target_path + " of \"" +
                               NodeName(Model, channel.target_node) + "\"";
      int& at = channelOf[static_cast<size_t>(channel.target_node)];
      if (at < 0) {
        at = static_cast<int>(clip.Channels.size());
        clip.Channels.push_back({});
        clip.Channels.back().Node = position[static_cast<size_t>(channel.target_node)];
      }
      TRigChannels& keys = clip.Channels[static_cast<size_t>(at)];
      const tinygltf::AnimationSampler& sampler = animation.samplers[static_cast<size_t>(channel.sampler)];
      if (channel.target_path == "translation") ReadKeys(Model, sampler, what, keyBudget, keys.Translation);
      else if (channel.target_path == "rotation") ReadKeys(Model, sampler, what, keyBudget, keys.Rotation);
      else if (channel.target_path == "scale") ReadKeys(Model, sampler, what, keyBudget, keys.Scale);
    }
    scene.Clips.push_back(std::move(clip));
  }
  // glTF lengths are in metres.
  scene.MetresPerUnit = 1;
  return scene;
}

}  // namespace

// With Folder empty, every other file is refused, so only a file that needs no other file can be
// read.
TRigScene ReadGltf(std::span<const uint8_t> Bytes, const std::string& Folder) {
  if (Bytes.empty()) throw ESceneError("the file is empty");
  if (Bytes.size() > kMaxSceneFileBytes)
    throw ESceneError("the file holds more than the " + std::to_string(kMaxSceneFileBytes) + " bytes that are read");
  // A .glb starts with the magic "glTF"; anything else is taken as JSON text.
  const bool binary = Bytes.size() >= 4 && std::memcmp(Bytes.data(), "glTF", 4) == 0;
  // The nesting is checked before TinyGLTF parses the text, so deeper text never reaches its
  // parser.
  if (JsonNesting(JsonOf(Bytes, binary), kMaxGltfNesting) > kMaxGltfNesting)
    throw ESceneError("the file's JSON is nested more than " + std::to_string(kMaxGltfNesting) + " deep");
  TFileBudget budget;
  budget.Allowed = !Folder.empty();
  budget.Folder = Folder;
  // Cannot wrap after the size check; the file and all it names then stay within
  // kMaxSceneFileBytes together.
  budget.Remaining = kMaxSceneFileBytes - Bytes.size();
  tinygltf::TinyGLTF loader;
  loader.SetFsCallbacks({FileExists, ExpandNothing, ReadBounded, WriteNothing, &budget});
  loader.SetImageLoader(SkipImage, nullptr);
  tinygltf::Model model;
  std::string error, warning;
  // The folder with a separator at its end: TinyGLTF joins it to the names as text.
  const std::string base = Folder.empty() ? std::string() : (fs::path(Folder) / "").string();
  const bool read = binary ? loader.LoadBinaryFromMemory(&model, &error, &warning, Bytes.data(),
                                                         static_cast<unsigned int>(Bytes.size()), base)
                           : loader.LoadASCIIFromString(&model, &error, &warning, reinterpret_cast<const char*>(Bytes.data()),
                                                        static_cast<unsigned int>(Bytes.size()), base);
  if (!read) {
    // TinyGLTF's first complaint is the one that matters.
    error = error.substr(0, error.find('\n'));
    while (!error.empty() && error.back() == ' ') error.pop_back();
    throw ESceneError("not a glTF file that can be read" + (error.empty() ? std::string() : ": " + error));
  }
  return SceneOf(model);
}

TRigScene LoadGltfScene(const std::string& FileName) {
  // A bare file name has an empty parent, so "." is used; its buffers are then looked for in the
  // current folder rather than refused.
  const std::vector<uint8_t> bytes = ReadWholeFile(FileName, kMaxSceneFileBytes);
  fs::path folder = fs::path(FileName).parent_path();
  if (folder.empty()) folder = ".";
  return ReadGltf(bytes, folder.string());
}

}  // namespace kalivor

#include "motion/FbxReader.h"

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "model/FileRead.h"

namespace kalivor {

namespace {

TVec3 VecOf(const aiVector3D& v) { return {v.x, v.y, v.z}; }
TQuaternion QuatOf(const aiQuaternion& q) {
  TQuaternion r{q.x, q.y, q.z, q.w};
  QuatNormalise(r);
  return r;
}
bool IsFinite(const TVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The keys of one property: times in seconds, strictly rising (a key at the time of the one before
// it replaces it).
template <typename TKey, typename T, typename Convert>
void ReadKeys(const TKey* Keys, unsigned Count, double TicksPerSecond, const std::string& What, int64_t& Budget,
              TRigKeys<T>& Out, Convert Value) {
  if (Count == 0 || !Keys) return;
  if (static_cast<int64_t>(Count) > Budget)
    throw ESceneError("the file holds more than the " + std::to_string(kMaxSceneKeys) + " keys that are read");
  Budget -= Count;
  Out.Interpolation = ERigInterpolation::Linear;
  Out.Times.reserve(Count);
  Out.Values.reserve(Count);
  for (unsigned k = 0; k < Count; ++k) {
    const double time = Keys[k].mTime / TicksPerSecond;
    const T value = Value(Keys[k].mValue);
    if (!std::isfinite(time)) throw ESceneError(What + ": a key's time is not finite");
    if (!Out.Times.empty() && time <= Out.Times.back()) {
      if (time < Out.Times.back()) throw ESceneError(What + ": its keys are not in the order of their times");
      Out.Values.back() = value;
      continue;
    }
    Out.Times.push_back(time);
    Out.Values.push_back(value);
  }
}

double MetadataNumber(const aiScene& Scene, const char* Key, double Default) {
  if (!Scene.mMetaData) return Default;
  float f = 0;
  double d = 0;
  int32_t i = 0;
  if (Scene.mMetaData->Get(Key, d)) return d;
  if (Scene.mMetaData->Get(Key, f)) return f;
  if (Scene.mMetaData->Get(Key, i)) return i;
  return Default;
}

// The most that deflate can expand a stream: 1032 times, plus a little for a tiny one.
constexpr uint64_t kMaxDeflateRatio = 1032;
// Bytes that the arrays of a file may decompress to in all, in multiples of the file's size (a
// real file's arrays compress by a few times at most).
constexpr uint64_t kMaxExpansion = 64;
constexpr int kMaxFbxNesting = 64;

uint64_t ReadLittle(const uint8_t* p, int Bytes) {
  uint64_t v = 0;
  for (int i = Bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

// Assimp sizes its buffers by the counts a file states before it reads them. Binary FBX is walked
// here first, record by record (without recursion), and refused when a record reaches beyond its
// parent or the file, when an array states more elements than its bytes hold (or, compressed,
// than deflate can give), when the arrays together would grow beyond kMaxExpansion times the file,
// or when records nest deeper than kMaxFbxNesting. A text FBX is refused when an array states more
// numbers ("*N") than the text after it can hold.
void CheckFbxSizes(std::span<const uint8_t> Bytes) {
  const auto refuse = [](const std::string& Why) { throw ESceneError("not an FBX file that can be read: " + Why); };
  const uint64_t size = Bytes.size();
  const uint8_t* data = Bytes.data();
  // A file shorter than the binary magic is taken as binary when it begins as the magic does.
  constexpr char kMagic[] = "Kaydara FBX Binary";
  const size_t compared = std::min<size_t>(size, sizeof kMagic - 1);
  if (std::memcmp(data, kMagic, compared) != 0) {
    for (uint64_t at = 0; at < size; ++at) {
      if (data[at] != '*') continue;
      uint64_t count = 0, digits = at + 1;
      while (digits < size && data[digits] >= '0' && data[digits] <= '9' && count < (uint64_t{1} << 40))
        count = count * 10 + (data[digits++] - '0');
      if (digits > at + 1 && count > (size - digits) / 2 + 1) refuse("an array states more numbers than the file holds");
    }
    return;
  }
  if (size < 27) refuse("the file ends within its header");
  const uint64_t version = ReadLittle(data + 23, 4);
  const int wide = version >= 7500 ? 8 : 4;
  const uint64_t header = 3 * static_cast<uint64_t>(wide) + 1;
  uint64_t expansion = 0;
  // The ends of the records that enclose the position, innermost last.
  std::vector<uint64_t> ends{size};
  uint64_t at = 27;
  while (at < ends.back() || ends.size() > 1) {
    if (at >= ends.back()) {
      at = ends.back();
      ends.pop_back();
      continue;
    }
    if (ends.back() - at < header) {
      if (ends.size() == 1) return;  // the footer
      refuse("a record reaches beyond its parent");
    }
    const uint64_t end = ReadLittle(data + at, wide);
    const uint64_t properties = ReadLittle(data + at + wide, wide);
    const uint64_t listLength = ReadLittle(data + at + 2 * wide, wide);
    const uint64_t nameLength = data[at + 3 * wide];
    if (end == 0) {  // the null record that closes a list; the top list's is followed by the footer
      if (ends.size() == 1) return;
      at += header;
      continue;
    }
    if (end <= at || end > ends.back()) refuse("a record reaches beyond its parent");
    uint64_t p = at + header + nameLength;
    if (p > end || listLength > end - p) refuse("a record's properties reach beyond it");
    const uint64_t listEnd = p + listLength;
    for (uint64_t i = 0; i < properties; ++i) {
      if (p >= listEnd) refuse("a record holds fewer properties than it states");
      const char type = static_cast<char>(data[p++]);
      uint64_t fixed = 0, element = 0;
      switch (type) {
        case 'C': fixed = 1; break;
        case 'Y': fixed = 2; break;
        case 'I': case 'F': fixed = 4; break;
        case 'D': case 'L': fixed = 8; break;
        case 'b': element = 1; break;
        case 'i': case 'f': element = 4; break;
        case 'd': case 'l': element = 8; break;
        case 'S': case 'R': {
          if (listEnd - p < 4) refuse("a property reaches beyond its record");
          const uint64_t length = ReadLittle(data + p, 4);
          p += 4;
          if (length > listEnd - p) refuse("a property reaches beyond its record");
          p += length;
          continue;
        }
        default: refuse("a property of an unknown type");
      }
      if (fixed > 0) {
        if (fixed > listEnd - p) refuse("a property reaches beyond its record");
        p += fixed;
        continue;
      }
      if (listEnd - p < 12) refuse("an array reaches beyond its record");
      const uint64_t count = ReadLittle(data + p, 4), encoding = ReadLittle(data + p + 4, 4), stored = ReadLittle(data + p + 8, 4);
      p += 12;
      if (stored > listEnd - p) refuse("an array reaches beyond its record");
      const uint64_t bytes = count * element;
      if ((encoding == 0 && bytes != stored) || (encoding != 0 && bytes > stored * kMaxDeflateRatio + 64))
        refuse("an array states more elements than its bytes hold");
      expansion += bytes;
      if (expansion > kMaxExpansion * size + (uint64_t{1} << 20)) refuse("its arrays would grow beyond what its size justifies");
      p += stored;
    }
    if (ends.size() > static_cast<size_t>(kMaxFbxNesting)) refuse("its records nest too deep");
    // The nested records follow the properties, up to the record's end.
    ends.push_back(end);
    at = listEnd;
  }
}

}  // namespace

TRigScene ReadFbx(std::span<const uint8_t> Bytes) {
  if (Bytes.empty()) throw ESceneError("the file is empty");
  if (Bytes.size() > kMaxSceneFileBytes)
    throw ESceneError("the file holds more than the " + std::to_string(kMaxSceneFileBytes) + " bytes that are read");
  CheckFbxSizes(Bytes);
  Assimp::Importer importer;
  importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
  importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_READ_MATERIALS, false);
  importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_READ_TEXTURES, false);
  importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_READ_ANIMATIONS, true);
  const aiScene* scene = importer.ReadFileFromMemory(Bytes.data(), Bytes.size(), 0, "fbx");
  if (!scene || !scene->mRootNode) {
    std::string reason = importer.GetErrorString();
    throw ESceneError("not an FBX file that can be read" + (reason.empty() ? std::string() : ": " + reason));
  }

  TRigScene out;
  // The nodes from the top down (the tree of Assimp's nodes has no cycle).
  std::vector<std::pair<const aiNode*, int>> pending{{scene->mRootNode, -1}};
  std::vector<const aiNode*> nodes;
  for (size_t at = 0; at < pending.size(); ++at) {
    const auto [node, parent] = pending[at];
    if (out.Nodes.size() >= static_cast<size_t>(kMaxSceneNodes))
      throw ESceneError("the file holds more than the " + std::to_string(kMaxSceneNodes) + " nodes that are read");
    aiVector3D scaling, position;
    aiQuaternion rotation;
    node->mTransformation.Decompose(scaling, rotation, position);
    TRigNode rest;
    rest.Name = node->mName.C_Str();
    rest.Parent = parent;
    rest.Translation = VecOf(position);
    rest.Rotation = QuatOf(rotation);
    rest.Scale = VecOf(scaling);
    if (!IsFinite(rest.Translation) || !IsFinite(rest.Scale) || !std::isfinite(rest.Rotation.w))
      throw ESceneError("the transform of \"" + rest.Name + "\" holds a number that is not finite");
    const int self = static_cast<int>(out.Nodes.size());
    out.Nodes.push_back(std::move(rest));
    nodes.push_back(node);
    for (unsigned c = 0; c < node->mNumChildren; ++c)
      if (node->mChildren[c]) pending.push_back({node->mChildren[c], self});
  }
  auto findNode = [&](const aiString& Name) {
    for (size_t n = 0; n < out.Nodes.size(); ++n)
      if (out.Nodes[n].Name == Name.C_Str()) return static_cast<int>(n);
    return -1;
  };

  // The joints: the nodes that the meshes' bones name, in the nodes' order, each bound where its
  // bone's offset matrix says (it carries the mesh's space to the bone's in the bind pose; the
  // mesh's node places the mesh in the world).
  std::set<std::string> boneNames;
  for (size_t n = 0; n < nodes.size(); ++n) {
    const aiNode* node = nodes[n];
    aiMatrix4x4 world = node->mTransformation;
    for (const aiNode* up = node->mParent; up; up = up->mParent) world = up->mTransformation * world;
    for (unsigned i = 0; i < node->mNumMeshes; ++i) {
      if (!node->mMeshes || node->mMeshes[i] >= scene->mNumMeshes) continue;
      const aiMesh* mesh = scene->mMeshes[node->mMeshes[i]];
      for (unsigned b = 0; mesh && b < mesh->mNumBones; ++b) {
        const aiBone* bone = mesh->mBones[b];
        if (!bone || !boneNames.insert(bone->mName.C_Str()).second) continue;
        const int at = findNode(bone->mName);
        if (at < 0) continue;
        aiMatrix4x4 offset = bone->mOffsetMatrix;
        const aiMatrix4x4 bind = world * offset.Inverse();
        std::array<double, 12> m;
        for (int r = 0; r < 3; ++r)
          for (int c = 0; c < 4; ++c) m[static_cast<size_t>(4 * r + c)] = bind[static_cast<unsigned>(r)][static_cast<unsigned>(c)];
        bool finite = true;
        for (const double v : m) finite = finite && std::isfinite(v);
        if (finite) out.Nodes[static_cast<size_t>(at)].BindWorld = m;
      }
    }
  }
  for (size_t n = 0; n < out.Nodes.size(); ++n)
    if (boneNames.count(out.Nodes[n].Name)) out.SkinJoints.push_back(static_cast<int>(n));

  if (scene->mNumAnimations > static_cast<unsigned>(kMaxSceneClips))
    throw ESceneError("the file holds more than the " + std::to_string(kMaxSceneClips) + " animations that are read");
  int64_t budget = kMaxSceneKeys;
  for (unsigned a = 0; a < scene->mNumAnimations; ++a) {
    const aiAnimation* animation = scene->mAnimations[a];
    if (!animation) continue;
    TRigClip clip;
    clip.Name = animation->mName.length > 0 ? animation->mName.C_Str() : "animation " + std::to_string(a);
    // Assimp counts time in ticks; 0 ticks per second means its default of 25.
    const double ticks = animation->mTicksPerSecond > 0 ? animation->mTicksPerSecond : 25.0;
    if (a == 0 && animation->mTicksPerSecond > 0) out.FrameRate = animation->mTicksPerSecond;
    for (unsigned c = 0; c < animation->mNumChannels; ++c) {
      const aiNodeAnim* channel = animation->mChannels[c];
      if (!channel) continue;
      const int node = findNode(channel->mNodeName);
      if (node < 0) continue;
      const std::string what = "\"" + clip.Name + "\", the keys of \"" + out.Nodes[static_cast<size_t>(node)].Name + "\"";
      TRigChannels keys;
      keys.Node = node;
      ReadKeys(channel->mPositionKeys, channel->mNumPositionKeys, ticks, what, budget, keys.Translation, VecOf);
      ReadKeys(channel->mRotationKeys, channel->mNumRotationKeys, ticks, what, budget, keys.Rotation, QuatOf);
      ReadKeys(channel->mScalingKeys, channel->mNumScalingKeys, ticks, what, budget, keys.Scale, VecOf);
      for (const TVec3& v : keys.Translation.Values)
        if (!IsFinite(v)) throw ESceneError(what + " hold a number that is not finite");
      for (const TVec3& v : keys.Scale.Values)
        if (!IsFinite(v)) throw ESceneError(what + " hold a number that is not finite");
      clip.Channels.push_back(std::move(keys));
    }
    out.Clips.push_back(std::move(clip));
  }
  // FBX counts lengths in centimetres times its unit scale factor.
  const double factor = MetadataNumber(*scene, "UnitScaleFactor", 1);
  out.MetresPerUnit = std::isfinite(factor) && factor > 0 ? factor / 100 : 0.01;
  return out;
}

TRigScene LoadFbxScene(const std::string& FileName) {
  const std::vector<uint8_t> bytes = ReadWholeFile(FileName, kMaxSceneFileBytes);
  return ReadFbx(bytes);
}

}  // namespace kalivor

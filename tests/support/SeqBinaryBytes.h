#pragma once

// Hand-made binary SEQ files: a big-endian byte builder with the format's pieces (names, tracks,
// end groups), the small complete file of one joint, and the message of a failed read or write.

#include <bit>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "model/SeqAnimation.h"

namespace kalivor::test {

struct TRotationKey {
  uint32_t Frame;
  float W, X, Y, Z;
};

// A key of an end group: one value for groups 1 to 3 and 5 to 8, four (w, x, y, z) for 4 and 9.
struct TGroupKey {
  uint32_t Frame;
  float V[4];
};

class TSeqBytes {
 public:
  TSeqBytes& U8(uint8_t v) {
    Bytes.push_back(v);
    return *this;
  }
  TSeqBytes& U16(uint16_t v) { return U8(static_cast<uint8_t>(v >> 8)).U8(static_cast<uint8_t>(v)); }
  TSeqBytes& U32(uint32_t v) { return U16(static_cast<uint16_t>(v >> 16)).U16(static_cast<uint16_t>(v)); }
  TSeqBytes& F32(float v) { return U32(std::bit_cast<uint32_t>(v)); }
  TSeqBytes& Raw(std::string_view s) {
    // Byte by byte: a range insert into a new vector trips a false -Wstringop-overflow of GCC 12
    // at -O3.
    for (const char c : s) Bytes.push_back(static_cast<uint8_t>(c));
    return *this;
  }
  // The length counts the terminating 00.
  TSeqBytes& Name(std::string_view s) { return U16(static_cast<uint16_t>(s.size() + 1)).Raw(s).U8(0); }

  // Header, TotalFrames, reserved 0, joint count, model and root names.
  TSeqBytes& Start(uint16_t TotalFrames, uint16_t JointCount, std::string_view Model = "",
                   std::string_view Root = "pelvis", uint8_t Fourth = 0x79) {
    return Raw("\x7F\x7F\x7F").U8(Fourth).U16(TotalFrames).U16(0).U16(JointCount).Name(Model).Name(Root);
  }
  TSeqBytes& Track(std::string_view Joint, std::initializer_list<TRotationKey> Keys) {
    Name(Joint).U32(16).U32(static_cast<uint32_t>(Keys.size()));
    for (const TRotationKey& k : Keys) U32(k.Frame).F32(k.W).F32(k.X).F32(k.Y).F32(k.Z);
    return *this;
  }
  TSeqBytes& Group(int Number, std::initializer_list<TGroupKey> Keys) {
    const int values = (Number == 4 || Number == 9) ? 4 : 1;
    U32(static_cast<uint32_t>(4 * values)).U32(static_cast<uint32_t>(Keys.size()));
    for (const TGroupKey& k : Keys) {
      U32(k.Frame);
      for (int i = 0; i < values; ++i) F32(k.V[i]);
    }
    return *this;
  }

  // The count 4 and four end groups with one key each at frame 1: the figure at the origin with
  // the identity rotation.
  TSeqBytes& RestingEndGroups() {
    return U32(4).Group(1, {{1, {0}}}).Group(2, {{1, {0}}}).Group(3, {{1, {0}}}).Group(4, {{1, {1, 0, 0, 0}}});
  }

  const std::vector<uint8_t>& Data() const { return Bytes; }
  size_t Size() const { return Bytes.size(); }

 private:
  std::vector<uint8_t> Bytes;
};

// One joint "pelvis" with the identity at frame 1, empty model name, root "pelvis", and the four
// end groups with one key each at frame 1 (location 0, 0, 0 and the identity).
inline std::vector<uint8_t> SmallSeqFile() {
  return TSeqBytes().Start(1, 1).Track("pelvis", {{1, 1, 0, 0, 0}}).RestingEndGroups().Data();
}

// The message of the ESeqError that Action raises, or "(no error)".
inline std::string SeqErrorOf(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const ESeqError& e) {
    return e.what();
  }
  return "(no error)";
}

}  // namespace kalivor::test

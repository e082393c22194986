#pragma once

// What the binary SEQ reader and writer share: big-endian numbers and where each end group's
// values live in a frame.

#include <cstddef>
#include <cstdint>

#include "model/SeqAnimation.h"

namespace kalivor {

inline uint32_t LoadBigEndianU32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

inline void StoreBigEndianU32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

// The reader takes up to nine end groups; the writer writes the first four.
inline constexpr int kMaxEndGroups = 9;

// The frame fields of one end group: one value, or four (w, x, y, z), and the key flag.
struct TEndGroupFields {
  float TSeqFrame::*Values[4];
  bool TSeqFrame::*Flag;

  constexpr size_t ValueCount() const { return Values[1] ? 4 : 1; }
};

// By group number - 1: the figure's location x, y, z, its rotation, then five further channels.
inline constexpr TEndGroupFields kEndGroupFields[kMaxEndGroups] = {
    {{&TSeqFrame::LocationX}, &TSeqFrame::HasLocationX},
    {{&TSeqFrame::LocationY}, &TSeqFrame::HasLocationY},
    {{&TSeqFrame::LocationZ}, &TSeqFrame::HasLocationZ},
    {{&TSeqFrame::RotationW, &TSeqFrame::RotationX, &TSeqFrame::RotationY, &TSeqFrame::RotationZ},
     &TSeqFrame::HasRotation},
    {{&TSeqFrame::Group5}, &TSeqFrame::HasGroup5},
    {{&TSeqFrame::Group6}, &TSeqFrame::HasGroup6},
    {{&TSeqFrame::Group7}, &TSeqFrame::HasGroup7},
    {{&TSeqFrame::Group8}, &TSeqFrame::HasGroup8},
    {{&TSeqFrame::Group9W, &TSeqFrame::Group9X, &TSeqFrame::Group9Y, &TSeqFrame::Group9Z},
     &TSeqFrame::HasGroup9},
};

}  // namespace kalivor

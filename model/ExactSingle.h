#pragma once

// Whether a double is exactly a single, and that single: the test that keeps a timeline's
// rotations in single precision without changing a bit of what is read back.

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace kalivor {

// True when widening Single gives back V bit for bit (sign of zero and NaN payload included).
inline bool ExactSingle(double V, float& Single) {
  const auto bits = std::bit_cast<uint64_t>(V);
  if (std::isnan(V)) {
    // Widening a single NaN keeps its payload in the top 23 bits and gives a quiet NaN; a
    // signalling double NaN or one with lower payload bits has no single that widens to it.
    constexpr uint64_t kQuiet = uint64_t{1} << 51;
    if ((bits & ((uint64_t{1} << 29) - 1)) != 0 || (bits & kQuiet) == 0) return false;
    const auto single = static_cast<uint32_t>(((bits >> 63) << 31) | 0x7F800000u | ((bits >> 29) & 0x7FFFFFu));
    Single = std::bit_cast<float>(single);
    return true;
  }
  // A conversion of a finite value beyond the single range is undefined.
  if (std::isfinite(V) && std::fabs(V) > FLT_MAX) return false;
  Single = static_cast<float>(V);
  return std::bit_cast<uint64_t>(static_cast<double>(Single)) == bits;
}

// The single whose widening is the double that widening Raw gives: Raw itself, except that a
// signalling NaN becomes quiet, as the conversion to double makes it.
inline float AsWidened(float Raw) {
  auto bits = std::bit_cast<uint32_t>(Raw);
  if ((bits & 0x7F800000u) == 0x7F800000u && (bits & 0x7FFFFFu) != 0) bits |= 0x400000u;
  return std::bit_cast<float>(bits);
}

}  // namespace kalivor

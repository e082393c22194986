#pragma once

// The scanner under ParseDecimal, for the readers' inner loops: it reads a number where it begins
// in a larger text, so that a reader neither cuts the text into tokens first nor calls out of line
// for each of millions of numbers.

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace kalivor {

namespace decimal_detail {

inline bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Powers of ten that a double holds exactly.
inline constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
inline constexpr uint64_t kMaxExactMantissa = uint64_t{1} << 53;
// 19 digits always fit in 64 bits.
inline constexpr int64_t kMaxGatheredDigits = 19;
inline constexpr uint64_t kPowersOfTen[] = {1,      10,      100,      1000,      10000,
                                            100000, 1000000, 10000000, 100000000};

// How many of the eight bytes of Chunk (the first in the lowest byte) are digits before the first
// that is not. A byte is a digit when its high half is 3 and adding 6 keeps it so; the carry of
// adding 6 to a byte from 0xFA up only reaches bytes after a byte that is no digit.
inline int LeadingDigits(uint64_t Chunk) {
  constexpr uint64_t kHigh = 0xF0F0F0F0F0F0F0F0, kThrees = 0x3030303030303030, kSixes = 0x0606060606060606;
  const uint64_t notDigit = ((Chunk & kHigh) ^ kThrees) | (((Chunk + kSixes) & kHigh) ^ kThrees);
  return notDigit == 0 ? 8 : std::countr_zero(notDigit) / 8;
}

// The value of the first Count (1 to 8) bytes of Chunk, all digits: moved to the top of the word,
// where they are the last digits of an eight-digit number led by zeros, then combined in pairs,
// fours and eights by multiplication.
inline uint64_t DigitsValue(uint64_t Chunk, int Count) {
  uint64_t v = (Chunk - 0x3030303030303030) << (8 * (8 - Count));
  v = v * 10 + (v >> 8);
  constexpr uint64_t kMask = 0x000000FF000000FF;
  constexpr uint64_t kHundreds = 100 + (uint64_t{1000000} << 32), kOnes = 1 + (uint64_t{10000} << 32);
  return (((v & kMask) * kHundreds) + (((v >> 16) & kMask) * kOnes)) >> 32;
}

// Gathers the digits from P into Mantissa (modulo 2^64: a caller that uses it counts at most 19
// digits) and returns where they end: eight bytes at a time while eight remain, then one by one.
inline const char* GatherDigits(const char* P, const char* Last, uint64_t& Mantissa) {
  while (Last - P >= 8) {
    uint64_t chunk;
    std::memcpy(&chunk, P, 8);
    const int count = LeadingDigits(chunk);
    if (count == 0) return P;
    Mantissa = Mantissa * kPowersOfTen[count] + DigitsValue(chunk, count);
    P += count;
    if (count < 8) return P;
  }
  for (; P != Last && IsDigit(*P); ++P) Mantissa = Mantissa * 10 + static_cast<uint64_t>(*P - '0');
  return P;
}

}  // namespace decimal_detail

// The decimal number that begins at First, in ParseDecimal's syntax (NumberText.h): an optional
// sign, digits with an optional fraction, an optional exponent with digits. Returns where the
// number ends and sets Value; the byte there, if any, is not looked at beyond the syntax, so the
// caller decides what may follow a number. Returns nullptr, and leaves Value alone, when no number
// begins at First or when the number is outside the range of a double (ParseDecimal's refusals).
// The value is the double nearest to the text, as std::from_chars gives it.
inline const char* ScanDecimal(const char* First, const char* Last, double& Value) {
  using namespace decimal_detail;
  const char* p = First;
  bool negative = false;
  if (p != Last && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  const char* const unsignedStart = p;
  // Up to 19 digits are gathered without a check per digit; a longer number goes to from_chars.
  uint64_t mantissa = 0;
  p = GatherDigits(p, Last, mantissa);
  int64_t digits = p - unsignedStart;
  int64_t exponent = 0;
  if (p != Last && *p == '.') {
    const char* const fraction = ++p;
    p = GatherDigits(p, Last, mantissa);
    exponent = -(p - fraction);
    digits += p - fraction;
  }
  if (digits == 0) return nullptr;
  if (p != Last && (*p == 'e' || *p == 'E')) {
    ++p;
    const bool negativeExponent = p != Last && *p == '-';
    if (p != Last && (*p == '+' || *p == '-')) ++p;
    const char* const exponentStart = p;
    int64_t written = 0;
    for (; p != Last && IsDigit(*p); ++p)
      if (written < 100000) written = written * 10 + (*p - '0');
    if (p == exponentStart) return nullptr;
    exponent += negativeExponent ? -written : written;
  }
  // A mantissa below 2^53 and a power of ten up to 22 are both exact doubles: one multiplication
  // or division rounds correctly, to the value from_chars would give.
  if (digits <= kMaxGatheredDigits && mantissa <= kMaxExactMantissa && exponent >= -22 && exponent <= 22) {
    const double m = static_cast<double>(mantissa);
    const double v = exponent < 0 ? m / kExactPowersOfTen[-exponent] : m * kExactPowersOfTen[exponent];
    Value = negative ? -v : v;
    return p;
  }
  // from_chars takes a "-" but no "+".
  double v = 0;
  const auto [end, error] = std::from_chars(negative ? unsignedStart - 1 : unsignedStart, p, v, std::chars_format::general);
  if (error != std::errc() || end != p) return nullptr;
  Value = v;
  return p;
}

}  // namespace kalivor

/*
 * Converts between a single-byte code page and UTF-8. Bytes 80 to 9F map through a 32-entry table,
 * and every other byte maps to the code point of equal value. IsValidUtf8 and Utf8ToCodePage share
 * one strict decoder that rejects malformed, truncated, overlong, surrogate and out-of-range
 * sequences.
 */
#include "model/CodePage.h"

#include <cstdint>
#include <utility>

namespace kalivor {

namespace {

// Code points of the bytes 80 to 9F; the rest of the code page equals Latin-1.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t CodePointOf(uint8_t Byte) {
  if (Byte >= 0x80 && Byte <= 0x9F) return kHighControls[Byte - 0x80];
  return Byte;
}

bool ByteOf(char32_t CodePoint, uint8_t& Byte) {
  if (CodePoint < 0x80 || (CodePoint >= 0xA0 && CodePoint <= 0xFF)) {
    Byte = static_cast<uint8_t>(CodePoint);
    return true;
  }
  // A code point outside the identity ranges is found by a linear scan, and the byte returned is
  // its table index plus 0x80. If the scan fails there is no byte and the conversion fails.
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] == CodePoint) {
      Byte = static_cast<uint8_t>(0x80 + i);
      return true;
    }
  }
  return false;
}

// Emits one to three bytes. For example, 0xE9 gives 0xC0 | (0xE9 >> 6) = 0xC3, then 0x80 | (0xE9 &
// 0x3F) = 0xA9.
void AppendUtf8(std::string& Out, char32_t c) {
  if (c < 0x80) {
    Out += static_cast<char>(c);
  } else if (c < 0x800) {
    Out += static_cast<char>(0xC0 | (c >> 6));
    Out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    Out += static_cast<char>(0xE0 | (c >> 12));
    Out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one UTF-8 sequence at Text[i], advancing i; false on a malformed or overlong sequence.
bool NextCodePoint(std::string_view Text, size_t& i, char32_t& c) {
  const uint8_t lead = static_cast<uint8_t>(Text[i]);
  int extra = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    c = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    c = lead & 0x1F, extra = 1, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    c = lead & 0x0F, extra = 2, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    c = lead & 0x07, extra = 3, minimum = 0x10000;
  } else {
    return false;
  }
  // Fewer than extra bytes remaining means a truncated sequence. A lead byte C3 at the very end
  // leaves 1 byte, which is not more than extra = 1, so it fails.
  if (Text.size() - i <= static_cast<size_t>(extra)) return false;
  for (int k = 1; k <= extra; ++k) {
    const uint8_t b = static_cast<uint8_t>(Text[i + static_cast<size_t>(k)]);
    if ((b & 0xC0) != 0x80) return false;
    c = (c << 6) | (b & 0x3F);
  }
  // The minimum rejects overlong forms: C0 80 decodes to 0, which is below 0x80. Surrogates and
  // values beyond 0x10FFFF are not code points.
  if (extra > 0 && (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) return false;
  i += static_cast<size_t>(extra) + 1;
  return true;
}

}  // namespace

std::string CodePageToUtf8(std::string_view Bytes) {
  std::string out;
  out.reserve(Bytes.size());
  // Each byte becomes one to three UTF-8 bytes, so the reserve is a lower bound.
  for (const char b : Bytes) AppendUtf8(out, CodePointOf(static_cast<uint8_t>(b)));
  return out;
}

bool IsValidUtf8(std::string_view Text) {
  size_t i = 0;
  char32_t c = 0;
  while (i < Text.size())
    if (!NextCodePoint(Text, i, c)) return false;
  return true;
}

bool Utf8ToCodePage(std::string_view Utf8, std::string& Bytes) {
  std::string out;
  out.reserve(Utf8.size());
  size_t i = 0;
  while (i < Utf8.size()) {
    char32_t c = 0;
    uint8_t b = 0;
    // The loop stops at the first sequence that is malformed or has no byte. Bytes is assigned
    // only on success, so a failure leaves it as it was.
    if (!NextCodePoint(Utf8, i, c) || !ByteOf(c, b)) return false;
    out += static_cast<char>(b);
  }
  Bytes = std::move(out);
  return true;
}

}  // namespace kalivor

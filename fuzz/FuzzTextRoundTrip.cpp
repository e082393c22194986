// Any bytes that the text reader accepts with at least two frames: written, read again and written
// once more. The written file must read back with every joint, and the second text must be the
// first one but for two things that every round trip does: the reader keeps the sign of the
// location z and the writer changes it, so that column is negated; the axis may move by one in
// its last digit; and the pelvis's location may come back rounded to single precision.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "FuzzSupport.h"

using namespace kalivor;
using namespace kalivor::fuzz;

namespace {

constexpr size_t kLocationZColumn = 7;

std::vector<std::string_view> Split(std::string_view Text, std::string_view Separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const size_t at = Text.find(Separator);
    parts.push_back(Text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    Text.remove_prefix(at + Separator.size());
  }
}

// The z value of a row read back and written again: "-x" becomes "x", "x" becomes "-x", and a
// value written as zero stays as it is (the writer never writes "-0.0000").
std::string FlippedZ(std::string_view Value) {
  if (Value.starts_with('-')) return std::string(Value.substr(1));
  if (Value.find_first_not_of("0.") == std::string_view::npos) return std::string(Value);
  return std::string("-").append(Value);
}

bool ToNumber(std::string_view Text, double& Value) {
  const auto r = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  return r.ec == std::errc() && r.ptr == Text.data() + Text.size();
}

// The reader normalises the axis, which the writer prints with six decimals, up to about 1e-6 off
// unit length: a component may come back one unit off in its last digit.
bool NearAxis(std::string_view A, std::string_view B) {
  double a = 0, b = 0;
  return ToNumber(A, a) && ToNumber(B, b) && std::fabs(a - b) <= 1.5e-6;
}

// The figure's location, which the pelvis rows carry, is held in single precision: a value that
// the writer filled in between two keys comes back rounded to a single.
bool NearSingle(std::string_view A, std::string_view B) {
  double a = 0, b = 0;
  return ToNumber(A, a) && ToNumber(B, b) && std::isfinite(a) && std::fabs(a - b) <= 1e-4 + std::fabs(a) * 0x1p-22;
}

// Empty when Second is First read back and written again; otherwise the first difference.
std::string Difference(std::string_view First, std::string_view Second) {
  const auto a = Split(First, "\r\n"), b = Split(Second, "\r\n");
  if (a.size() != b.size()) return std::to_string(a.size()) + " lines, then " + std::to_string(b.size());
  bool pelvis = false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto ta = Split(a[i], " "), tb = Split(b[i], " ");
    const bool row = ta.size() >= 8;
    if (ta.size() == 2) pelvis = SameJointName(ta[0], "pelvis");
    bool same = ta.size() == tb.size();
    for (size_t t = 0; same && t < ta.size(); ++t) {
      const std::string expected = row && t == kLocationZColumn ? FlippedZ(ta[t]) : std::string(ta[t]);
      if (row && t >= 1 && t <= 3)
        same = NearAxis(ta[t], tb[t]);
      else if (row && pelvis && t >= 5 && t <= kLocationZColumn)
        same = expected == tb[t] || NearSingle(expected, tb[t]);
      else
        same = expected == tb[t];
    }
    if (!same) return "line " + std::to_string(i + 1) + ": '" + std::string(a[i]) + "', then '" + std::string(b[i]) + "'";
  }
  return {};
}

// Options that make a second save comparable with the first: every joint, no drift removal, times
// as they are.
std::string Save(const TSeqAnimation& Anim) { return Anim.SaveTextToString(false, -1, 1.0); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string_view text(reinterpret_cast<const char*>(Data), Size);
  TSeqAnimation source;
  try {
    FuzzCheck(source.LoadTextFromBuffer(text, "fuzz.seq"), "LoadText returned false");
  } catch (const ESeqError&) {
    return 0;
  }
  if (source.FrameCount() < 2) return 0;

  std::string first;
  try {
    first = Save(source);
  } catch (const ESeqError&) {
    // The writer refuses what the format cannot hold (times beyond 32 bits): no file to read back.
    return 0;
  }
  TSeqAnimation copy;
  try {
    copy.LoadTextFromBuffer(first, "fuzz.seq");
  } catch (const ESeqError& e) {
    FuzzFail(std::string("the written text does not read back: ") + e.what() + "\n" + first);
  }
  // The writer refuses names that a text file cannot carry (TextNameProblem): every name it wrote
  // must be one that reads back.
  for (int j = 0; j < source.JointCount(); ++j)
    FuzzCheck(TextNameProblem(source.JointName(j)).empty(), "name '" + source.JointName(j) + "' written:\n" + first);
  for (int j = 0; j < source.JointCount(); ++j)
    FuzzCheck(copy.FindJoint(source.JointName(j)) != nullptr, "joint '" + source.JointName(j) + "' lost:\n" + first);
  FuzzCheck(copy.JointCount() == source.JointCount(), "joints added:\n" + first);

  const std::string second = Save(copy);
  const std::string difference = Difference(first, second);
  FuzzCheck(difference.empty(), "a second save differs at " + difference + "\n--- first save\n" + first +
                                    "--- second save\n" + second);

  // The other options have no fixed point to compare with; they must not crash, and the only
  // failure allowed is the refusal of times that a stretch takes beyond 32 bits.
  for (const double stretch : {0.5, 3.0}) {
    try {
      copy.SaveTextToString(true, stretch < 1 ? 30 : 42, stretch);
    } catch (const ESeqError& e) {
      FuzzCheck(std::string_view(e.what()).starts_with("The animation is too long for a text SEQ file"),
                std::string("a stretched save failed: ") + e.what());
    }
  }
  return 0;
}

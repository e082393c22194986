/*
 * Implements the small rules that records share: a sign that is never zero, single-precision
 * rounding that overflows to infinity, 360-degree wrapping, name comparison with ASCII case
 * folding, and padded frame keys. It also supplies joint scale reads that stay away from zero, the
 * list of named joint definitions indexed by position, and the packing of a sample's six key flags
 * into one byte and back.
 */
#include <cfloat>
#include <cmath>
#include <limits>
#include <cstdio>

#include "geometry/NameFolding.h"
#include "model/SeqAnimation.h"

namespace kalivor {

namespace {

// A magnitude below 1e-6 becomes 1e-6 with the sign SignOf gives: 0.0 and -0.0 both read as 1e-6,
// and -5e-7 reads as -1e-6. NaN fails the test and passes through unchanged.
double ScaleFloor(double v) {
  if (std::fabs(v) < 1e-6) return SignOf(v) * 1e-6;
  return v;
}

const std::string kEmptyName;

}  // namespace

int32_t SignOf(double x) { return x >= 0 ? 1 : -1; }

float ToSingle(double v) {
  // Floats near FLT_MAX are 2^104 apart, so 2^103 is the halfway point. A tie rounds to even, and
  // FLT_MAX's last bit is odd, so the exact midpoint also goes to infinity, hence >=.
  constexpr double kOverflow = static_cast<double>(FLT_MAX) + 0x1p103;  // half a unit above FLT_MAX
  if (v >= kOverflow) return std::numeric_limits<float>::infinity();
  if (v <= -kOverflow) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(v);
}

double WrapDegrees(double value) { return WrapAngle(value, 360.0); }

bool SameJointName(std::string_view A, std::string_view B) { return SameAsciiFolded(A, B); }

std::string FrameKey(int32_t n) {
  // Widened first: the magnitude of the most negative number does not fit 32 bits.
  const long long v = n;
  // The buffer needs at most a sign, 12 digits and the terminator: -5 gives "-000000000005" and
  // INT32_MAX gives "002147483647".
  char buf[32];
  if (v < 0)
    std::snprintf(buf, sizeof buf, "-%012lld", -v);
  else
    std::snprintf(buf, sizeof buf, "%012lld", v);
  return buf;
}

double TSeqJoint::RotationModulus() const { return QuatModulus(Rotation); }
double TSeqJoint::GetScaleX() const { return ScaleFloor(Scale.x); }
double TSeqJoint::GetScaleY() const { return ScaleFloor(Scale.y); }
double TSeqJoint::GetScaleZ() const { return ScaleFloor(Scale.z); }

const std::string& TJointList::Name(int i) const {
  if (i < 0 || i >= Count()) return kEmptyName;
  return Items[static_cast<size_t>(i)].Name;
}

int TJointList::IndexOf(std::string_view Name, int Hint) const {
  // Checking the hint costs one comparison, so a caller that looks names up in list order finds
  // each one at once. Otherwise the first case-folded match from the start wins.
  if (Hint >= 0 && Hint < Count() && SameJointName(Items[static_cast<size_t>(Hint)].Name, Name)) return Hint;
  for (size_t i = 0; i < Items.size(); ++i)
    if (SameJointName(Items[i].Name, Name)) return static_cast<int>(i);
  return -1;
}

const TSeqJoint* TJointList::Find(std::string_view Name, int Hint) const {
  const int i = IndexOf(Name, Hint);
  return i < 0 ? nullptr : &Items[static_cast<size_t>(i)].Joint;
}

TSeqJoint& TJointList::Append(std::string_view Name, const TSeqJoint& Joint) {
  Items.push_back(TNamedJoint{std::string(Name), Joint});
  return Items.back().Joint;
}

void TJointList::Insert(int i, std::string_view Name, const TSeqJoint& Joint) {
  Items.insert(Items.begin() + i, TNamedJoint{std::string(Name), Joint});
}

void TJointList::RemoveAt(int i) { Items.erase(Items.begin() + i); }

void TJointList::RenameAt(int i, std::string_view NewName) { Items[static_cast<size_t>(i)].Name = NewName; }

// ApplySampleFlags reverses this exactly and ignores any bit above 32 in its input.
uint8_t SampleFlags(const TSeqJoint& s) {
  return static_cast<uint8_t>((s.HasRotation ? kSampleHasRotation : 0) | (s.HasLocation ? kSampleHasLocation : 0) |
                              (s.HasLocationX ? kSampleHasLocationX : 0) | (s.HasLocationY ? kSampleHasLocationY : 0) |
                              (s.HasLocationZ ? kSampleHasLocationZ : 0) | (s.HasScale ? kSampleHasScale : 0));
}

void ApplySampleFlags(uint8_t Flags, TSeqJoint& s) {
  s.HasRotation = (Flags & kSampleHasRotation) != 0;
  s.HasLocation = (Flags & kSampleHasLocation) != 0;
  s.HasLocationX = (Flags & kSampleHasLocationX) != 0;
  s.HasLocationY = (Flags & kSampleHasLocationY) != 0;
  s.HasLocationZ = (Flags & kSampleHasLocationZ) != 0;
  s.HasScale = (Flags & kSampleHasScale) != 0;
}

}  // namespace kalivor

/*
 * Small value helpers and the name-keyed joint lists of the animation records. Scales read through
 * the getters are pushed away from zero, doubles are narrowed to float with overflow going to
 * infinity, and frame numbers become fixed-width text keys. A TqzJointList matches names without
 * regard to ASCII letter case and tries a hinted position before scanning from the start; frames
 * delete or rename their samples through it.
 */
#include <cfloat>
#include <cmath>
#include <limits>
#include <cstdio>

#include "geometry/qzAWRWXConstants.h"
#include "model/qzSeq.h"

namespace kalivor {

namespace {

double ScaleFloor(double v) {
  // Values within 1e-6 of zero become 1e-6 with their sign kept: 0, which SignOf counts as
  // positive, gives +1e-6, and -3e-7 gives -1e-6.
  if (std::fabs(v) < 1e-6) return SignOf(v) * 1e-6;
  return v;
}

const std::string kEmptyName;

}  // namespace

int32_t SignOf(double x) { return x >= 0 ? 1 : -1; }

float ToSingle(double v) {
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
  char buf[32];
  // Twelve digits with leading zeros, and a minus sign before them for negatives: 42 gives
  // "000000000042" and -5 gives "-000000000005".
  if (v < 0)
    std::snprintf(buf, sizeof buf, "-%012lld", -v);
  else
    std::snprintf(buf, sizeof buf, "%012lld", v);
  return buf;
}

double TqzSeqJoint::RotationModulus() const { return QuatModulus(Rotation); }
double TqzSeqJoint::GetScaleX() const { return ScaleFloor(Scale.x); }
double TqzSeqJoint::GetScaleY() const { return ScaleFloor(Scale.y); }
double TqzSeqJoint::GetScaleZ() const { return ScaleFloor(Scale.z); }

const std::string& TqzJointList::Name(int i) const {
  // A position outside the list gives a reference to one shared empty string instead of failing.
  if (i < 0 || i >= Count()) return kEmptyName;
  return Items[static_cast<size_t>(i)].Name;
}

int TqzJointList::IndexOf(std::string_view Name, int Hint) const {
  // A matching hint is returned even when an earlier item has the same name; without one, the
  // first match from the start counts.
  if (Hint >= 0 && Hint < Count() && SameJointName(Items[static_cast<size_t>(Hint)].Name, Name)) return Hint;
  for (size_t i = 0; i < Items.size(); ++i)
    if (SameJointName(Items[i].Name, Name)) return static_cast<int>(i);
  return -1;
}

TqzSeqJoint* TqzJointList::Find(std::string_view Name, int Hint) {
  const int i = IndexOf(Name, Hint);
  return i < 0 ? nullptr : &Items[static_cast<size_t>(i)].Joint;
}

const TqzSeqJoint* TqzJointList::Find(std::string_view Name, int Hint) const {
  const int i = IndexOf(Name, Hint);
  return i < 0 ? nullptr : &Items[static_cast<size_t>(i)].Joint;
}

TqzSeqJoint& TqzJointList::FindOrAdd(std::string_view Name, int* Position, int Hint) {
  int i = IndexOf(Name, Hint);
  // A missing name is appended with a default sample, so its position is the last one.
  if (i < 0) {
    Items.push_back(TqzNamedJoint{std::string(Name), TqzSeqJoint()});
    i = Count() - 1;
  }
  if (Position) *Position = i;
  return Items[static_cast<size_t>(i)].Joint;
}

TqzSeqJoint& TqzJointList::Append(std::string_view Name, const TqzSeqJoint& Joint) {
  Items.push_back(TqzNamedJoint{std::string(Name), Joint});
  return Items.back().Joint;
}

// There is no range check here, so i must be a valid position; DeleteJoint gets it from IndexOf.
void TqzJointList::RemoveAt(int i) { Items.erase(Items.begin() + i); }

void TqzJointList::RenameAt(int i, std::string_view NewName) { Items[static_cast<size_t>(i)].Name = NewName; }

bool TqzSeqFrame::DeleteJoint(std::string_view Name) {
  // Only the first sample with this name is removed, so a duplicate stays in the frame.
  const int i = Joints.IndexOf(Name);
  if (i < 0) return false;
  Joints.RemoveAt(i);
  return true;
}

bool TqzSeqFrame::RenameJoint(std::string_view Old, std::string_view New) {
  bool renamed = false;
  // New may itself match Old (a change of case only), so compare before renaming each one.
  const std::string oldName(Old), newName(New);
  for (int i = 0; i < Joints.Count(); ++i) {
    if (SameJointName(Joints.Name(i), oldName)) {
      Joints.RenameAt(i, newName);
      renamed = true;
    }
  }
  return renamed;
}

}  // namespace kalivor

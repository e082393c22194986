/*
 * Writes an animation as text: one line of header fields, one line per joint, then for each frame
 * a line of its own fields followed by one joint line for each of its samples. Numbers go out as
 * hexadecimal floats, which keep every bit, so two dumps are equal only when the values are
 * identical. Flags go out as runs of 0 and 1 characters.
 */
#include "support/AnimDump.h"

#include <charconv>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace kalivor::test {

namespace {

void Number(std::string& Out, double v) {
  char digits[64];
  // The hexadecimal form is exact and short, well within the 64 characters of the buffer even for
  // the largest exponent.
  const auto r = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::hex);
  Out.append(digits, static_cast<size_t>(r.ptr - digits));
  Out.push_back(' ');
}

// Flags are written in list order with no separator between them: {true, false, true} gives "101
// ".
void Flags(std::string& Out, std::initializer_list<bool> Values) {
  for (bool v : Values) Out.push_back(v ? '1' : '0');
  Out.push_back(' ');
}

void Joint(std::string& Out, std::string_view Name, const TSeqJoint& j) {
  Out += "  ";
  Out += Name;
  Out += ": ";
  // The order is location, rotation x, y, z, w, then scale, followed by the six flags.
  for (double v : {j.Location.x, j.Location.y, j.Location.z, j.Rotation.x, j.Rotation.y, j.Rotation.z,
                   j.Rotation.w, j.Scale.x, j.Scale.y, j.Scale.z})
    Number(Out, v);
  Flags(Out, {j.HasRotation, j.HasLocation, j.HasLocationX, j.HasLocationY, j.HasLocationZ, j.HasScale});
  Out += "\n";
}

}  // namespace

std::string DumpAnimation(const TSeqAnimation& Anim) {
  std::string out = "header " + Anim.Header + " model " + Anim.ModelName + " root " + Anim.RootName + " fps ";
  Number(out, Anim.FramesPerSecond);
  out += "groups " + std::to_string(Anim.EndGroupCount) + " kind " + std::to_string(Anim.FileKind) + "\n";
  for (const auto& [name, joint] : Anim.Joints()) Joint(out, name, joint);
  // One vector serves every frame, since FrameSamples fills it by reference for each index.
  std::vector<TFrameSample> samples;
  for (int i = 0; i < Anim.FrameCount(); ++i) {
    const TSeqFrame& f = *Anim.FrameAt(i);
    out += "frame " + std::to_string(f.FrameNumber) + ": ";
    // Each float is widened to double for Number, which is exact, so the dump shows the stored
    // float value itself.
    for (float v : {f.LocationX, f.LocationY, f.LocationZ, f.RotationW, f.RotationX, f.RotationY, f.RotationZ,
                    f.Group5, f.Group6, f.Group7, f.Group8, f.Group9W, f.Group9X, f.Group9Y, f.Group9Z})
      Number(out, v);
    Flags(out, {f.HasLocationX, f.HasLocationY, f.HasLocationZ, f.HasRotation, f.HasGroup5, f.HasGroup6,
                f.HasGroup7, f.HasGroup8, f.HasGroup9});
    out += "\n";
    Anim.FrameSamples(i, samples);
    for (const TFrameSample& s : samples) Joint(out, s.Name, s.Sample);
  }
  return out;
}

}  // namespace kalivor::test

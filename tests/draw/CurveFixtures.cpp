/*
 * Builds the animations that the curve tests use and reads rotation keys back from the command
 * line's dump text. BuildKeyedEveryFrame keys one elbow rotation and the figure's x location on
 * every frame, with values from the caller's functions. BuildFlippingElbow keys the elbow on seven
 * fixed frames, optionally negating individual quaternions, and adds a few pelvis and location
 * keys. DumpedRotationKeys runs the dump on a file and scans its output line by line for one
 * joint's rotation samples, using ReadNumber to pull the numbers out.
 */
#include "CurveFixtures.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "cli/CliDump.h"
#include "support/SampleEdit.h"

namespace kalivor::test {

namespace {

// Skips spaces, '[' and ',' so that repeated calls walk along a "[x, y, z, w]" array. It advances
// At past each number and throws when no number follows.
double ReadNumber(std::string_view Text, size_t& At) {
  while (At < Text.size() && (Text[At] == ' ' || Text[At] == '[' || Text[At] == ',')) ++At;
  double value = 0;
  const auto result = std::from_chars(Text.data() + At, Text.data() + Text.size(), value);
  if (result.ec != std::errc()) throw std::runtime_error("no number in: " + std::string(Text));
  At = static_cast<size_t>(result.ptr - Text.data());
  return value;
}

}  // namespace

TQuaternion AboutX(double Degrees) { return QuatFromAxisAngleDeg({1, 0, 0}, Degrees); }

void BuildKeyedEveryFrame(TSeqAnimation& Anim, int Frames, const std::function<TQuaternion(int)>& Rotation,
                          const std::function<double(int)>& Location) {
  Anim.Clear();
  Anim.FileKind = 1;
  Anim.EndGroupCount = 4;
  Anim.FindOrAddJoint("rtelbow").HasRotation = true;
  for (int n = 1; n <= Frames; ++n) {
    TSeqFrame& frame = Anim.FindOrAddFrame(n);
    frame.LocationX = static_cast<float>(Location(n));
    frame.HasLocationX = true;
    ChangeSample(Anim, n, "rtelbow", [&](TSeqJoint& Elbow) {
      Elbow.SetRotation(Rotation(n));
      Elbow.HasRotation = true;
    });
  }
}

// Signs[i] multiplies every component of key i, and keys beyond the vector's end count as +1, so
// an empty vector keeps all keys positive. Negating a quaternion leaves its rotation the same and
// changes only the sign.
void BuildFlippingElbow(TSeqAnimation& Anim, const std::vector<int>& Signs) {
  Anim.Clear();
  Anim.FileKind = 1;
  Anim.ModelName = "flips";
  Anim.RootName = "pelvis";
  Anim.EndGroupCount = 4;
  Anim.FindOrAddJoint("pelvis").HasRotation = true;
  Anim.FindOrAddJoint("rtelbow").HasRotation = true;
  const int32_t frames[] = {1, 4, 10, 11, 20, 35, 36};
  const double angles[] = {0, 40, 100, 110, 170, 250, 300};
  for (size_t i = 0; i < std::size(frames); ++i) {
    const double sign = i < Signs.size() ? Signs[i] : 1;
    const TQuaternion q = AboutX(angles[i]);
    ChangeSample(Anim, frames[i], "rtelbow", [&](TSeqJoint& Elbow) {
      Elbow.SetRotation({sign * q.x, sign * q.y, sign * q.z, sign * q.w});
      Elbow.HasRotation = true;
    });
    ChangeSample(Anim, frames[i], "pelvis", [&](TSeqJoint& Pelvis) {
      // The pelvis gets a rotation only on frames 1 and 36. Since (2 sin t)² + (2 cos t)² = 4, its
      // quaternion has length 2.
      if (frames[i] == 1 || frames[i] == 36) {
        Pelvis.SetRotation({0, 2 * std::sin(0.1 * frames[i]), 0, 2 * std::cos(0.1 * frames[i])});
        Pelvis.HasRotation = true;
      }
    });
  }
  TSeqFrame& first = Anim.FindOrAddFrame(1);
  first.LocationX = 0.5f;
  first.HasLocationX = true;
  TSeqFrame& tenth = Anim.FindOrAddFrame(10);
  tenth.LocationY = 0.25f;
  tenth.HasLocationY = true;
  TSeqFrame& twentieth = Anim.FindOrAddFrame(20);
  twentieth.LocationX = -1.5f;
  twentieth.HasLocationX = true;
}

std::vector<TDumpedKey> DumpedRotationKeys(const std::string& Path, const std::string& Joint) {
  std::ostringstream out, err;
  if (cli::RunDump(Path, true, out, err) != 0) throw std::runtime_error("dump failed: " + err.str());
  std::vector<TDumpedKey> keys;
  std::istringstream lines(out.str());
  const std::string sample = "{\"joint\": \"" + Joint + "\", \"rotation_xyzw\": ";
  std::string line;
  int32_t frame = 0;
  // Frame holds the last "frame" value seen, so each sample is tagged with the frame block above
  // it. A sample before any frame line gets 0.
  while (std::getline(lines, line)) {
    const size_t frameAt = line.find("\"frame\": ");
    if (frameAt != std::string::npos) {
      // The offset 9 is the length of "\"frame\": ", which puts At on the number.
      size_t at = frameAt + 9;
      frame = static_cast<int32_t>(ReadNumber(line, at));
      continue;
    }
    const size_t sampleAt = line.find(sample);
    // Lines for the joint must also show has_rotation true; samples of the joint without a
    // rotation key are skipped.
    if (sampleAt == std::string::npos || line.find("\"has_rotation\": true") == std::string::npos) continue;
    size_t at = sampleAt + sample.size();
    TDumpedKey key{frame, {}};
    key.Rotation.x = ReadNumber(line, at);
    key.Rotation.y = ReadNumber(line, at);
    key.Rotation.z = ReadNumber(line, at);
    key.Rotation.w = ReadNumber(line, at);
    keys.push_back(key);
  }
  return keys;
}

}  // namespace kalivor::test

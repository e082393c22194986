#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/qzAWRWXConstants.h"
#include "model/qzSeq.h"
#include "model/qzSeqAtomicFile.h"
#include "model/qzSeqSampleSlots.h"

namespace kalivor {

namespace {

// Fixed notation with the given number of decimals. A value that rounds to zero is written
// without its minus sign: "0.0000", never "-0.0000".
struct TFixedText {
  // Room for the 309 integer digits of the largest double, a sign, the point and the decimals.
  char Digits[352];
  size_t Begin = 0, Length = 0;
  std::string_view View() const { return {Digits + Begin, Length}; }
};

TFixedText FixedText(double v, int Decimals) {
  TFixedText t;
  const auto r = std::to_chars(t.Digits, t.Digits + sizeof t.Digits, v, std::chars_format::fixed, Decimals);
  t.Length = static_cast<size_t>(r.ptr - t.Digits);
  if (t.Digits[0] == '-' && std::all_of(t.Digits + 1, r.ptr, [](char c) { return c == '0' || c == '.'; })) {
    t.Begin = 1;
    --t.Length;
  }
  return t;
}

// The whole file is assembled in one buffer; numbers are formatted without the C locale, so the
// decimal point is "." whatever the process has set.
class TTextOut {
 public:
  void Reserve(size_t Bytes) { Buffer.reserve(Bytes); }
  void Text(std::string_view s) { Buffer.append(s); }
  void Char(char c) { Buffer.push_back(c); }
  void LineEnd() { Buffer.append("\r\n"); }

  void Integer(int64_t v) {
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, v);
    Buffer.append(digits, static_cast<size_t>(r.ptr - digits));
  }

  void Fixed(double v, int Decimals) { Buffer.append(FixedText(v, Decimals).View()); }

  std::string Take() { return std::move(Buffer); }

 private:
  std::string Buffer;
};

// Half-way values go to the even neighbour, independently of the floating-point environment.
long double RoundHalfEven(long double v) {
  const long double down = std::floor(v);
  const long double fraction = v - down;
  if (fraction > 0.5L) return down + 1;
  if (fraction < 0.5L) return down;
  return std::fmod(down, 2.0L) == 0 ? down : down + 1;
}

// Milliseconds since the first frame, stretched. Times outside the 64-bit range (a frame rate of
// 0, an infinite stretch) cannot be written: the save fails rather than writing nonsense. Times
// are then checked against the 32 bits that a reader takes (CheckTimeFits).
int64_t TimeOfFrame(int32_t Number, int32_t First, double FramesPerSecond, double Stretch) {
  const long double exact = static_cast<long double>(int64_t{Number} - First) / FramesPerSecond * 1000.0L * Stretch;
  const long double rounded = RoundHalfEven(exact);
  constexpr long double kLimit = 9223372036854775808.0L;  // 2^63
  if (!(rounded >= -kLimit && rounded < kLimit))
    throw ESeqError("Cannot convert the frame times with this frame rate and stretch factor");
  return static_cast<int64_t>(rounded);
}

// A file's times and its Duration are 32-bit numbers: a longer animation would be read back with
// frames lost, so it is refused.
void CheckTimeFits(int64_t Time) {
  if (Time > INT32_MAX || Time < INT32_MIN)
    throw ESeqError("The animation is too long for a text SEQ file: a frame time of " + std::to_string(Time) +
                    " ms exceeds 2147483647");
}

}  // namespace

std::string TqzSeqAnim::SaveTextToString(bool Walking, int32_t TagLimit, double Stretch) const {
  TqzSeqAnim copy;
  copy.Assign(*this);
  if (!copy.Normalise()) throw ESeqError("Could not normalise SEQ");

  const int tagCount = std::clamp(TagLimit, TraditionalTagCount, JointTagCount);
  const TqzJointList& definitions = copy.Joints();
  std::vector<int> written;
  for (int d = 0; d < definitions.Count(); ++d) {
    const TqzSeqJoint& definition = definitions.At(d);
    const bool passes = TagLimit < 0 || IsJointTagMember(definitions.Name(d), tagCount);
    if (passes && (definition.HasLocation || definition.HasRotation)) written.push_back(d);
  }

  const size_t frameCount = static_cast<size_t>(copy.FrameCount());
  const size_t columnCount = written.size();
  const int32_t firstNumber = copy.FirstFrameNumber();
  std::vector<int32_t> numbers(frameCount);
  std::vector<int64_t> times(frameCount);
  // The samples of the written joints, frame by frame, found in one pass per frame.
  std::vector<const TqzSeqJoint*> samples(frameCount * columnCount, nullptr);
  std::vector<int> slots;
  for (size_t f = 0; f < frameCount; ++f) {
    const TqzSeqFrame& frame = *copy.FrameAt(static_cast<int>(f));
    numbers[f] = frame.FrameNumber;
    times[f] = TimeOfFrame(frame.FrameNumber, firstNumber, copy.FramesPerSecond, Stretch);
    CheckTimeFits(times[f]);
    MapFrameSamples(copy, frame, slots);
    for (size_t c = 0; c < columnCount; ++c) {
      const int slot = slots[static_cast<size_t>(written[c])];
      if (slot >= 0) samples[f * columnCount + c] = &frame.Joints.At(slot);
    }
  }
  auto sampleAt = [&](size_t f, size_t c) { return samples[f * columnCount + c]; };
  auto hasRow = [&](size_t f, size_t c) { return sampleAt(f, c) && sampleAt(f, c)->HasRotation; };

  std::vector<int> rowCounts(columnCount, 0);
  size_t estimate = 64;
  for (size_t c = 0; c < columnCount; ++c) {
    for (size_t f = 0; f < frameCount; ++f) rowCounts[c] += hasRow(f, c) ? 1 : 0;
    const bool scaled = definitions.At(written[c]).HasScale;
    estimate += 32 + definitions.Name(written[c]).size() + static_cast<size_t>(rowCounts[c]) * (scaled ? 104 : 72);
  }

  TTextOut out;
  out.Reserve(estimate);
  out.Text("AWSQ Version=1 Limbs=");
  out.Integer(static_cast<int64_t>(columnCount));
  out.Text(" Duration=");
  out.Integer(times[frameCount - 1]);
  out.LineEnd();

  for (size_t c = 0; c < columnCount; ++c) {
    const int d = written[c];
    const TqzSeqJoint& definition = definitions.At(d);
    const bool isPelvis = SameJointName(definitions.Name(d), "pelvis");
    const bool removeDrift = isPelvis && Walking;
    const int32_t firstFrame = numbers[0];
    const double firstZ = sampleAt(0, c) ? sampleAt(0, c)->Location.z : 0.0;
    double slope = 0.0;
    // With a single frame there is no drift to measure; the slope stays 0.
    if (removeDrift && frameCount > 1 && sampleAt(frameCount - 1, c)) {
      const double lastZ = sampleAt(frameCount - 1, c)->Location.z;
      slope = (lastZ - firstZ) / static_cast<double>(int64_t{numbers[frameCount - 1]} - firstFrame);
    }

    out.Text(definitions.Name(d));
    out.Text(" frames=");
    out.Integer(rowCounts[c]);
    out.LineEnd();

    for (size_t f = 0; f < frameCount; ++f) {
      if (!hasRow(f, c)) continue;
      const TqzSeqJoint& s = *sampleAt(f, c);
      // The file's rotation is the model's about the axis mirrored in z, by the opposite angle.
      const TQuaternion q{s.Rotation.x, s.Rotation.y, -s.Rotation.z, -s.Rotation.w};
      double ax = 0, ay = 0, az = 0, angle = 0;
      QuatToAxisAngleDegXYZ(q, ax, ay, az, angle);
      angle = WrapDegrees(angle);
      // An angle that prints as 0 or 360 is no turn at all as far as the file can tell; its axis
      // is then noise. Written as the identity, a file read back and saved again stays the same.
      const TFixedText angleText = FixedText(angle, 4);
      if (angleText.View() == "0.0000" || angleText.View() == "360.0000") {
        ax = 0;
        ay = 0;
        az = 1;
        angle = 0;
      }
      const double lz = removeDrift
                            ? -((s.Location.z - firstZ) - static_cast<double>(int64_t{numbers[f]} - firstFrame) * slope) / 10
                            : -s.Location.z / 10;

      out.Integer(times[f]);
      for (double v : {ax, ay, az}) {
        out.Char(' ');
        out.Fixed(v, 6);
      }
      for (double v : {angle, s.Location.x / 10, s.Location.y / 10, lz}) {
        out.Char(' ');
        out.Fixed(v, 4);
      }
      if (definition.HasScale) {
        for (double v : {s.GetScaleX(), s.GetScaleY(), s.GetScaleZ()}) {
          out.Char(' ');
          out.Fixed(v, 6);
        }
      }
      out.LineEnd();
    }
  }
  return out.Take();
}

void TqzSeqAnim::SaveText(bool Walking, int32_t TagLimit, double Stretch, const std::string& FileName) {
  const std::string text = SaveTextToString(Walking, TagLimit, Stretch);
  // Nothing touches the disk before the text is complete: a failed conversion leaves no trace.
  TAtomicFile file(FileName);
  file.Write(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  file.Commit();
}

}  // namespace kalivor

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/JointTags.h"
#include "model/AtomicFile.h"
#include "model/Resample.h"
#include "model/SeqAnimation.h"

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

// The file is assembled in a buffer: the whole of it, or, with a sink, a part of about kPartBytes
// at a time, so that saving millions of rows holds no more than a part. Numbers are formatted
// without the C locale, so the decimal point is "." whatever the process has set.
class TTextOut {
 public:
  static constexpr size_t kPartBytes = size_t{1} << 20;

  TTextOut() = default;
  explicit TTextOut(TByteSink& Sink) : Sink(&Sink) { Buffer.reserve(kPartBytes + 4096); }

  void Reserve(size_t Bytes) {
    if (!Sink) Buffer.reserve(Bytes);
  }
  void Text(std::string_view s) { Buffer.append(s); }
  void Char(char c) { Buffer.push_back(c); }
  // Lines end here: a part goes to the sink once it is full.
  void LineEnd() {
    Buffer.append("\r\n");
    if (Sink && Buffer.size() >= kPartBytes) Flush();
  }
  void Flush() {
    if (!Sink || Buffer.empty()) return;
    Sink->Write(reinterpret_cast<const uint8_t*>(Buffer.data()), Buffer.size());
    Buffer.clear();
  }

  void Integer(int64_t v) {
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, v);
    Buffer.append(digits, static_cast<size_t>(r.ptr - digits));
  }

  void Fixed(double v, int Decimals) { Buffer.append(FixedText(v, Decimals).View()); }

  std::string Take() { return std::move(Buffer); }

 private:
  TByteSink* Sink = nullptr;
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

// One row: time, axis, angle, location and, for joints with a scale track, the scale.
void WriteRow(TTextOut& Out, int64_t Time, const TSeqJoint& s, double LocationZ, bool Scaled) {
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
  Out.Integer(Time);
  for (double v : {ax, ay, az}) {
    Out.Char(' ');
    Out.Fixed(v, 6);
  }
  for (double v : {angle, s.Location.x / 10, s.Location.y / 10, LocationZ}) {
    Out.Char(' ');
    Out.Fixed(v, 4);
  }
  if (Scaled) {
    for (double v : {s.GetScaleX(), s.GetScaleY(), s.GetScaleZ()}) {
      Out.Char(' ');
      Out.Fixed(v, 6);
    }
  }
  Out.LineEnd();
}

// The joints a text save writes: those that pass the tag filter and have a location or rotation
// track.
std::vector<int> WrittenJoints(const TSeqAnimation& Anim, int32_t TagLimit) {
  const int tagCount = std::clamp(TagLimit, TraditionalTagCount, JointTagCount);
  const TJointList& definitions = Anim.Joints();
  std::vector<int> written;
  for (int d = 0; d < definitions.Count(); ++d) {
    const TSeqJoint& definition = definitions.At(d);
    const bool passes = TagLimit < 0 || IsJointTagMember(definitions.Name(d), tagCount);
    if (passes && (definition.HasLocation || definition.HasRotation)) written.push_back(d);
  }
  return written;
}

// What Normalise would give, read joint by joint from the animation: nothing is copied, and of the
// joints only those written are resampled.
// What refuses a text save, in this order: nothing to save, too many samples, a name the format
// cannot hold, a time beyond its range. Gives the times of the frames.
std::vector<int64_t> CheckTextSave(const TSeqAnimation& Anim, int32_t TagLimit, double Stretch) {
  if (Anim.FrameCount() == 0 || Anim.JointCount() == 0) throw ESeqError("Could not normalise SEQ");
  CheckResamplingLimit(Anim);
  // A name the reader would split, drop or change is refused: the file would not hold the joint.
  for (const int d : WrittenJoints(Anim, TagLimit)) {
    const std::string problem = TextNameProblem(Anim.JointName(d));
    if (!problem.empty())
      throw ESeqError("The joint name \"" + Anim.JointName(d) + "\" cannot be written in a text SEQ file: " + problem);
  }
  const int32_t firstNumber = Anim.FirstFrameNumber();
  std::vector<int64_t> times(static_cast<size_t>(Anim.FrameCount()));
  for (int f = 0; f < Anim.FrameCount(); ++f) {
    times[static_cast<size_t>(f)] = TimeOfFrame(Anim.FrameNumber(f), firstNumber, Anim.FramesPerSecond, Stretch);
    CheckTimeFits(times[static_cast<size_t>(f)]);
  }
  return times;
}

void WriteText(const TSeqAnimation& Anim, bool Walking, int32_t TagLimit, double Stretch, TTextOut& out) {
  const std::vector<int64_t> times = CheckTextSave(Anim, TagLimit, Stretch);
  const TJointList& definitions = Anim.Joints();
  const std::vector<int> written = WrittenJoints(Anim, TagLimit);
  const int frameCount = Anim.FrameCount();
  const int last = frameCount - 1;

  const int pelvisIndex = Anim.JointIndex("pelvis");
  std::vector<TSeqJoint> pelvis;
  if (std::find(written.begin(), written.end(), pelvisIndex) != written.end())
    ResamplePelvis(Anim, pelvisIndex, pelvis);

  // Rows: the frames whose resampled sample holds a rotation key. Every joint has one in the
  // first frame; other than the pelvis, in the frames in between where it had one, and in the
  // last frame where it had one or got the first frame's pose.
  std::vector<int> rowCounts(written.size(), 0);
  size_t estimate = 64;
  for (size_t c = 0; c < written.size(); ++c) {
    const int d = written[c];
    if (d == pelvisIndex) {
      rowCounts[c] = static_cast<int>(std::count_if(pelvis.begin(), pelvis.end(), [](const TSeqJoint& s) { return s.HasRotation; }));
    } else {
      const TJointTimeline& column = Anim.Timeline(d);
      int rows = 1;
      for (int k = column.LowerBound(1); k < column.Count() && column.FramePosition(k) < last; ++k)
        rows += column.HasRotation(k) ? 1 : 0;
      if (last > 0 && TJointResampling(Anim, d).At(last).HasRotation) ++rows;
      rowCounts[c] = rows;
    }
    const bool scaled = definitions.At(d).HasScale;
    estimate += 32 + definitions.Name(d).size() + static_cast<size_t>(std::max(rowCounts[c], 2)) * (scaled ? 104 : 72);
  }

  out.Reserve(estimate);
  out.Text("AWSQ Version=1 Limbs=");
  out.Integer(static_cast<int64_t>(written.size()));
  out.Text(" Duration=");
  out.Integer(times.back());
  out.LineEnd();

  for (size_t c = 0; c < written.size(); ++c) {
    const int d = written[c];
    const bool scaled = definitions.At(d).HasScale;
    // The reader skips a joint line that declares fewer than two rows, and the rows after it: a
    // lone row (an animation of one frame, a joint keyed once) is written twice. Rows of one time
    // make one sample, so the file reads back as the one key it holds.
    const bool lone = rowCounts[c] == 1;
    out.Text(definitions.Name(d));
    out.Text(" frames=");
    out.Integer(lone ? 2 : rowCounts[c]);
    out.LineEnd();

    if (d == pelvisIndex) {
      const int32_t firstFrame = Anim.FrameNumber(0);
      const double firstZ = pelvis.front().Location.z;
      double slope = 0.0;
      // With a single frame there is no drift to measure; the slope stays 0.
      if (Walking && frameCount > 1)
        slope = (pelvis.back().Location.z - firstZ) / static_cast<double>(int64_t{Anim.FrameNumber(last)} - firstFrame);
      for (int f = 0; f < frameCount; ++f) {
        const TSeqJoint& s = pelvis[static_cast<size_t>(f)];
        if (!s.HasRotation) continue;
        const double lz =
            Walking ? -((s.Location.z - firstZ) - static_cast<double>(int64_t{Anim.FrameNumber(f)} - firstFrame) * slope) / 10
                    : -s.Location.z / 10;
        WriteRow(out, times[static_cast<size_t>(f)], s, lz, scaled);
        if (lone) WriteRow(out, times[static_cast<size_t>(f)], s, lz, scaled);
      }
      continue;
    }

    const TJointResampling resampling(Anim, d);
    const TSeqJoint first = resampling.At(0);
    WriteRow(out, times[0], first, -first.Location.z / 10, scaled);
    if (lone) WriteRow(out, times[0], first, -first.Location.z / 10, scaled);
    const TJointTimeline& column = Anim.Timeline(d);
    for (int k = column.LowerBound(1); k < column.Count() && column.FramePosition(k) < last; ++k) {
      if (!column.HasRotation(k)) continue;
      const TSeqJoint s = column.Sample(k);
      WriteRow(out, times[static_cast<size_t>(column.FramePosition(k))], s, -s.Location.z / 10, scaled);
    }
    if (last > 0) {
      const TSeqJoint s = resampling.At(last);
      if (s.HasRotation) WriteRow(out, times[static_cast<size_t>(last)], s, -s.Location.z / 10, scaled);
    }
  }
  out.Flush();
}

}  // namespace

std::string TextNameProblem(std::string_view Name) {
  if (Name.empty()) return "it is empty";
  if (std::string_view("\\/#!$;'\"").find(Name.front()) != std::string_view::npos)
    return "it begins with \"" + std::string(1, Name.front()) + "\", which makes the line a comment";
  for (const char c : Name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == ' ') return "it holds a blank";
    if (byte < 32) return "it holds a control character";
    if (c == ',' || c == ';') return "it holds \"" + std::string(1, c) + "\", which separates words";
    if (c == '=') return "it holds \"=\", which separates a key from its value";
  }
  return {};
}

int TSeqAnimation::FirstJointTextCannotCarry(int32_t TagLimit) const {
  for (const int d : WrittenJoints(*this, TagLimit))
    if (!TextNameProblem(JointDefs.Name(d)).empty()) return d;
  return -1;
}

std::string TSeqAnimation::SaveTextToString(bool Walking, int32_t TagLimit, double Stretch) const {
  TTextOut out;
  WriteText(*this, Walking, TagLimit, Stretch, out);
  return out.Take();
}

void TSeqAnimation::SaveText(bool Walking, int32_t TagLimit, double Stretch, const std::string& FileName) {
  // The text goes to the temporary file part by part: a failure at any point (a name the format
  // cannot hold, a time beyond its range, a full disk) removes it and leaves the target as it was.
  CheckTextSave(*this, TagLimit, Stretch);
  TAtomicFile file(FileName);
  TTextOut out(file);
  WriteText(*this, Walking, TagLimit, Stretch, out);
  file.Commit();
}

}  // namespace kalivor

#include "motion/BvhExport.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "geometry/Quaternion.h"
#include "model/AtomicFile.h"
#include "motion/BvhReader.h"
#include "motion/EulerAngles.h"

namespace kalivor {

namespace {

constexpr double kCentimetres = 100;

// Collects the text of one part and hands it to the sink in large pieces.
class TBvhOut {
 public:
  explicit TBvhOut(TByteSink& Sink) : Sink(Sink) {}
  ~TBvhOut() = default;

  TBvhOut& operator<<(std::string_view Text) {
    Buffer.append(Text);
    if (Buffer.size() >= kFlushBytes) Flush();
    return *this;
  }
  // Fixed with 6 decimals; a value that rounds to zero is written 0.000000, without a minus sign.
  // Value must be finite (the callers refuse the others with their joint's name); the largest
  // double takes 316 characters.
  TBvhOut& Number(double Value) {
    if (std::fabs(Value) < 5e-7) Value = 0;
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, Value, std::chars_format::fixed, 6);
    if (result.ec != std::errc()) throw ESeqError("a number could not be written in the BVH file");
    Buffer.append(text, result.ptr);
    return *this;
  }
  TBvhOut& Vector(const TVec3& v) {
    Number(v.x) << " ";
    Number(v.y) << " ";
    return Number(v.z);
  }
  void Flush() {
    if (Buffer.empty()) return;
    Sink.Write(reinterpret_cast<const uint8_t*>(Buffer.data()), Buffer.size());
    Buffer.clear();
  }

 private:
  static constexpr size_t kFlushBytes = 1 << 16;
  TByteSink& Sink;
  std::string Buffer;
};

class TStringSink : public TByteSink {
 public:
  void Write(const uint8_t* Data, size_t Size) override { Text.append(reinterpret_cast<const char*>(Data), Size); }
  std::string Text;
};

bool IsBlankByte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v' || c == '\n'; }

// The reader takes a joint's name from the rest of its line, without the blanks around it and
// without a "{" at its end: a name that would read back otherwise is refused.
void CheckName(const std::string& Name) {
  const bool bad = Name.empty() || IsBlankByte(Name.front()) || IsBlankByte(Name.back()) || Name.back() == '{' ||
                   Name.find_first_of("\r\n") != std::string::npos;
  if (bad) throw ESeqError("the joint name \"" + Name + "\" cannot be written in a BVH file");
}

TVec3 Scaled(const TVec3& v, double f) { return {v.x * f, v.y * f, v.z * f}; }

// Metres as the centimetres of the file. A length finite in metres may not be in centimetres
// (1e307 m): it is refused, as the reader refuses "inf", with What() saying which length it is.
template <typename TWhat>
TVec3 Centimetres(const TVec3& Metres, const TWhat& What) {
  const TVec3 centimetres = Scaled(Metres, kCentimetres);
  if (!std::isfinite(centimetres.x) || !std::isfinite(centimetres.y) || !std::isfinite(centimetres.z))
    throw ESeqError(What() + " is too large for a BVH file");
  return centimetres;
}

// The times of the frames: from the first frame, one step per BVH frame, until one reaches the last.
struct TFrameTimes {
  double Count = 0;  // a whole number, but possibly beyond every integer type
  double First = 0;
  double Step = 1;
  double At(int64_t k) const { return First + static_cast<double>(k) * Step; }
};

TFrameTimes FrameTimes(const TFigureMotion& Motion, double Rate) {
  TFrameTimes times;
  times.First = Motion.FirstFrame();
  times.Step = Motion.Keys().FramesPerSecond() / Rate;
  const double span = static_cast<double>(Motion.LastFrame()) - times.First;
  times.Count = std::ceil(span / times.Step - 1e-9) + 1;
  return times;
}

void WriteHierarchy(const TFigureMotion& Motion, const std::vector<int>& Order, TBvhOut& Out) {
  const TFigure& figure = Motion.Figure();
  std::vector<int> childCount(static_cast<size_t>(figure.Count()), 0);
  for (const TFigureJoint& joint : figure.Joints())
    if (joint.Parent >= 0) ++childCount[static_cast<size_t>(joint.Parent)];
  Out << "HIERARCHY\n";
  // Order is depth first: after a joint come its children, so the open braces close on the way
  // back up to the next joint's parent.
  std::vector<int> open;
  auto indent = [&](size_t Depth) {
    for (size_t i = 0; i < Depth; ++i) Out << "  ";
  };
  auto closeTo = [&](int Parent) {
    while (!open.empty() && open.back() != Parent) {
      open.pop_back();
      indent(open.size());
      Out << "}\n";
    }
  };
  for (const int i : Order) {
    const TFigureJoint& joint = figure.Joint(i);
    closeTo(joint.Parent);
    indent(open.size());
    Out << (joint.Parent < 0 ? "ROOT " : "JOINT ") << joint.Name << "\n";
    indent(open.size());
    Out << "{\n";
    open.push_back(i);
    indent(open.size());
    Out << "OFFSET ";
    Out.Vector(joint.Parent < 0 ? TVec3{0, 0, 0} : Centimetres(joint.Offset, [&] { return "the offset of \"" + joint.Name + "\""; })) << "\n";
    indent(open.size());
    Out << (joint.Parent < 0 ? "CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
                             : "CHANNELS 3 Zrotation Xrotation Yrotation\n");
    if (childCount[static_cast<size_t>(i)] == 0) {
      // The figure's end bone, so that the export ends each chain where the preview does; a joint
      // without one (an unplaced joint) ends where it stands.
      const TVec3 end = joint.HasEnd ? joint.EndOffset : TVec3{0, 0, 0};
      indent(open.size());
      Out << "End Site\n";
      indent(open.size());
      Out << "{\n";
      indent(open.size() + 1);
      Out << "OFFSET ";
      Out.Vector(Centimetres(end, [&] { return "the End Site of \"" + joint.Name + "\""; })) << "\n";
      indent(open.size());
      Out << "}\n";
    }
  }
  closeTo(-1);
}

// The figure's joints depth first, children in the figure's order.
std::vector<int> DepthFirst(const TFigure& Figure) {
  std::vector<std::vector<int>> children(static_cast<size_t>(Figure.Count()));
  for (int i = 0; i < Figure.Count(); ++i)
    if (Figure.Joint(i).Parent >= 0) children[static_cast<size_t>(Figure.Joint(i).Parent)].push_back(i);
  std::vector<int> order;
  std::vector<int> stack{0};
  while (!stack.empty()) {
    const int i = stack.back();
    stack.pop_back();
    order.push_back(i);
    const std::vector<int>& below = children[static_cast<size_t>(i)];
    for (auto c = below.rbegin(); c != below.rend(); ++c) stack.push_back(*c);
  }
  return order;
}

}  // namespace

void WriteBvh(const TFigureMotion& Motion, const TBvhExportOptions& Options, TByteSink& Sink) {
  const double rate = Options.FramesPerSecond;
  if (!(rate > 0 && rate <= kMaxBvhExportRate))
    throw ESeqError("the BVH rate must be a number of frames per second above 0 and at most 1000");
  if (Motion.Keys().FrameNumbers().empty()) throw ESeqError("the animation has no frames: nothing to write");
  const TFigure& figure = Motion.Figure();
  for (const TFigureJoint& joint : figure.Joints()) CheckName(joint.Name);
  const TFrameTimes times = FrameTimes(Motion, rate);
  const int64_t channels = 3 + 3 * int64_t{figure.Count()};
  if (!(times.Count * static_cast<double>(channels) <= static_cast<double>(kMaxBvhValues))) {
    char frames[64];
    std::snprintf(frames, sizeof frames, "%.15g", times.Count);
    throw ESeqError(std::string("the BVH would hold ") + frames + " frames of " + std::to_string(channels) +
                    " channels, more than the " + std::to_string(kMaxBvhValues) + " numbers a BVH file may hold");
  }
  const auto frameCount = static_cast<int64_t>(times.Count);

  const std::vector<int> order = DepthFirst(figure);
  TBvhOut out(Sink);
  WriteHierarchy(Motion, order, out);

  char frameTime[64];
  const auto written = std::to_chars(frameTime, frameTime + sizeof frameTime, 1 / rate);
  out << "MOTION\nFrames: " << std::to_string(frameCount) << "\nFrame Time: "
      << std::string_view(frameTime, static_cast<size_t>(written.ptr - frameTime)) << "\n";

  TPose pose;
  std::vector<TEulerZXY> previous(static_cast<size_t>(figure.Count()));
  for (int64_t k = 0; k < frameCount; ++k) {
    Motion.Evaluate(times.At(k), Options.Conventions, pose);
    bool first = true;
    auto put = [&](double Value) {
      if (!first) out << " ";
      first = false;
      out.Number(Value);
    };
    for (const int i : order) {
      const TJointPose& joint = pose.Joints[static_cast<size_t>(i)];
      const bool root = figure.Joint(i).Parent < 0;
      if (root) {
        const TVec3 position = Centimetres(joint.Position, [&] {
          return "frame " + std::to_string(k + 1) + ": the position of \"" + figure.Joint(i).Name + "\"";
        });
        put(position.x);
        put(position.y);
        put(position.z);
      }
      TEulerZXY& angles = previous[static_cast<size_t>(i)];
      angles = QuatToEulerZXY(root ? joint.Rotation : joint.Local, angles);
      put(angles.Z * kRadToDegFactor);
      put(angles.X * kRadToDegFactor);
      put(angles.Y * kRadToDegFactor);
    }
    out << "\n";
  }
  out.Flush();
}

std::string BvhText(const TFigureMotion& Motion, const TBvhExportOptions& Options) {
  TStringSink sink;
  WriteBvh(Motion, Options, sink);
  return std::move(sink.Text);
}

void SaveBvh(const TFigureMotion& Motion, const TBvhExportOptions& Options, const std::string& FileName) {
  TAtomicFile file(FileName);
  WriteBvh(Motion, Options, file);
  file.Commit();
}

}  // namespace kalivor

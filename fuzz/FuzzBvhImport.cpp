// Any bytes through the BVH reader and, when it reads them, through the import into a binary and
// a text animation. A read or an import either succeeds with a sound result or raises EBvhError (an
// import then leaves the animation empty). A small imported animation is exported again, and the
// export reads back and imports to the same pose at every frame.

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "motion/BvhExport.h"
#include "motion/BvhImport.h"
#include "motion/BvhReader.h"
#include "motion/FigureMotion.h"

using namespace kalivor;
using namespace kalivor::fuzz;

namespace {

// Far below the program's limits, so that no input costs more than the fuzzer's memory and time:
// a few bytes of BVH can ask for a million frames of one joint (resampled from a low rate), and
// what the sanitizers keep of the freed blocks of such inputs adds up over a run. Small limits
// reach every path all the same.
constexpr int64_t kFuzzMaxValues = 1'000'000;
constexpr int64_t kFuzzImportSamples = 200'000;
// Animations up to this many samples are exported and imported again.
constexpr int64_t kRoundTripSamples = 20'000;

void CheckFile(const TBvhFile& File) {
  FuzzCheck(!File.Joints.empty() && File.Joints[0].Parent == -1, "a file without its root first");
  int channels = 0;
  for (size_t b = 0; b < File.Joints.size(); ++b) {
    const TBvhJoint& joint = File.Joints[b];
    if (b > 0) FuzzCheck(joint.Parent >= 0 && joint.Parent < static_cast<int>(b), "a parent after its child");
    FuzzCheck(joint.FirstChannel == channels || joint.Channels.empty(), "channels out of place");
    channels += static_cast<int>(joint.Channels.size());
  }
  FuzzCheck(channels == File.ChannelCount && channels > 0, "a channel count that the joints do not give");
  FuzzCheck(File.Values.size() == static_cast<size_t>(File.FrameCount) * static_cast<size_t>(File.ChannelCount),
            "numbers that the frames do not give");
  FuzzCheck(IsSaneBvhFrameTime(File.FrameTime) && std::isfinite(File.FrameRate()), "a frame time whose rate is not sane");
}

bool Import(const TBvhFile& File, uint8_t Kind, const TBvhImportOptions& Given, TSeqAnimation& Anim) {
  TBvhImportOptions options = Given;
  options.Kind = Kind;
  Anim.SampleLimit = kFuzzImportSamples;
  try {
    ImportBvh(File, DefaultSkeleton(), options, Anim);
  } catch (const EBvhError&) {
    FuzzCheck(Anim.FileKind == 0 && Anim.FrameCount() == 0 && Anim.JointCount() == 0, "a failed import left an animation");
    return false;
  }
  FuzzCheck(Anim.FileKind == Kind && Anim.EndGroupCount == 4 && Anim.FrameCount() > 0, "an import without its kind or frames");
  FuzzCheck(Anim.FrameNumber(0) == (Kind == 1 ? 1 : 0), "an import that does not start at its first frame");
  for (int i = 0; i < Anim.FrameCount(); ++i) {
    if (i > 0) FuzzCheck(Anim.FrameNumber(i - 1) < Anim.FrameNumber(i), "frames out of order");
    const TSeqFrame& frame = *Anim.FrameAt(i);
    FuzzCheck(frame.HasLocationX && frame.HasLocationY && frame.HasLocationZ && frame.HasRotation, "a frame without its end groups");
    FuzzCheck(std::isfinite(frame.LocationX) && std::isfinite(frame.LocationY) && std::isfinite(frame.LocationZ),
              "a location that is not finite");
  }
  // Every joint has a rotation key of unit length in every frame: a walk along its timeline.
  for (int j = 0; j < Anim.JointCount(); ++j) {
    const TJointTimeline& samples = Anim.Timeline(j);
    FuzzCheck(samples.Count() == Anim.FrameCount(), "a joint without a sample in every frame");
    for (int k = 0; k < samples.Count(); ++k) {
      FuzzCheck(samples.HasRotation(k), "a sample without a rotation key");
      const TQuaternion q = samples.Rotation(k);
      FuzzCheck(std::fabs(std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w) - 1) < 1e-9,
                "a rotation that is not of unit length");
    }
  }
  return true;
}

double RotationDifference(const TQuaternion& a, const TQuaternion& b) {
  const double plus = std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) + std::fabs(a.w - b.w);
  const double minus = std::fabs(a.x + b.x) + std::fabs(a.y + b.y) + std::fabs(a.z + b.z) + std::fabs(a.w + b.w);
  return std::min(plus, minus);
}

// The animation exported and imported again poses every joint as before, at every frame.
void RoundTrip(const TSeqAnimation& Anim) {
  if (int64_t{Anim.FrameCount()} * Anim.JointCount() > kRoundTripSamples) return;
  TFigureMotion motion;
  motion.Rebuild(Anim);
  const std::string text = BvhText(motion, {});
  TBvhFile file;
  try {
    file = ReadBvh(text);
  } catch (const EBvhError& e) {
    FuzzFail(std::string("an export that does not read back: ") + e.what());
  }
  TBvhImportOptions options;
  options.Names = EBvhNames::Seq;
  options.Scale = 0.01;
  TSeqAnimation again;
  FuzzCheck(Import(file, 1, options, again), "an export that does not import");
  TFigureMotion back;
  back.Rebuild(again);
  FuzzCheck(back.Figure().Count() == motion.Figure().Count(), "a round trip that lost joints");
  TPose a, b;
  for (int k = 0; k < again.FrameCount(); ++k) {
    motion.Evaluate(motion.FirstFrame() + k, {}, a);
    back.Evaluate(again.FrameNumber(k), {}, b);
    for (int j = 0; j < motion.Figure().Count(); ++j)
      FuzzCheck(RotationDifference(a.Joints[static_cast<size_t>(j)].Rotation, b.Joints[static_cast<size_t>(j)].Rotation) < 1e-5,
                "a round trip that turned " + motion.Figure().Joint(j).Name + " at frame " + std::to_string(k));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TBvhFile file;
  try {
    file = ReadBvh(std::string_view(reinterpret_cast<const char*>(Data), Size), kFuzzMaxValues);
  } catch (const EBvhError&) {
    return 0;
  }
  CheckFile(file);
  TSeqAnimation binary, text;
  if (Import(file, 1, {}, binary)) RoundTrip(binary);
  Import(file, 2, {}, text);
  return 0;
}

// Any bytes through LoadFromFile: the binary reader, the fallback to the text reader and the
// clearing on failure. The same file is loaded into a fresh animation and into one that already
// holds an animation; both must end in the same state, which is a loaded animation or, after a
// failure, an empty one.

#include <cstdint>
#include <fstream>
#include <string>

#include "FuzzSupport.h"

using namespace kalivor;
using namespace kalivor::fuzz;

namespace {

// A small text animation with two joints, so that leftovers of it would show.
constexpr std::string_view kPreviousAnimation =
    "AWSQ Version=1 Limbs=2 Duration=40\r\n"
    "pelvis frames=2\r\n"
    "0 1 0 0 10 1 2 3\r\n"
    "40 1 0 0 20 1 2 3\r\n"
    "previous frames=2\r\n"
    "0 0 1 0 30 0 0 0 2 2 2\r\n"
    "40 0 1 0 40 0 0 0 2 2 2\r\n";

// True when loaded; false with an empty animation after an ESeqError. Other exceptions escape and
// count as crashes.
bool Load(TSeqAnimation& Anim, const std::string& FileName) {
  try {
    FuzzCheck(Anim.LoadFromFile(FileName), "LoadFromFile returned false instead of raising");
    return true;
  } catch (const ESeqError&) {
    FuzzCheck(Anim.FileKind == 0 && !Anim.IsLoaded(), "a failed load left FileKind set");
    FuzzCheck(Anim.FrameCount() == 0 && Anim.JointCount() == 0, "a failed load left frames or joints");
    return false;
  }
}

void CheckLoaded(const TSeqAnimation& Anim) {
  FuzzCheck(Anim.FileKind == 1 || Anim.FileKind == 2, "a successful load without FileKind 1 or 2");
  if (Anim.FileKind == 2) FuzzCheck(Anim.FrameCount() > 0, "a text animation without frames");
  for (int i = 1; i < Anim.FrameCount(); ++i)
    FuzzCheck(Anim.FrameNumber(i - 1) < Anim.FrameNumber(i), "frames out of order");
  if (Anim.FileKind == 1) {
    // The binary reader's fill gives every frame a sample of every joint.
    for (int i = 0; i < Anim.FrameCount(); ++i)
      for (int j = 0; j < Anim.JointCount(); ++j)
        FuzzCheck(Anim.FindFrameJoint(Anim.FrameNumber(i), Anim.JointName(j)).has_value(),
                  "binary frame " + std::to_string(Anim.FrameNumber(i)) + " lacks joint " + Anim.JointName(j));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string previousFile = FuzzTempDir() + "/previous.seq";
  const std::string inputFile = FuzzTempDir() + "/input.seq";
  {
    std::ofstream out(inputFile, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));
    FuzzCheck(static_cast<bool>(out), "cannot write " + inputFile);
  }

  TSeqAnimation fresh;
  fresh.SampleLimit = kFuzzSampleLimit;
  const bool loaded = Load(fresh, inputFile);
  if (loaded) CheckLoaded(fresh);

  static const bool previousWritten = [&] {
    std::ofstream out(previousFile, std::ios::binary | std::ios::trunc);
    out << kPreviousAnimation;
    return static_cast<bool>(out);
  }();
  FuzzCheck(previousWritten, "cannot write " + previousFile);
  TSeqAnimation reused;
  reused.SampleLimit = kFuzzSampleLimit;
  FuzzCheck(Load(reused, previousFile), "the previous animation does not load");
  FuzzCheck(Load(reused, inputFile) == loaded, "success depends on what was loaded before");
  // Clear keeps EndGroupCount by design: only a successful load sets it.
  if (!loaded) reused.EndGroupCount = fresh.EndGroupCount;
  const std::string a = DescribeAnim(fresh);
  const std::string b = DescribeAnim(reused);
  FuzzCheck(a == b, "loading over an animation differs from loading afresh:\n--- afresh\n" + a + "--- over\n" + b);
  return 0;
}

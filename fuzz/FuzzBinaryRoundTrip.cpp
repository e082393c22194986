// Any bytes that the binary reader accepts: written, read again and compared. The rotation keys of
// every joint and the keys of end groups 1 to 4 must come back as the same singles at the same
// frames (renumbered from 1), nothing else may appear, and a second save must give the same bytes.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "FuzzSupport.h"

using namespace kalivor;
using namespace kalivor::fuzz;

namespace {

constexpr int kWrittenGroups = 4;

bool GroupKey(const TSeqFrame& f, int g) {
  switch (g) {
    case 1: return f.HasLocationX;
    case 2: return f.HasLocationY;
    case 3: return f.HasLocationZ;
    default: return f.HasRotation;
  }
}

bool SameGroupValue(const TSeqFrame& a, const TSeqFrame& b, int g) {
  switch (g) {
    case 1: return SameSingle(a.LocationX, b.LocationX);
    case 2: return SameSingle(a.LocationY, b.LocationY);
    case 3: return SameSingle(a.LocationZ, b.LocationZ);
    default:
      return SameSingle(a.RotationW, b.RotationW) && SameSingle(a.RotationX, b.RotationX) &&
             SameSingle(a.RotationY, b.RotationY) && SameSingle(a.RotationZ, b.RotationZ);
  }
}

bool SameRotation(const TQuaternion& a, const TQuaternion& b) {
  return SameSingle(a.w, b.w) && SameSingle(a.x, b.x) && SameSingle(a.y, b.y) && SameSingle(a.z, b.z);
}

// Every key of Source is in Copy at its frame renumbered from 1, and Copy holds no other key.
void CheckSameKeys(const TSeqAnimation& Source, const TSeqAnimation& Copy, int Groups) {
  FuzzCheck(Copy.JointCount() == Source.JointCount(), "joint count changed");
  for (int j = 0; j < Source.JointCount(); ++j)
    FuzzCheck(Copy.JointName(j) == Source.JointName(j), "joint " + std::to_string(j) + " renamed");
  FuzzCheck(Copy.Header == Source.Header && Copy.ModelName == Source.ModelName && Copy.RootName == Source.RootName,
            "header or names changed");
  FuzzCheck(Copy.EndGroupCount == Groups, "end group count " + std::to_string(Copy.EndGroupCount));

  const int64_t first = Source.FirstFrameNumber();
  int keyFrames = 0;
  for (int i = 0; i < Source.FrameCount(); ++i) {
    const TSeqFrame& a = *Source.FrameAt(i);
    const int64_t number = int64_t{a.FrameNumber} - first + 1;
    const int copyFrame = Copy.FramePosition(static_cast<int32_t>(std::min<int64_t>(number, INT32_MAX)));
    const std::string where = "frame " + std::to_string(a.FrameNumber) + " (written as " + std::to_string(number) + ")";
    const TSeqFrame* b = number <= INT32_MAX ? Copy.FindFrame(static_cast<int32_t>(number)) : nullptr;
    bool anyKey = false;
    for (int j = 0; j < Source.JointCount(); ++j) {
      const std::optional<TSeqJoint> sa = Source.Sample(i, j);
      if (!sa || !sa->HasRotation) continue;
      anyKey = true;
      FuzzCheck(b != nullptr, where + " lost");
      const std::optional<TSeqJoint> sb = Copy.Sample(copyFrame, j);
      FuzzCheck(sb && sb->HasRotation, where + ": rotation key of " + Source.JointName(j) + " lost");
      FuzzCheck(SameRotation(sa->Rotation, sb->Rotation), where + ": rotation of " + Source.JointName(j) + " changed");
    }
    for (int g = 1; g <= Groups; ++g) {
      if (!GroupKey(a, g)) continue;
      anyKey = true;
      FuzzCheck(b != nullptr, where + " lost");
      FuzzCheck(GroupKey(*b, g), where + ": key of end group " + std::to_string(g) + " lost");
      FuzzCheck(SameGroupValue(a, *b, g), where + ": end group " + std::to_string(g) + " changed");
    }
    if (!anyKey) continue;
    ++keyFrames;
    for (int j = 0; j < Source.JointCount(); ++j) {
      const std::optional<TSeqJoint> sa = Source.Sample(i, j);
      const std::optional<TSeqJoint> sb = Copy.Sample(copyFrame, j);
      FuzzCheck(sb.has_value(), where + ": no sample of " + Source.JointName(j));
      FuzzCheck(sb->HasRotation == (sa && sa->HasRotation), where + ": rotation key of " + Source.JointName(j) + " added");
    }
    for (int g = 1; g <= kWrittenGroups; ++g)
      FuzzCheck(GroupKey(*b, g) == (g <= Groups && GroupKey(a, g)), where + ": key of end group " + std::to_string(g) + " added");
    FuzzCheck(!b->HasGroup5 && !b->HasGroup6 && !b->HasGroup7 && !b->HasGroup8 && !b->HasGroup9,
              where + ": end groups 5 to 9 written");
  }
  FuzzCheck(Copy.FrameCount() == keyFrames, "frames without keys written: " + std::to_string(Copy.FrameCount()) +
                                                " frames for " + std::to_string(keyFrames) + " with keys");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TSeqAnimation source;
  source.SampleLimit = kFuzzSampleLimit;
  try {
    FuzzCheck(source.LoadBinaryFromBuffer(std::span<const uint8_t>(Data, Size)), "LoadBinary returned false");
  } catch (const ESeqError&) {
    return 0;
  }

  TVectorSink first;
  try {
    if (!source.SaveBinaryToSink(first)) {
      FuzzCheck(source.FrameCount() == 0, "nothing written for an animation with frames");
      return 0;
    }
  } catch (const ESeqError&) {
    // The writer refuses what the format cannot hold (frame numbers beyond 32 bits): no file,
    // nothing to compare.
    return 0;
  }

  TSeqAnimation copy;
  try {
    copy.LoadBinaryFromBuffer(first.Bytes);
  } catch (const ESeqError& e) {
    FuzzFail(std::string("the written file does not read back: ") + e.what());
  }
  // Without a handler no default groups are offered: the animation's own, at most four, are written.
  CheckSameKeys(source, copy, std::clamp(source.EndGroupCount, 0, kWrittenGroups));

  // Frames that only hold keys of groups 5 to 9 are not written; when the first or the last frame
  // is such a frame, the copy is numbered, and its TotalFrames computed, from other frames, and
  // only the next round trip must repeat the bytes.
  TVectorSink second;
  if (!copy.SaveBinaryToSink(second)) {
    FuzzCheck(copy.FrameCount() == 0, "nothing written for a copy with frames");
    return 0;
  }
  const bool sameSpan = copy.FirstFrameNumber() == 1 &&
                        copy.LastFrameNumber() == int64_t{source.LastFrameNumber()} - source.FirstFrameNumber() + 1;
  if (sameSpan) {
    FuzzCheck(second.Bytes == first.Bytes, "a second save gives other bytes");
  } else {
    TSeqAnimation again;
    FuzzCheck(again.LoadBinaryFromBuffer(second.Bytes), "the second file does not read back");
    TVectorSink third;
    FuzzCheck(again.SaveBinaryToSink(third) && third.Bytes == second.Bytes, "a third save gives other bytes");
  }
  return 0;
}

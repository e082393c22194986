// The key edits: their properties over the examples, the fuzz seeds that load and the BVH seeds that
// import (keys of the interpolated pose change no pose; keys moved by D and back, a paste and its
// deletion, give back the animation), the rules of key selection and moves as a table on a small
// animation of each kind, and what each edit does.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/SeqAnimation.h"
#include "motion/BvhImport.h"
#include "motion/EulerAngles.h"
#include "motion/FigureMotion.h"
#include "motion/KeyEdits.h"
#include "motion/KeyIndexBuilder.h"
#include "support/AnimDump.h"
#include "support/AnimPicture.h"
#include "support/RotationExpect.h"
#include "support/SampleEdit.h"
#include "support/SeedFiles.h"

namespace kalivor {
namespace {

using test::DumpAnimation;
using test::PictureOf;

constexpr double kPi = 3.14159265358979323846;
// The widest frame range. Selections below stop 64 frames inside it so that adding a trip's Delta
// to a bound cannot overflow int32.
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// A quaternion (x, y, z, w) for a turn of Degrees about the axis (x, y, z), which every caller
// here gives as a unit vector. h is half the angle in radians, so About(0, 0, 1, 90) gives (0, 0,
// sin 45°, cos 45°).
TQuaternion About(double x, double y, double z, double Degrees) {
  const double h = Degrees * kPi / 360;
  return {x * std::sin(h), y * std::sin(h), z * std::sin(h), std::cos(h)};
}

// Decided by the extension alone, compared as written, so a file ending in .BVH goes the SEQ way.
bool IsBvh(const std::string& File) { return std::filesystem::path(File).extension() == ".bvh"; }

// A SEQ file as the viewer opens it, or what a BVH file imports to.
bool LoadRebased(TSeqAnimation& Anim, const std::string& File) {
  if (IsBvh(File)) {
    LoadBvhAnimation(File, DefaultSkeleton(), {}, Anim);
    return Anim.IsLoaded();
  }
  Anim.LoadFromFile(File);
  Anim.RebaseFrameNumbers();
  return Anim.IsLoaded();
}

// The examples and the seeds that load, then the BVH seeds that import.
std::vector<std::string> PropertyInputs() {
  // The example and seed list comes from the test support; the BVH seeds are found relative to the
  // test data directory.
  std::vector<std::string> files = test::ExampleAndSeedFiles();
  const std::filesystem::path bvhSeeds =
      std::filesystem::path(KALIVOR_TEST_DATA_DIR) / ".." / ".." / "fuzz" / "corpus" / "FuzzBvhImport";
  std::vector<std::string> imported;
  // Each BVH seed is kept only if it imports; one that throws is skipped like one that fails.
  for (const auto& seed : std::filesystem::directory_iterator(bvhSeeds)) {
    TSeqAnimation anim;
    try {
      if (LoadRebased(anim, seed.path().string())) imported.push_back(seed.path().string());
    } catch (const std::exception&) {
    }
  }
  // Sorted because directory iteration order is unspecified, so the inputs come in the same order
  // on every run.
  std::sort(imported.begin(), imported.end());
  files.insert(files.end(), imported.begin(), imported.end());
  return files;
}

std::vector<int32_t> FrameNumbers(const TSeqAnimation& Anim) {
  std::vector<int32_t> numbers;
  // Frame numbers in position order.
  for (int p = 0; p < Anim.FrameCount(); ++p) numbers.push_back(Anim.FrameNumber(p));
  return numbers;
}

// Every rotation of every joint and the figure's location and rotation, as the pose evaluation gives
// them at T, against another animation's.
::testing::AssertionResult SameMotionAt(const TKeyIndex& A, const TKeyIndex& B, double T, double Tolerance) {
  // Joints are counted from A and compared by index, so both animations are expected to share
  // their joint list. The failure names the first joint or figure channel that differs beyond
  // Tolerance.
  for (int j = 0; j < A.JointCount(); ++j) {
    const auto same = test::SameRotation(LocalRotationAt(A, j, T, {}), LocalRotationAt(B, j, T, {}), Tolerance);
    if (!same) return ::testing::AssertionFailure() << "joint " << A.JointNames()[static_cast<size_t>(j)] << " at " << T;
  }
  if (!test::NearVec3(FigureLocationAt(A, T, {}), FigureLocationAt(B, T, {}), Tolerance))
    return ::testing::AssertionFailure() << "the figure's location at " << T;
  if (!test::SameRotation(FigureRotationAt(A, T, {}), FigureRotationAt(B, T, {}), Tolerance))
    return ::testing::AssertionFailure() << "the figure's rotation at " << T;
  return ::testing::AssertionSuccess();
}

// ---- Properties over the examples and the seeds

// Frames to key at: before the first, at and between the first two, in the middle, after the last.
std::vector<int32_t> KeyTimes(const TSeqAnimation& Anim) {
  std::vector<int32_t> times;
  const int32_t first = Anim.FirstFrameNumber(), last = Anim.LastFrameNumber();
  // A time before the first frame is tried only when FirstKeyFrame lies below that frame.
  if (first > FirstKeyFrame(Anim)) times.push_back(FirstKeyFrame(Anim));
  times.push_back(first);
  // A time between the first two frames is tried only when they are more than one apart, e.g.
  // frames 1 and 5 give 3. The sums go through int64, so frame numbers near the int32 limits do
  // not overflow.
  if (Anim.FrameCount() > 1 && int64_t{Anim.FrameNumber(1)} - first > 1)
    times.push_back(static_cast<int32_t>((int64_t{first} + Anim.FrameNumber(1)) / 2));
  // Middle plus one, e.g. frames 1 to 9 give 6.
  times.push_back(static_cast<int32_t>((int64_t{first} + last) / 2 + 1));
  // Past the end only when last + 7 fits in int32.
  if (last < kMax - 7) times.push_back(last + 7);
  return times;
}

TEST(KeyEdits, KeysOfTheInterpolatedPoseChangeNoPose) {
  const std::vector<std::string> files = PropertyInputs();
  ASSERT_GE(files.size(), 10u);
  for (const std::string& file : files) {
    TSeqAnimation a;
    ASSERT_TRUE(LoadRebased(a, file));
    // An animation without frames has no key times to try.
    if (a.FrameCount() == 0) continue;
    // The motion before any insert. Each insert in the loop adds to a, so every later state is
    // compared against this one.
    const TKeyIndex before = BuildKeyIndex(a);
    for (const int32_t at : KeyTimes(a)) {
      SCOPED_TRACE(std::filesystem::path(file).filename().string() + " at " + std::to_string(at));
      // An empty joint list keys every joint, as the check of each joint below requires.
      TInsertPoseKeysEdit insert(at, {});
      ASSERT_TRUE(insert.Apply(a)) << insert.Refusal();
      for (int j = 0; j < a.JointCount(); ++j) {
        const std::optional<TKeyValue> key = KeyAt(a, TKeyChannel::OfJoint(j), at);
        ASSERT_TRUE(key && key->Sample.HasRotation) << a.JointName(j);
      }
      const TKeyIndex after = BuildKeyIndex(a);
      // Besides the key time itself: half a frame before it, a quarter after it, every frame and
      // halfway past each. This compares both the frames and the interpolation between them.
      std::vector<double> times = {static_cast<double>(at), at - 0.5, at + 0.25};
      for (const int32_t n : FrameNumbers(a)) times.insert(times.end(), {double(n), n + 0.5});
      for (const double t : times) ASSERT_TRUE(SameMotionAt(before, after, t, 1e-9));
    }
  }
}

// A selection and the moves that take it somewhere and back, on every file.
struct TRoundTrip {
  const char* Name;
  // The selection in the original animation, and (Delta given) where the first move took it.
  std::function<TKeySelection(const TSeqAnimation& Original, int32_t Delta)> Select;
  // Frames the first move shifts the keys by; the way back moves them by -Delta.
  int32_t Delta;
};

// Returns -1 when no joint has a key; the one-joint trips then select nothing.
int FirstJointWithKeys(const TSeqAnimation& Anim) {
  for (int j = 0; j < Anim.JointCount(); ++j)
    if (!KeyFrames(Anim, TKeyChannel::OfJoint(j), kMin, kMax).empty()) return j;
  return -1;
}

// The dope sheet's rows: the figure's location and rotation, then every joint.
TKeySelection DopeSheetRows(const TSeqAnimation& Anim, int32_t First, int32_t Last) {
  TKeySelection rows;
  // Figure channels 0 through kFigureRotation inclusive, then one row per joint, all over First to
  // Last.
  for (int32_t c = 0; c <= kFigureRotation; ++c) rows.push_back({TKeyChannel::OfFigure(c), First, Last});
  for (int32_t j = 0; j < Anim.JointCount(); ++j) rows.push_back(JointSpan(j, First, Last));
  return rows;
}

// Every key lies inside each selection, because files whose last frame passes kMax - 64 are
// skipped. Given Delta, the selection follows the moved keys. The later trips widen their end by
// it, e.g. kMax - 57 for Delta 7. The second-half trip starts at the middle frame's new place. The
// one-joint trips shift their start by it, e.g. kMin + 62 for Delta -2.
const TRoundTrip kRoundTrips[] = {
    {"every key, later", [](const TSeqAnimation& a, int32_t d) { return EveryChannel(a, kMin + 64, kMax - 64 + d); }, 7},
    {"the second half of every channel, later",
     [](const TSeqAnimation& a, int32_t d) {
       // The frame at position FrameCount / 2, e.g. position 4 of nine frames; its number, shifted
       // by d, bounds the selection's start.
       const int32_t middle = a.FrameNumber(a.FrameCount() / 2);
       return EveryChannel(a, middle + d, kMax - 64);
     },
     5},
    {"the dope sheet's rows, later",
     [](const TSeqAnimation& a, int32_t d) { return DopeSheetRows(a, kMin + 64, kMax - 64 + d); }, 4},
    {"one joint's keys, later",
     [](const TSeqAnimation& a, int32_t d) {
       const int j = FirstJointWithKeys(a);
       return j < 0 ? TKeySelection() : TKeySelection{JointSpan(j, kMin + 64 + d, kMax - 64)};
     },
     3},
    {"one joint's keys, earlier",
     [](const TSeqAnimation& a, int32_t d) {
       const int j = FirstJointWithKeys(a);
       return j < 0 ? TKeySelection() : TKeySelection{JointSpan(j, kMin + 64 + d, kMax - 64)};
     },
     -2},
};

// Whether some frame lists its samples in an order of its own: another spelling than the
// definition's, or more than the two runs by joint (keys, then a binary file's fillers) of the
// plain order.
bool ListsSamplesInOwnOrder(const TSeqAnimation& Anim) {
  std::vector<TFrameSample> samples;
  for (int p = 0; p < Anim.FrameCount(); ++p) {
    Anim.FrameSamples(p, samples);
    // A run ends where a sample's joint index drops below the one before it. For example, joints
    // 0, 2, 4, 1, 3 make two runs, and 0, 2, 1, 3, 0 make three.
    int runs = samples.empty() ? 0 : 1;
    for (size_t i = 0; i < samples.size(); ++i) {
      // A sample named otherwise than its joint is enough on its own.
      if (samples[i].Name != Anim.JointName(samples[i].Joint)) return true;
      if (i > 0 && samples[i].Joint < samples[i - 1].Joint) ++runs;
    }
    if (runs > 2) return true;
  }
  return false;
}

// The dump with the sample lines of each frame sorted: the same samples, whatever their order.
std::string SamplesSortedInFrames(const std::string& Dump) {
  std::string sorted;
  std::vector<std::string> samples;
  // Writes the collected sample lines in sorted order and clears them; it runs before each other
  // line and once at the end.
  const auto flush = [&] {
    std::sort(samples.begin(), samples.end());
    for (const std::string& line : samples) sorted += line + "\n";
    samples.clear();
  };
  size_t at = 0;
  while (at < Dump.size()) {
    const size_t end = Dump.find('\n', at);
    const std::string line = Dump.substr(at, end - at);
    // A last line without a newline ends at the dump's end. Every line written back ends with a
    // newline, the same for both dumps compared.
    at = end == std::string::npos ? Dump.size() : end + 1;
    // Indented lines that come before any "frame " line has been written stay in place.
    if (line.starts_with("  ") && line.find("frame") == std::string::npos && !sorted.empty() &&
        sorted.rfind("frame ") != std::string::npos) {
      samples.push_back(line);
      continue;
    }
    flush();
    sorted += line + "\n";
  }
  flush();
  return sorted;
}

// Moving keys away and back gives back every value, flag, frame and both saves; the order in which a
// frame of a text file with an order of its own lists a sample that left it and came back is the
// one thing it cannot give back (the sample comes back last). Undo gives back that too.
TEST(KeyEdits, KeysMovedAndMovedBackGiveBackTheAnimation) {
  int moved = 0;
  for (const std::string& file : PropertyInputs()) {
    for (const TRoundTrip& trip : kRoundTrips) {
      SCOPED_TRACE(std::filesystem::path(file).filename().string() + ": " + trip.Name);
      TSeqAnimation a;
      ASSERT_TRUE(LoadRebased(a, file));
      // Skipped when empty, or when a key may lie beyond kMax - 64, outside every trip's
      // selection.
      if (a.FrameCount() == 0 || a.LastFrameNumber() > kMax - 64) continue;
      const test::TAnimPicture before = PictureOf(a);
      TSeqAnimation original;
      // Selections are made on this unedited copy, so the way back finds the moved keys by Delta
      // whatever a now holds.
      original.Assign(a);
      TMoveKeysEdit there(trip.Select(original, 0), trip.Delta);
      // A refused move must leave the animation as it was. Examples are a one-joint trip on a file
      // without joint keys, or a move before the first frame.
      if (!there.Apply(a)) {
        EXPECT_EQ(PictureOf(a), before) << there.Refusal();
        continue;
      }
      ++moved;
      EXPECT_TRUE(there.Changed());
      // The way back selects where the first move put the keys and moves them by -Delta.
      TMoveKeysEdit back(trip.Select(original, trip.Delta), -trip.Delta);
      ASSERT_TRUE(back.Apply(a)) << back.Refusal();
      const test::TAnimPicture after = PictureOf(a);
      // Both saves must match; the dump must match too, except for sample order in a file that
      // lists its own.
      EXPECT_EQ(after.Binary, before.Binary);
      EXPECT_EQ(after.Text, before.Text);
      if (ListsSamplesInOwnOrder(original)) {
        EXPECT_EQ(SamplesSortedInFrames(after.Dump), SamplesSortedInFrames(before.Dump));
      } else {
        EXPECT_EQ(after.Dump, before.Dump);
      }
      // Reverts run in the reverse order of the applies, back first.
      back.Revert(a);
      there.Revert(a);
      EXPECT_EQ(PictureOf(a), before);
    }
  }
  // At least 40 trips must have moved something, so the test cannot pass by refusals alone.
  EXPECT_GE(moved, 40);
}

TEST(KeyEdits, PastedKeysDeletedGiveBackTheAnimation) {
  int pasted = 0;
  for (const std::string& file : PropertyInputs()) {
    SCOPED_TRACE(std::filesystem::path(file).filename().string());
    TSeqAnimation a;
    ASSERT_TRUE(LoadRebased(a, file));
    // Skipped beyond kMax / 2, so that last + 10 and the frames of the pasted keys stay inside
    // int32.
    if (a.FrameCount() == 0 || a.LastFrameNumber() > kMax / 2) continue;
    const test::TAnimPicture before = PictureOf(a);
    const int32_t first = a.FirstFrameNumber(), last = a.LastFrameNumber();
    // Every channel's keys from the first frame to the middle one, with the midpoint summed in
    // int64.
    const TKeyClip clip = CopyKeys(a, EveryChannel(a, first, static_cast<int32_t>((int64_t{first} + last) / 2)));
    if (clip.empty()) continue;
    // Ten frames past the last, so no pasted key lands on an existing one, and the deletion from
    // there to kMax takes only pasted keys.
    const int32_t at = last + 10;
    TPasteKeysEdit paste(clip, at);
    ASSERT_TRUE(paste.Apply(a)) << paste.Refusal();
    ++pasted;
    for (const TCopiedKey& key : clip) ASSERT_TRUE(KeyAt(a, key.Channel, at + key.Offset));
    TDeleteKeysEdit removal(EveryChannel(a, at, kMax));
    ASSERT_TRUE(removal.Apply(a)) << removal.Refusal();
    // The deletion count equals the clip size: each copied key made a key of its own.
    EXPECT_EQ(removal.DeletedCount(), clip.size());
    EXPECT_EQ(PictureOf(a), before);
  }
  // At least ten files must have pasted something.
  EXPECT_GE(pasted, 10);
}

// ---- The rules, on a small animation of each kind

// Frames B + 0 to B + 8 (B: 1 binary, 0 text), keys at offsets: back 0, 2, 4, 6, 8 (turning about
// y by 0, 20, ... 80 degrees; in the text file at locations that change), neck 0 and 8, lfshoulder
// and rtshoulder 0 and 4, rtwrist 0 and 3; the figure's rotation at 0. Made, saved and read back,
// so that it is what its reader makes. (No pelvis: a text file's pelvis has a row in every frame.)
void MakeSmall(TSeqAnimation& a, uint8_t Kind) {
  // Built in a separate animation and read back into a, so a holds what the reader makes of it.
  TSeqAnimation made;
  made.Clear();
  made.FileKind = Kind;
  made.FramesPerSecond = Kind == 2 ? 1000 : 30;
  made.EndGroupCount = 4;
  made.RootName = "back";
  // Kind 2, text, counts from 0 at 1000 frames per second; kind 1, binary, starts at 1 at 30.
  const int32_t base = Kind == 2 ? 0 : 1;
  // Sets one joint's sample at base + Offset. In text every key also carries all location flags.
  // back's location there moves with the offset, e.g. offset 4 gives (4, 1, 2). The other joints
  // keep the location ChangeSample found.
  const auto key = [&](const char* Joint, int Offset, const TQuaternion& q) {
    test::ChangeSample(made, base + Offset, Joint, [&](TSeqJoint& s) {
      s.Rotation = q;
      s.HasRotation = true;
      if (Kind != 2) return;
      s.HasLocation = s.HasLocationX = s.HasLocationY = s.HasLocationZ = true;
      if (std::string_view(Joint) == "back") s.Location = {double(Offset), 1, 0.5 * Offset};
    });
  };
  // Every definition takes rotation; only text takes location.
  for (const char* name : {"back", "neck", "lfshoulder", "rtshoulder", "rtwrist"}) {
    TSeqJoint& definition = made.FindOrAddJoint(name);
    definition.HasRotation = true;
    definition.HasLocation = Kind == 2;
  }
  // Turns 10 degrees about y per offset, e.g. 40 degrees at offset 4.
  for (int o = 0; o <= 8; o += 2) key("back", o, About(0, 1, 0, 10 * o));
  key("neck", 0, About(1, 0, 0, 0));
  key("neck", 8, About(1, 0, 0, 30));
  key("lfshoulder", 0, About(0, 0, 1, 10));
  key("lfshoulder", 4, About(0, 0, 1, 50));
  key("rtshoulder", 0, About(0, 0, 1, -5));
  key("rtshoulder", 4, About(0, 0, 1, -45));
  key("rtwrist", 0, About(1, 0, 0, 0));
  key("rtwrist", 3, About(1, 0, 0, 90));
  // The figure's rotation channel gets its one key at the first frame.
  made.FindFrame(base)->HasRotation = true;
  if (Kind == 2) {
    a.LoadTextFromBuffer(made.SaveTextToString(false, -1, 1.0), "small.seq");
  } else {
    // Collects the binary save in memory so the reader can take it back as a buffer.
    struct TSink : TByteSink {
      std::vector<uint8_t> Bytes;
      void Write(const uint8_t* Data, size_t Size) override { Bytes.insert(Bytes.end(), Data, Data + Size); }
    } sink;
    made.SaveBinaryToSink(sink);
    a.LoadBinaryFromBuffer(sink.Bytes);
  }
}

// The base that MakeSmall's offsets count from: 1 in binary and 0 in text, as the texts of
// BeforeTheFirstFrame state.
int32_t Base(const TSeqAnimation& Anim) { return FirstKeyFrame(Anim); }
int32_t Joint(const TSeqAnimation& Anim, const char* Name) { return Anim.JointIndex(Name); }

// Offsets from the base of a channel's keys, and of the frames.
std::vector<int32_t> Offsets(const TSeqAnimation& Anim, std::vector<int32_t> Numbers) {
  for (int32_t& n : Numbers) n -= Base(Anim);
  return Numbers;
}
std::vector<int32_t> KeysOf(const TSeqAnimation& Anim, const char* Name) {
  // Offsets of one joint's keys over the whole int32 range.
  return Offsets(Anim, KeyFrames(Anim, TKeyChannel::OfJoint(Joint(Anim, Name)), kMin, kMax));
}

struct TRuleCase {
  const char* Name;
  // Builds the edit from the animation and its base.
  std::function<std::unique_ptr<TKeyEdit>(const TSeqAnimation&, int32_t Base)> Make;
  const char* Joint;                 // whose keys are checked
  std::vector<int32_t> Keys;         // offsets after the edit
  std::vector<int32_t> Frames;       // offsets after the edit
  std::function<std::string(const TSeqAnimation&)> Refusal;  // when refused (then nothing changes)
};

// One joint's keys from offset First to Last, both included: Keys(a, "neck", 0, 8) takes both of
// neck's keys.
TKeySelection Keys(const TSeqAnimation& a, const char* Name, int32_t First, int32_t Last) {
  return {JointSpan(Joint(a, Name), Base(a) + First, Base(a) + Last)};
}

// Every offset where some channel has a key.
const std::vector<int32_t> kSmallFrames = {0, 2, 3, 4, 6, 8};

// The refusal for one frame below the base, worded by kind.
std::string BeforeTheFirstFrame(const TSeqAnimation& a) {
  return a.FileKind == 2 ? "frame -1 lies before the first frame of a text animation (0)"
                         : "frame 0 lies before the first frame of a binary animation (1)";
}

// Traces of the moves. back's key at 2 moved by -1 leaves frame 2 keyless, so that frame moves to
// 1. Moved by 2, it lands on back's key at 4, which goes. Every channel from 2 to 3, moved by 2,
// sends back's key 2 onto frame 4, replacing back's key there, and rtwrist's 3 to 5; frames 2 and
// 3 go. Deleting back's keys 1 to 7 empties frames 2 and 6, while frame 4 stays for the shoulders.
const TRuleCase kRules[] = {
    // Moves
    {"a key moved to a frame without keys adds that frame",
     [](const TSeqAnimation& a, int32_t) { return std::make_unique<TMoveKeysEdit>(Keys(a, "back", 4, 4), 1); },
     "back", {0, 2, 5, 6, 8}, {0, 2, 3, 4, 5, 6, 8}, nullptr},
    {"a frame's every key moved where no frame stands moves the frame",
     [](const TSeqAnimation& a, int32_t) { return std::make_unique<TMoveKeysEdit>(Keys(a, "back", 2, 2), -1); },
     "back", {0, 1, 4, 6, 8}, {0, 1, 3, 4, 6, 8}, nullptr},
    {"a frame's every key moved past other frames moves the frame",
     [](const TSeqAnimation& a, int32_t) { return std::make_unique<TMoveKeysEdit>(Keys(a, "back", 2, 2), 3); },
     "back", {0, 4, 5, 6, 8}, {0, 3, 4, 5, 6, 8}, nullptr},
    {"a key moved onto an unselected key of its channel replaces it",
     [](const TSeqAnimation& a, int32_t) { return std::make_unique<TMoveKeysEdit>(Keys(a, "back", 2, 2), 2); },
     "back", {0, 4, 6, 8}, {0, 3, 4, 6, 8}, nullptr},
    {"a key moved onto its channel's first key replaces it",
     [](const TSeqAnimation& a, int32_t) { return std::make_unique<TMoveKeysEdit>(Keys(a, "rtwrist", 3, 3), -3); },
     "rtwrist", {0}, {0, 2, 4, 6, 8}, nullptr},
    {"every key of a range's frames moves with its frames",
     [](const TSeqAnimation& a, int32_t b) { return std::make_unique<TMoveKeysEdit>(EveryChannel(a, b + 2, b + 6), 1); },
     "back", {0, 3, 5, 7, 8}, {0, 3, 4, 5, 7, 8}, nullptr},
    {"every key of a range's frames, landing on other frames, moves key by key",
     [](const TSeqAnimation& a, int32_t b) { return std::make_unique<TMoveKeysEdit>(EveryChannel(a, b + 2, b + 3), 2); },
     "rtwrist", {0, 5}, {0, 4, 5, 6, 8}, nullptr},
    {"a key moved past the end adds a frame there, its frame stays for other keys",
     [](const TSeqAnimation& a, int32_t) { return std::make_unique<TMoveKeysEdit>(Keys(a, "back", 8, 8), 3); },
     "back", {0, 2, 4, 6, 11}, {0, 2, 3, 4, 6, 8, 11}, nullptr},
    {"all of a joint's keys move",
     [](const TSeqAnimation& a, int32_t) { return std::make_unique<TMoveKeysEdit>(Keys(a, "neck", 0, 8), 1); },
     "neck", {1, 9}, {0, 1, 2, 3, 4, 6, 8, 9}, nullptr},
    {"a key moved before the first frame is refused",
     [](const TSeqAnimation& a, int32_t) { return std::make_unique<TMoveKeysEdit>(Keys(a, "back", 0, 0), -1); },
     "back", {0, 2, 4, 6, 8}, kSmallFrames, BeforeTheFirstFrame},
    {"a selection without keys is refused",
     [](const TSeqAnimation& a, int32_t) { return std::make_unique<TMoveKeysEdit>(Keys(a, "back", 1, 1), 2); },
     "back", {0, 2, 4, 6, 8}, kSmallFrames, [](const TSeqAnimation&) { return std::string("the selection holds no key"); }},
    // Deletions
    {"a frame left without keys goes",
     [](const TSeqAnimation& a, int32_t) { return std::make_unique<TDeleteKeysEdit>(Keys(a, "rtwrist", 3, 3)); },
     "rtwrist", {0}, {0, 2, 4, 6, 8}, nullptr},
    {"frames left without keys go, frames with other keys stay",
     [](const TSeqAnimation& a, int32_t) { return std::make_unique<TDeleteKeysEdit>(Keys(a, "back", 1, 7)); },
     "back", {0, 8}, {0, 3, 4, 8}, nullptr},
    {"deleting where there is no key is refused",
     [](const TSeqAnimation& a, int32_t) { return std::make_unique<TDeleteKeysEdit>(Keys(a, "neck", 1, 7)); },
     "neck", {0, 8}, kSmallFrames, [](const TSeqAnimation&) { return std::string("the selection holds no key"); }},
    // Scaling
    {"keys scaled about a frame",
     [](const TSeqAnimation& a, int32_t b) { return std::make_unique<TScaleKeysEdit>(Keys(a, "back", 0, 8), b, 0.5); },
     "back", {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4, 8}, nullptr},
    {"keys scaled onto one frame: the nearest the pivot stays, the earlier of two as near",
     [](const TSeqAnimation& a, int32_t b) { return std::make_unique<TScaleKeysEdit>(Keys(a, "back", 0, 8), b + 7, 0); },
     "back", {7}, {0, 3, 4, 7, 8}, nullptr},
    {"keys scaled: halves round away from the pivot",
     [](const TSeqAnimation& a, int32_t b) { return std::make_unique<TScaleKeysEdit>(Keys(a, "back", 0, 8), b + 1, 0.5); },
     "back", {0, 2, 3, 4, 5}, {0, 2, 3, 4, 5, 8}, nullptr},
    {"keys scaled by a negative factor turn round",
     [](const TSeqAnimation& a, int32_t b) { return std::make_unique<TScaleKeysEdit>(Keys(a, "neck", 0, 8), b + 4, -1); },
     "neck", {0, 8}, kSmallFrames, nullptr},
    {"a factor that is not finite is refused",
     [](const TSeqAnimation& a, int32_t b) {
       // The scaling traces before this case: about offset 1 by 0.5, back's 0, 2, 4, 6, 8 fall on
       // 0.5, 1.5, 2.5, 3.5, 4.5 and round away from the pivot to 0, 2, 3, 4, 5. By 0 about 7,
       // keys 6 and 8 are both one frame away, so 6's key stays. An infinite factor is refused
       // with nothing changed.
       return std::make_unique<TScaleKeysEdit>(Keys(a, "neck", 0, 8), b, std::numeric_limits<double>::infinity());
     },
     "neck", {0, 8}, kSmallFrames, [](const TSeqAnimation&) { return std::string("the factor must be a finite number"); }},
    // Copies
    {"keys duplicated later",
     [](const TSeqAnimation& a, int32_t) { return std::make_unique<TDuplicateKeysEdit>(Keys(a, "back", 2, 4), 5); },
     "back", {0, 2, 4, 6, 7, 8, 9}, {0, 2, 3, 4, 6, 7, 8, 9}, nullptr},
    {"keys pasted at a frame",
     [](const TSeqAnimation& a, int32_t b) {
       // back's keys at 0 and 2 land at 5 and 7, keeping their spacing.
       return std::make_unique<TPasteKeysEdit>(CopyKeys(a, Keys(a, "back", 0, 2)), b + 5);
     },
     "back", {0, 2, 4, 5, 6, 7, 8}, {0, 2, 3, 4, 5, 6, 7, 8}, nullptr},
    {"an empty clip is refused",
     [](const TSeqAnimation&, int32_t b) { return std::make_unique<TPasteKeysEdit>(TKeyClip{}, b + 5); },
     "back", {0, 2, 4, 6, 8}, kSmallFrames, [](const TSeqAnimation&) { return std::string("there are no keys to paste"); }},
    // Poses
    {"a rotation key set between frames adds the frame",
     [](const TSeqAnimation& a, int32_t b) {
       // Offset 5 has no frame, so the new neck key adds frame 5.
       return std::make_unique<TSetRotationKeysEdit>(Joint(a, "neck"), b + 5, About(1, 0, 0, 12));
     },
     "neck", {0, 5, 8}, {0, 2, 3, 4, 5, 6, 8}, nullptr},
    {"a rotation key set before the first frame is refused",
     [](const TSeqAnimation& a, int32_t b) {
       // One below the base is before the first frame.
       return std::make_unique<TSetRotationKeysEdit>(Joint(a, "neck"), b - 1, About(1, 0, 0, 12));
     },
     "neck", {0, 8}, kSmallFrames, BeforeTheFirstFrame},
    {"a zero rotation is refused",
     [](const TSeqAnimation& a, int32_t b) {
       // An all-zero quaternion has no length to normalise by.
       return std::make_unique<TSetRotationKeysEdit>(Joint(a, "neck"), b + 2, TQuaternion{0, 0, 0, 0});
     },
     "neck", {0, 8}, kSmallFrames,
     [](const TSeqAnimation&) { return std::string("a rotation key needs a quaternion of finite components that are not all zero"); }},
    {"a joint the animation lacks is refused",
     [](const TSeqAnimation&, int32_t b) {
       // MakeSmall gives five joints, so there is no position 5.
       return std::make_unique<TSetRotationKeysEdit>(5, b + 2, TQuaternion{});
     },
     "neck", {0, 8}, kSmallFrames, [](const TSeqAnimation&) { return std::string("the animation has no joint at position 5"); }},
    {"keys of the pose inserted for every joint",
     [](const TSeqAnimation&, int32_t b) { return std::make_unique<TInsertPoseKeysEdit>(b + 5, std::vector<int32_t>{}); },
     "rtwrist", {0, 3, 5}, {0, 2, 3, 4, 5, 6, 8}, nullptr},
    {"the rest pose keyed for one joint",
     [](const TSeqAnimation& a, int32_t b) {
       // Frame 4 already exists, so neck gains a key but the frames stay.
       return std::make_unique<TResetToRestEdit>(b + 4, std::vector<int32_t>{Joint(a, "neck")});
     },
     "neck", {0, 4, 8}, kSmallFrames, nullptr},
};

TEST(KeyEdits, SelectionAndMoveRules) {
  for (const uint8_t kind : {uint8_t{1}, uint8_t{2}}) {
    TSeqAnimation original;
    MakeSmall(original, kind);
    // Both kinds must read back with the same frame offsets before any rule runs.
    ASSERT_EQ(Offsets(original, FrameNumbers(original)), kSmallFrames) << int(kind);
    for (const TRuleCase& rule : kRules) {
      SCOPED_TRACE(std::string(kind == 2 ? "text: " : "binary: ") + rule.Name);
      TSeqAnimation a;
      // Each rule starts from a fresh copy.
      a.Assign(original);
      const test::TAnimPicture before = PictureOf(a);
      std::unique_ptr<TKeyEdit> edit = rule.Make(a, Base(a));
      const bool applied = edit->Apply(a);
      // A rule with a refusal must be refused; any other rule must apply.
      EXPECT_EQ(applied, rule.Refusal == nullptr);
      if (!applied) {
        EXPECT_EQ(edit->Refusal(), rule.Refusal(a));
        EXPECT_EQ(PictureOf(a), before);
        continue;
      }
      EXPECT_TRUE(edit->Changed());
      EXPECT_EQ(KeysOf(a, rule.Joint), rule.Keys);
      EXPECT_EQ(Offsets(a, FrameNumbers(a)), rule.Frames);
      // Every frame of a binary animation holds a sample of every joint, as its reader makes them.
      if (kind == 1) {
        // Five samples per frame: back, neck, both shoulders and rtwrist.
        for (int p = 0; p < a.FrameCount(); ++p) EXPECT_EQ(test::FrameSampleList(a, a.FrameNumber(p)).size(), 5u);
      }
      // The revert must give back the saves and the dump exactly.
      edit->Revert(a);
      EXPECT_EQ(PictureOf(a), before);
    }
  }
}

// ---- What each edit does

TEST(KeyEdits, MovedKeysKeepTheirValuesAndReplaceWhatTheyLandOn) {
  for (const uint8_t kind : {uint8_t{1}, uint8_t{2}}) {
    TSeqAnimation a;
    MakeSmall(a, kind);
    const int32_t b = Base(a);
    const int back = Joint(a, "back");
    // back's key at offset 4, 40 degrees about y, before the move.
    const TSeqJoint moved = KeyAt(a, TKeyChannel::OfJoint(back), b + 4)->Sample;
    TMoveKeysEdit move(Keys(a, "back", 4, 4), 2);
    ASSERT_TRUE(move.Apply(a));
    // It now sits at offset 6, in place of the 60-degree key that was there.
    const TSeqJoint landed = KeyAt(a, TKeyChannel::OfJoint(back), b + 6)->Sample;
    EXPECT_TRUE(SameSample(landed, moved)) << int(kind);
    // Frame 4 stays for the shoulders' keys; in a binary animation the joint holds the reader's
    // filler there.
    const std::optional<TSeqJoint> left = a.FindFrameJoint(b + 4, "back");
    if (kind == 1) {
      ASSERT_TRUE(left);
      // The filler equals a default-constructed sample.
      EXPECT_TRUE(SameSample(*left, TSeqJoint()));
    } else {
      EXPECT_FALSE(left);
    }
  }
}

TEST(KeyEdits, ARotationKeySetOnATextFileBetweenItsRowsAddsARow) {
  TSeqAnimation a;
  MakeSmall(a, 2);
  const TQuaternion turned = About(1, 0, 0, 12);
  // Text counts from 0, so frame 5 is offset 5.
  TSetRotationKeysEdit set(Joint(a, "neck"), 5, turned);
  ASSERT_TRUE(set.Apply(a));
  TSeqAnimation reread;
  // Saved and read back, the new key must come back as a row of its own.
  reread.LoadTextFromBuffer(a.SaveTextToString(false, -1, 1.0), "small.seq");
  EXPECT_EQ(KeysOf(reread, "neck"), (std::vector<int32_t>{0, 5, 8}));
  EXPECT_EQ(FrameNumbers(reread), (std::vector<int32_t>{0, 2, 3, 4, 5, 6, 8}));
  // The tolerance of 1e-4 allows for the rotation passing through the text save.
  EXPECT_TRUE(test::SameRotation(reread.FindFrameJoint(5, "neck")->Rotation, turned, 1e-4));
  // The new row's location is the joint's where it stood, so the text file's location track is as before.
  EXPECT_TRUE(test::NearVec3(a.FindFrameJoint(5, "neck")->Location, {0, 0, 0}));
  // The new row carries location flags like the file's other keys.
  EXPECT_TRUE(a.FindFrameJoint(5, "neck")->HasLocationX);
}

TEST(KeyEdits, ABinaryAnimationAfterKeyEditsReadsBackAsItIs) {
  TSeqAnimation a;
  MakeSmall(a, 1);
  const int32_t b = Base(a);
  // Rotations a single holds exactly, so that the save loses nothing.
  TSetRotationKeysEdit set(Joint(a, "neck"), b + 5, {0.5, 0.5, 0.5, 0.5});
  ASSERT_TRUE(set.Apply(a));
  // Frame 3 holds rtwrist's only key, so the move takes the frame to offset 7.
  TMoveKeysEdit move(Keys(a, "rtwrist", 3, 3), 4);
  ASSERT_TRUE(move.Apply(a));
  struct TSink : TByteSink {
    std::vector<uint8_t> Bytes;
    void Write(const uint8_t* Data, size_t Size) override { Bytes.insert(Bytes.end(), Data, Data + Size); }
  } sink;
  ASSERT_TRUE(a.SaveBinaryToSink(sink));
  TSeqAnimation reread;
  reread.LoadBinaryFromBuffer(sink.Bytes);
  // Rebased like a viewer's read before the dumps are compared.
  reread.RebaseFrameNumbers();
  EXPECT_EQ(DumpAnimation(reread), DumpAnimation(a));
}

TEST(KeyEdits, SetRotationKeepsTheKeysOtherChannels) {
  TSeqAnimation a;
  MakeSmall(a, 2);
  const int back = Joint(a, "back");
  // back's text key at frame 4, with location (4, 1, 2) from MakeSmall.
  const TSeqJoint was = KeyAt(a, TKeyChannel::OfJoint(back), 4)->Sample;
  ASSERT_FALSE(test::NearVec3(was.Location, {0, 0, 0}));
  const TQuaternion turned{0, 0, 3, 4};  // normalised to (0, 0, 0.6, 0.8)
  TSetRotationKeysEdit set(back, 4, turned);
  ASSERT_TRUE(set.Apply(a));
  const TSeqJoint is = KeyAt(a, TKeyChannel::OfJoint(back), 4)->Sample;
  EXPECT_TRUE(test::SameRotation(is.Rotation, {0, 0, 0.6, 0.8}, 1e-15));
  // The location is kept with zero tolerance and the flags are unchanged: only the rotation is
  // replaced.
  EXPECT_TRUE(test::NearVec3(is.Location, was.Location, 0));
  EXPECT_EQ(SampleFlags(is), SampleFlags(was));
  // The same rotation again changes nothing.
  TSetRotationKeysEdit again(back, 4, is.Rotation);
  ASSERT_TRUE(again.Apply(a));
  // Setting the rotation the key already holds reports no change.
  EXPECT_FALSE(again.Changed());
}

TEST(KeyEdits, FigureKeysAreSetInSinglePrecision) {
  TSeqAnimation a;
  MakeSmall(a, 1);
  const std::string before = DumpAnimation(a);
  // Frame 6 is offset 5 of the binary animation. The rotation (0, 2, 0, 0) has length 2, so it is
  // stored as (0, 1, 0, 0).
  TSetFigureKeysEdit set(6, TVec3{0.1, -2, 3}, TQuaternion{0, 2, 0, 0});
  ASSERT_TRUE(set.Apply(a));
  const TSeqFrame& frame = *a.FindFrame(6);
  // Compared with 0.1's float, since the frame holds single precision.
  EXPECT_EQ(frame.LocationX, 0.1f);
  EXPECT_EQ(frame.LocationY, -2.0f);
  EXPECT_TRUE(frame.HasLocationX && frame.HasLocationY && frame.HasLocationZ && frame.HasRotation);
  EXPECT_EQ(frame.RotationY, 1.0f);
  EXPECT_EQ(frame.RotationW, 0.0f);
  set.Revert(a);
  EXPECT_EQ(DumpAnimation(a), before);
  TSetFigureKeysEdit none(6, std::nullopt, std::nullopt);
  EXPECT_FALSE(none.Apply(a));
  EXPECT_EQ(none.Refusal(), "neither a location nor a rotation was given");
  // 1e39 exceeds the largest float, about 3.4e38.
  TSetFigureKeysEdit huge(6, TVec3{1e39, 0, 0}, std::nullopt);
  EXPECT_FALSE(huge.Apply(a));
  EXPECT_EQ(huge.Refusal(), "the figure's location must be finite in single precision");
  // The refused edits leave the dump as the revert left it.
  EXPECT_EQ(DumpAnimation(a), before);
}

TEST(KeyEdits, InsertingWhereEveryJointHasAKeyChangesNothing) {
  TSeqAnimation a;
  MakeSmall(a, 1);
  // Frame 1 is the binary base, where all five joints already have keys.
  TInsertPoseKeysEdit insert(1, {});
  ASSERT_TRUE(insert.Apply(a));
  EXPECT_FALSE(insert.Changed());
  // With the figure: its channels get keys where they have none, in single precision.
  TInsertPoseKeysEdit figure(4, {Joint(a, "neck")}, true);
  ASSERT_TRUE(figure.Apply(a));
  EXPECT_TRUE(a.FindFrame(4)->HasRotation);
  EXPECT_FALSE(a.FindFrame(4)->HasLocationX);  // the location has no keys: none added
  // neck gains offset 3 between its keys at 0 and 8.
  EXPECT_EQ(KeysOf(a, "neck"), (std::vector<int32_t>{0, 3, 8}));
}

TEST(KeyEdits, MirrorPoseCopiesOneSideToTheOther) {
  for (const uint8_t kind : {uint8_t{1}, uint8_t{2}}) {
    TSeqAnimation a;
    MakeSmall(a, kind);
    const int32_t b = Base(a);
    // Interpolated rotations at offset 2, between the shoulders' keys at 0 and 4.
    const TQuaternion left = JointRotationAt(a, Joint(a, "lfshoulder"), b + 2);
    const TQuaternion right = JointRotationAt(a, Joint(a, "rtshoulder"), b + 2);
    // Copying from the left gives rtshoulder lfshoulder's rotation with y and z negated.
    TMirrorPoseEdit mirror(b + 2, EPoseSide::Left);
    ASSERT_TRUE(mirror.Apply(a)) << mirror.Refusal();
    EXPECT_TRUE(test::SameRotation(KeyAt(a, TKeyChannel::OfJoint(Joint(a, "rtshoulder")), b + 2)->Sample.Rotation,
                                   {left.x, -left.y, -left.z, left.w}, 1e-15));
    // The source side gets no key at that frame.
    EXPECT_FALSE(KeyAt(a, TKeyChannel::OfJoint(Joint(a, "lfshoulder")), b + 2));
    // Reverted first, so the mirror the other way starts from the original right-side rotation.
    mirror.Revert(a);
    TMirrorPoseEdit back(b + 2, EPoseSide::Right);
    ASSERT_TRUE(back.Apply(a));
    EXPECT_TRUE(test::SameRotation(KeyAt(a, TKeyChannel::OfJoint(Joint(a, "lfshoulder")), b + 2)->Sample.Rotation,
                                   {right.x, -right.y, -right.z, right.w}, 1e-15));
  }
  TSeqAnimation centre;
  MakeSmall(centre, 1);
  // Without lfshoulder, rtshoulder has no partner left to copy to.
  TDeleteJointEdit(std::string("lfshoulder")).Apply(centre);
  TMirrorPoseEdit refused(3, EPoseSide::Right);
  EXPECT_FALSE(refused.Apply(centre));
  EXPECT_EQ(refused.Refusal(), "no joint of the right side has its partner in the animation");
}

TEST(KeyEdits, EulerAnglesAreTheCurvesAngles) {
  const TEulerZXY angles[] = {{10, 20, 30}, {-170, 45, 5}, {0, -89, 0}, {90, 0, -90}};
  for (const TEulerZXY& e : angles) {
    // The second argument passes the starting angles in radians; each angle must come back within
    // 1e-9 degrees.
    const TEulerZXY back = QuatToEulerZXY(QuatFromEulerZXYDegrees(e.Z, e.X, e.Y), {e.Z * kPi / 180, e.X * kPi / 180, e.Y * kPi / 180});
    EXPECT_NEAR(back.Z * 180 / kPi, e.Z, 1e-9);
    EXPECT_NEAR(back.X * 180 / kPi, e.X, 1e-9);
    EXPECT_NEAR(back.Y * 180 / kPi, e.Y, 1e-9);
  }
  // About z first: Z alone turns about z.
  EXPECT_TRUE(test::SameRotation(QuatFromEulerZXYDegrees(90, 0, 0), About(0, 0, 1, 90), 1e-15));
}

}  // namespace
}  // namespace kalivor

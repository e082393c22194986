// The timeline edits: their properties over the examples, the fuzz seeds that load and the BVH seeds
// that import (mirror and
// reverse twice change nothing, unflip changes no pose, crop keeps the keys in range and the poses,
// knit closes the loop, retime shows the source at every new frame and changes nothing at the same
// rate), then what each edit does on small animations made by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <exception>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "model/SeqAnimation.h"
#include "motion/AnimationCheck.h"
#include "motion/BvhImport.h"
#include "motion/ChannelSampler.h"
#include "motion/FigureMotion.h"
#include "motion/SampleChanges.h"
#include "motion/TimelineEdits.h"
#include "support/AnimDump.h"
#include "support/RotationExpect.h"
#include "support/SampleEdit.h"
#include "support/SeedFiles.h"
#include "support/TestSupport.h"

namespace kalivor {
namespace {

using test::DumpAnimation;

constexpr double kPi = 3.14159265358979323846;

// Builds a unit quaternion (x, y, z, w) for a turn of Degrees about the axis (x, y, z), which must
// have length 1. The half angle is h = Degrees·π/360; for example About(0, 1, 0, 40) = (0, sin
// 20°, 0, cos 20°).
TQuaternion About(double x, double y, double z, double Degrees) {
  const double h = Degrees * kPi / 360;
  return {x * std::sin(h), y * std::sin(h), z * std::sin(h), std::cos(h)};
}

// Sets a joint's rotation at a frame and marks it as a key through HasRotation. A sample whose
// HasRotation stays false is a held value, not a key, which is what the sparse animations below
// rely on.
void Key(TSeqAnimation& a, int32_t Frame, const char* Joint, const TQuaternion& q) {
  test::ChangeSample(a, Frame, Joint, [&](TSeqJoint& s) {
    s.SetRotation(q);
    s.HasRotation = true;
  });
}

// The poses of an animation at any time, with the built-in skeleton.
class TPoser {
 public:
  // The motion is built once, from the animation as it is now; later edits to Anim are not seen,
  // so a poser taken before an edit keeps showing the old animation.
  explicit TPoser(const TSeqAnimation& Anim) { Motion.Rebuild(Anim); }
  // Every call overwrites the same Pose, so the reference returned is only valid until the next
  // At. Comparisons use two posers, or copy the pose first.
  const TPose& At(double T) {
    Motion.Evaluate(T, {}, Pose);
    return Pose;
  }
  const TFigure& Figure() const { return Motion.Figure(); }

 private:
  TFigureMotion Motion;
  TPose Pose;
};

// Compares bit patterns, so it needs exact equality and tells -0 from +0; it is used where an edit
// must copy or negate values exactly.
bool SameBits(const TQuaternion& A, const TQuaternion& B) {
  return std::bit_cast<uint64_t>(A.x) == std::bit_cast<uint64_t>(B.x) &&
         std::bit_cast<uint64_t>(A.y) == std::bit_cast<uint64_t>(B.y) &&
         std::bit_cast<uint64_t>(A.z) == std::bit_cast<uint64_t>(B.z) &&
         std::bit_cast<uint64_t>(A.w) == std::bit_cast<uint64_t>(B.w);
}

// The tolerance is absolute up to magnitude 1 and relative beyond it; for example 100 and
// 100.00005 pass at 1e-6, since the allowance is 1e-6 × 100.00005 ≈ 1e-4.
bool Near(double A, double B, double Tolerance) {
  return std::fabs(A - B) <= Tolerance * std::max({1.0, std::fabs(A), std::fabs(B)});
}

// Every joint at the same place (within Tolerance, relative beyond 1) and turned the same way
// (within Tolerance, whatever the signs of the quaternions).
::testing::AssertionResult SamePose(const TPose& A, const TPose& B, double Tolerance) {
  if (A.Joints.size() != B.Joints.size()) return ::testing::AssertionFailure() << "different joints";
  for (size_t i = 0; i < A.Joints.size(); ++i) {
    const TVec3 &p = A.Joints[i].Position, &q = B.Joints[i].Position;
    if (!Near(p.x, q.x, Tolerance) || !Near(p.y, q.y, Tolerance) || !Near(p.z, q.z, Tolerance))
      return ::testing::AssertionFailure() << "joint " << i << " at (" << p.x << ", " << p.y << ", " << p.z
                                           << ") and (" << q.x << ", " << q.y << ", " << q.z << ") at times "
                                           << A.Time << " and " << B.Time;
    ::testing::AssertionResult turned = test::SameRotation(A.Joints[i].Rotation, B.Joints[i].Rotation, Tolerance);
    // SameRotation's own message is kept and the joint index and both times are appended.
    if (!turned) return turned << " (joint " << i << " at times " << A.Time << " and " << B.Time << ")";
  }
  return ::testing::AssertionSuccess();
}

// The extension comparison is exact, so ".BVH" is not treated as BVH.
bool IsBvh(const std::string& File) { return std::filesystem::path(File).extension() == ".bvh"; }

// A SEQ file as the viewer opens it, or what a BVH file imports to.
bool LoadRebased(TSeqAnimation& Anim, const std::string& File) {
  // BVH files are imported with default options onto the built-in skeleton; any exception reaches
  // the caller, and PropertyInputs catches it for the seeds.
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
  std::vector<std::string> files = test::ExampleAndSeedFiles();
  // The BVH fuzz corpus is found relative to the test data directory.
  const std::filesystem::path bvhSeeds =
      std::filesystem::path(KALIVOR_TEST_DATA_DIR) / ".." / ".." / "fuzz" / "corpus" / "FuzzBvhImport";
  std::vector<std::string> imported;
  // Seeds that throw, or that import to nothing, are left out; only those that import become
  // inputs.
  for (const auto& seed : std::filesystem::directory_iterator(bvhSeeds)) {
    TSeqAnimation anim;
    try {
      if (LoadRebased(anim, seed.path().string())) imported.push_back(seed.path().string());
    } catch (const std::exception&) {
    }
  }
  // Sorted because directory_iterator gives no fixed order, so the files run in the same order
  // every time.
  std::sort(imported.begin(), imported.end());
  files.insert(files.end(), imported.begin(), imported.end());
  return files;
}

// The frame numbers in position order, which is the form the expectations below use.
std::vector<int32_t> FrameNumbers(const TSeqAnimation& Anim) {
  std::vector<int32_t> numbers;
  for (int p = 0; p < Anim.FrameCount(); ++p) numbers.push_back(Anim.FrameNumber(p));
  return numbers;
}

// ---- Properties over the examples and the seeds

struct TProperty {
  const char* Name;
  // Receives a freshly loaded animation that it may edit; the test runner loads a new one for
  // every property.
  std::function<void(TSeqAnimation&)> Check;
};

const TProperty kProperties[] = {
    {"mirror twice changes nothing",
     [](TSeqAnimation& a) {
       const std::string before = DumpAnimation(a);
       TMirrorEdit once, twice;
       ASSERT_TRUE(once.Apply(a));
       // Changed must say exactly whether the first mirror altered anything, including for an
       // animation that is its own mirror.
       EXPECT_EQ(DumpAnimation(a) != before, once.Changed());
       ASSERT_TRUE(twice.Apply(a));
       EXPECT_EQ(DumpAnimation(a), before);
     }},
    {"reverse twice changes nothing",
     [](TSeqAnimation& a) {
       const std::string before = DumpAnimation(a);
       const std::vector<int32_t> numbers = FrameNumbers(a);
       TReverseEdit once, twice;
       ASSERT_TRUE(once.Apply(a));
       EXPECT_EQ(FrameNumbers(a).size(), numbers.size());
       if (!numbers.empty()) {
         // Reversing keeps the number of frames and the first frame number.
         EXPECT_EQ(a.FirstFrameNumber(), numbers.front());
       }
       ASSERT_TRUE(twice.Apply(a));
       EXPECT_EQ(DumpAnimation(a), before);
     }},
    {"unflip changes no pose and leaves no flip",
     [](TSeqAnimation& a) {
       // Built before the edit, so that it keeps the unedited poses.
       TPoser before(a);
       TUnflipEdit unflip;
       ASSERT_TRUE(unflip.Apply(a));
       TPoser after(a);
       // Times half a frame before, on, and a quarter after each frame, so the poses between keys
       // are compared as well as those at the keys.
       for (const int32_t n : FrameNumbers(a))
         for (const double t : {n - 0.5, double(n), n + 0.25}) ASSERT_TRUE(SamePose(before.At(t), after.At(t), 1e-9));
       // After the edit, the animation check may report no finding with the code hemisphere-flip.
       for (const TCheckFinding& f : CheckAnimation(a)) EXPECT_NE(f.Code, "hemisphere-flip") << f.Message;
     }},
    {"crop keeps every key in range bit for bit, and the poses",
     [](TSeqAnimation& a) {
       const int frames = a.FrameCount();
       // With fewer than three frames, the second frame and the one before the last would not
       // leave an inner range to crop to.
       if (frames < 3) return;
       // From between the first two frames (or the second) to between the last two; from the second
       // frame to the one before the last.
       const std::pair<int32_t, int32_t> ranges[] = {
           {static_cast<int32_t>((int64_t{a.FrameNumber(0)} + a.FrameNumber(1) + 1) / 2),
            static_cast<int32_t>((int64_t{a.FrameNumber(frames - 2)} + a.FrameNumber(frames - 1)) / 2)},
           {a.FrameNumber(1), a.FrameNumber(frames - 2)}};
       TSeqAnimation before;
       before.Assign(a);
       for (const auto& [first, last] : ranges) {
         // Each range starts again from the unedited copy.
         a.Assign(before);
         TPoser posesBefore(before);
         TCropEdit crop(first, last);
         ASSERT_TRUE(crop.Apply(a)) << crop.Refusal();
         EXPECT_EQ(a.FirstFrameNumber(), first);
         EXPECT_EQ(a.LastFrameNumber(), last);
         std::vector<TFrameSample> was, is;
         for (int p = 0; p < frames; ++p) {
           const int32_t n = before.FrameNumber(p);
           if (n < first || n > last) continue;
           // Every frame inside the range must survive the crop at its own number.
           const int q = a.FramePosition(n);
           ASSERT_GE(q, 0) << n;
           // A channel keyed before the crop stays keyed after it, at the ends too.
           for (int channel = 0; channel < kFigureChannelCount; ++channel) {
             if (IsFigureKey(channel, *before.FrameAt(p))) {
               EXPECT_TRUE(IsFigureKey(channel, *a.FrameAt(q))) << n;
             }
           }
           before.FrameSamples(p, was);
           a.FrameSamples(q, is);
           // The end frames may gain keys where the crop cuts between keys, so they are compared
           // in full only inside the range. Rotations keyed before must keep their exact bits even
           // at the ends.
           if (n != first && n != last) {
             EXPECT_TRUE(SameFrameChannels(*before.FrameAt(p), *a.FrameAt(q))) << n;
             ASSERT_EQ(was.size(), is.size()) << n;
           }
           for (const TFrameSample& s : was) {
             const std::optional<TSeqJoint> now = a.Sample(q, s.Joint);
             ASSERT_TRUE(now) << n;
             if (n != first && n != last) {
               EXPECT_TRUE(SameSample(s.Sample, *now)) << n << " " << s.Name;
             }
             if (s.Sample.HasRotation) {
               EXPECT_TRUE(SameBits(s.Sample.Rotation, now->Rotation)) << n << " " << s.Name;
             }
           }
         }
         TPoser posesAfter(a);
         // The poses are compared at every frame number the cropped animation has.
         for (const int32_t n : FrameNumbers(a)) ASSERT_TRUE(SamePose(posesBefore.At(n), posesAfter.At(n), 1e-6));
       }
     }},
    {"knit makes the first and last poses equal",
     [](TSeqAnimation& a) {
       if (a.FrameCount() < 2) return;
       TKnitLoopEdit knit(3);
       ASSERT_TRUE(knit.Apply(a)) << knit.Refusal();
       TPoser poses(a);
       // A copy, because the next At overwrites the poser's pose.
       const TPose first = poses.At(a.FirstFrameNumber());
       EXPECT_TRUE(SamePose(first, poses.At(a.LastFrameNumber()), 1e-6));
     }},
    {"retime at the same speed without a rate changes nothing",
     [](TSeqAnimation& a) {
       const std::string before = DumpAnimation(a);
       // Speed 1 and rate 0: no speed change and no new frame rate.
       TRetimeEdit retime(1, 0);
       if (!retime.Apply(a)) return;  // no frames
       EXPECT_FALSE(retime.Changed());
       EXPECT_EQ(DumpAnimation(a), before);
     }},
    {"retime to the rate at which evenly spaced frames stand changes nothing",
     [](TSeqAnimation& a) {
       const std::vector<int32_t> numbers = FrameNumbers(a);
       // Used only for a positive frame rate and a constant gap between frame numbers.
       if (numbers.size() < 2 || !(a.FramesPerSecond > 0)) return;
       // Computed in 64 bits so that the difference of two extreme int32 frame numbers cannot
       // overflow.
       const int64_t gap = int64_t{numbers[1]} - numbers[0];
       for (size_t i = 1; i < numbers.size(); ++i)
         if (int64_t{numbers[i]} - numbers[i - 1] != gap) return;
       const std::string before = DumpAnimation(a);
       // For example, 30 frames per second with frames 0, 3, 6 … gives a gap of 3 and a rate of
       // 10, at which the existing frames already stand.
       TRetimeEdit retime(1, a.FramesPerSecond / static_cast<double>(gap));
       ASSERT_TRUE(retime.Apply(a)) << retime.Refusal();
       EXPECT_FALSE(retime.Changed());
       EXPECT_EQ(DumpAnimation(a), before);
     }},
    {"retime shows the animation at every new frame as it was at the frame's source time",
     [](TSeqAnimation& a) {
       TSeqAnimation source;
       source.Assign(a);
       TPoser posesBefore(source);
       const double first = source.FirstFrameNumber(), last = source.LastFrameNumber();
       // Speeds 2 and 0.5 without a rate, then a third of the rate at speed 1, then half the rate
       // at speed 1.5.
       const std::pair<double, double> retimes[] = {{2, 0}, {0.5, 0}, {1, source.FramesPerSecond / 3}, {1.5, source.FramesPerSecond / 2}};
       for (const auto& [speed, rate] : retimes) {
         SCOPED_TRACE("speed " + std::to_string(speed) + ", rate " + std::to_string(rate));
         TSeqAnimation b;
         b.Assign(source);
         TRetimeEdit retime(speed, rate);
         if (!retime.Apply(b)) continue;  // beyond the sample limit (a seed with a long gap)
         EXPECT_EQ(b.FirstFrameNumber(), source.FirstFrameNumber());
         // The end is first + ceil((last - first) / speed). The 1e-9 stops an exact quotient such
         // as 8 / 2 = 4 from rounding up past it; for frames 1 to 9 at speed 1.5, ceil(5.33) = 6
         // gives 7.
         EXPECT_EQ(b.LastFrameNumber(), static_cast<int32_t>(first + std::ceil((last - first) / speed - 1e-9)));
         TPoser posesAfter(b);
         for (const int32_t u : FrameNumbers(b)) {
           // New frame u shows source time first + (u - first) · speed; for example speed 1.5 and
           // u = 4 give 1 + 4.5 = 5.5.
           const double t = first + (u - first) * speed;
           ASSERT_TRUE(SamePose(posesBefore.At(t), posesAfter.At(u), 1e-6)) << "frame " << u;
         }
       }
     }},
};

TEST(TimelineEdits, PropertiesHoldOnTheExamplesAndTheSeeds) {
  const std::vector<std::string> files = PropertyInputs();
  // At least 10 inputs, 3 of them BVH, so that an empty or misplaced corpus cannot pass by
  // checking nothing.
  ASSERT_GE(files.size(), 10u);
  EXPECT_GE(std::count_if(files.begin(), files.end(), IsBvh), 3);
  for (const std::string& file : files) {
    for (const TProperty& property : kProperties) {
      SCOPED_TRACE(std::filesystem::path(file).filename().string() + ": " + property.Name);
      TSeqAnimation a;
      // Each property gets its own fresh load, so no property sees another's edits.
      ASSERT_TRUE(LoadRebased(a, file));
      property.Check(a);
    }
  }
}

// ---- Each edit on small animations

// Binary: frames 1, 3, 5, 7, 9; the pelvis keyed at 1, 5 and 9 turning about y by 0, 40 and 80
// degrees (samples without keys at 3 and 7); the neck keyed at 9 only; the figure's location x
// keyed at 1 (0) and 9 (8).
void MakeSparse(TSeqAnimation& a) {
  a.Clear();
  a.FileKind = 1;
  a.EndGroupCount = 4;
  a.FindOrAddJoint("pelvis").HasRotation = true;
  a.FindOrAddJoint("neck").HasRotation = true;
  // Every odd frame gets a pelvis sample without a key, and the keys at 1, 5 and 9 are then set
  // over three of them.
  for (int32_t n = 1; n <= 9; n += 2) test::AddSample(a, n, "pelvis");
  for (const int32_t n : {1, 5, 9}) Key(a, n, "pelvis", About(0, 1, 0, 10 * (n - 1)));
  Key(a, 9, "neck", About(1, 0, 0, 30));
  TSeqFrame& first = *a.FindFrame(1);
  first.HasLocationX = true;
  TSeqFrame& last = *a.FindFrame(9);
  last.LocationX = 8;
  last.HasLocationX = true;
}

TEST(TimelineEdits, CropAddsKeysWhereTheRangeCutsBetweenKeys) {
  TSeqAnimation a;
  MakeSparse(a);
  const std::string whole = DumpAnimation(a);
  TCropEdit crop(3, 7);
  ASSERT_TRUE(crop.Apply(a));
  EXPECT_EQ(FrameNumbers(a), (std::vector<int32_t>{3, 5, 7}));
  // The pelvis at 3 lies a quarter of the way from 1 to 9 and halfway between its keys at 1 and 5:
  // 0° to 40° gives 20°, and 7 gives 60° the same way.
  EXPECT_TRUE(test::SameRotation(a.FindFrameJoint(3, "pelvis")->Rotation, About(0, 1, 0, 20)));
  EXPECT_TRUE(a.FindFrameJoint(3, "pelvis")->HasRotation);
  EXPECT_TRUE(test::SameRotation(a.FindFrameJoint(7, "pelvis")->Rotation, About(0, 1, 0, 60)));
  // The neck's key after the range holds back to 7; before the range it had none.
  EXPECT_TRUE(test::SameRotation(a.FindFrameJoint(7, "neck")->Rotation, About(1, 0, 0, 30)));
  EXPECT_FALSE(a.FindFrameJoint(3, "neck"));
  // The location x is interpolated between 0 at frame 1 and 8 at frame 9: at 3 it is 2, and at 7
  // it is 6.
  EXPECT_EQ(a.FindFrame(3)->LocationX, 2);
  EXPECT_TRUE(a.FindFrame(3)->HasLocationX);
  EXPECT_EQ(a.FindFrame(7)->LocationX, 6);
  EXPECT_FALSE(a.FindFrame(5)->HasLocationX);
  // Revert brings back the exact dump taken before Apply.
  crop.Revert(a);
  EXPECT_EQ(DumpAnimation(a), whole);

  // Ends where the animation has no frame: frames are made there.
  TCropEdit between(2, 8);
  ASSERT_TRUE(between.Apply(a));
  EXPECT_EQ(FrameNumbers(a), (std::vector<int32_t>{2, 3, 5, 7, 8}));
  // Frame 2 lies a quarter of the way from the 0° key to the 40° key, so 10°; x at 8 is 7/8 of the
  // way from 0 to 8, so 7.
  EXPECT_TRUE(test::SameRotation(a.FindFrameJoint(2, "pelvis")->Rotation, About(0, 1, 0, 10)));
  EXPECT_EQ(a.FindFrame(8)->LocationX, 7);
  between.Revert(a);
  EXPECT_EQ(DumpAnimation(a), whole);

  // The whole animation: nothing to do.
  TCropEdit all(-5, 100);
  ASSERT_TRUE(all.Apply(a));
  // The range covers every frame: Apply succeeds and reports no change.
  EXPECT_FALSE(all.Changed());
  EXPECT_EQ(DumpAnimation(a), whole);
}

TEST(TimelineEdits, CropRefusesRangesWithoutFrames) {
  TSeqAnimation a;
  MakeSparse(a);
  const std::string whole = DumpAnimation(a);
  const std::pair<TCropEdit, const char*> cases[] = {
      {TCropEdit(8, 2), "the range 8:2 ends before it begins"},
      {TCropEdit(10, 20), "no frame lies in the range 10:20 (the frames run from 1 to 9)"},
      {TCropEdit(-9, 0), "no frame lies in the range -9:0 (the frames run from 1 to 9)"},
  };
  // Each refused crop leaves the animation untouched, as the dump after the loop shows.
  for (auto [crop, message] : cases) {
    EXPECT_FALSE(crop.Apply(a));
    EXPECT_EQ(crop.Refusal(), message);
  }
  EXPECT_EQ(DumpAnimation(a), whole);
  TSeqAnimation empty;
  empty.Clear();
  TCropEdit crop(1, 2);
  EXPECT_FALSE(crop.Apply(empty));
  EXPECT_EQ(crop.Refusal(), "the animation has no frames");
}

TEST(TimelineEdits, ReverseMovesEachFrameToTheOtherEnd) {
  TSeqAnimation a;
  MakeSparse(a);
  a.RemoveFrame(a.FramePosition(3));  // frames 1, 5, 7, 9
  TReverseEdit reverse;
  ASSERT_TRUE(reverse.Apply(a));
  EXPECT_TRUE(reverse.Changed());
  // Each number n becomes first + last - n = 10 - n: 1, 5, 7, 9 become 9, 5, 3, 1.
  EXPECT_EQ(FrameNumbers(a), (std::vector<int32_t>{1, 3, 5, 9}));
  EXPECT_TRUE(test::SameRotation(a.FindFrameJoint(1, "neck")->Rotation, About(1, 0, 0, 30)));
  EXPECT_TRUE(test::SameRotation(a.FindFrameJoint(9, "pelvis")->Rotation, About(0, 1, 0, 0)));
  // The neck key and x = 8 move from 9 to 1, and the pelvis's 0° key moves from 1 to 9.
  EXPECT_EQ(a.FindFrame(1)->LocationX, 8);

  // Frames that mirror each other already: nothing changes.
  TSeqAnimation palindrome;
  palindrome.Clear();
  // The rotations 0°, 30°, 0° read the same in either direction, so reversing leaves the animation
  // as it was.
  for (const int32_t n : {1, 2, 3}) Key(palindrome, n, "pelvis", About(0, 1, 0, n == 2 ? 30 : 0));
  const std::string before = DumpAnimation(palindrome);
  TReverseEdit still;
  ASSERT_TRUE(still.Apply(palindrome));
  EXPECT_FALSE(still.Changed());
  EXPECT_EQ(DumpAnimation(palindrome), before);
}

TEST(TimelineEdits, MirroredNamesKeepTheirLetterCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"rtshoulder", "lfshoulder"}, {"LfEar", "RtEar"}, {"RTHIP", "LFHIP"}, {"lFtoes", "rTtoes"},
      {"head", "head"},             {"obj2", "obj2"},   {"rtfoo", "rtfoo"}, {"rt", "rt"},
      {"", ""},                     {"lfbreast", "rtbreast"}};
  // An lf or rt prefix swaps sides and keeps each letter's case. Names without a side, "rtfoo",
  // bare "rt" and the empty name stay as they are.
  for (const auto& [name, mirrored] : cases) EXPECT_EQ(MirroredJointName(name), mirrored) << name;
}

TEST(TimelineEdits, MirrorSwapsSidesAndReflectsValues) {
  TSeqAnimation a;
  a.Clear();
  a.FileKind = 2;
  // The joints keep their order after mirroring and only their names change, as the expected list
  // below shows.
  for (const char* name : {"rtelbow", "LFELBOW", "rtknee", "back"}) a.FindOrAddJoint(name).HasRotation = true;
  test::ChangeSample(a, 0, "rtelbow", [](TSeqJoint& s) {
    s.Rotation = {0.1, 0.2, 0.3, 0.9};
    s.Location = {1, 2, 3};
    s.HasRotation = true;
  });
  test::ChangeSample(a, 0, "back", [](TSeqJoint& s) {
    s.Rotation = {0.5, 0, -0.25, 0.75};
    s.HasRotation = true;
  });
  test::AddSample(a, 0, "LFELBOW");
  // Mirroring renames the frame's sample in its own spelling, RTKNEE to LFKNEE, not to the joint's
  // spelling.
  test::AddSample(a, 1, "RTKNEE");  // spelt otherwise in its frame
  TSeqFrame& f = *a.FindFrame(0);
  f.RotationW = 0.5f;
  f.RotationX = 0.5f;
  f.RotationY = 0.5f;
  f.RotationZ = -0.5f;
  f.LocationX = 4;
  f.LocationY = 5;

  TMirrorEdit mirror;
  ASSERT_TRUE(mirror.Apply(a));
  EXPECT_TRUE(mirror.Changed());
  std::vector<std::string> names;
  for (int j = 0; j < a.JointCount(); ++j) names.push_back(a.JointName(j));
  EXPECT_EQ(names, (std::vector<std::string>{"lfelbow", "RTELBOW", "lfknee", "back"}));
  const TSeqJoint elbow = *a.FindFrameJoint(0, "lfelbow");
  // Rotations are reflected across the x plane: x and w are kept, y and z are negated, and
  // location x changes sign.
  EXPECT_TRUE(SameBits(elbow.Rotation, TQuaternion{0.1, -0.2, -0.3, 0.9}));
  EXPECT_EQ(elbow.Location.x, -1);
  EXPECT_EQ(elbow.Location.y, 2);
  const TSeqJoint back = *a.FindFrameJoint(0, "back");
  // The back's y component of 0 stays a positive zero after mirroring.
  EXPECT_TRUE(SameBits(back.Rotation, TQuaternion{0.5, 0, 0.25, 0.75})) << "a zero keeps its sign";
  EXPECT_EQ(test::FrameSampleNames(a, 1), std::vector<std::string>{"LFKNEE"});
  EXPECT_EQ(f.RotationW, 0.5f);
  EXPECT_EQ(f.RotationX, 0.5f);
  // The frame's rotation (w, x, y, z) = (0.5, 0.5, 0.5, -0.5) becomes (0.5, 0.5, -0.5, 0.5),
  // following the same rule as the joints.
  EXPECT_EQ(f.RotationY, -0.5f);
  EXPECT_EQ(f.RotationZ, 0.5f);
  EXPECT_EQ(a.FindFrame(0)->LocationX, -4);
  EXPECT_EQ(a.FindFrame(0)->LocationY, 5);
}

TEST(TimelineEdits, RetimeMakesNewFramesFromTheSourceTimes) {
  TSeqAnimation a;
  MakeSparse(a);  // frames 1, 3, 5, 7, 9
  const std::string whole = DumpAnimation(a);

  // One and a half times as fast, the animation's own frames moved: 1 -> 1 (carried), 3 -> 2
  // (source 2.5), 5 -> 4 (5.5), 7 -> 5 (carried), and the end at 1 + ceil(8 / 1.5) = 7 (source 10,
  // the last pose held). New frames get keys of every channel that has keys; the keys at 5 and 9,
  // which no frame carries, leave keys around them: the pelvis at 5 gets one though carried.
  TRetimeEdit faster(1.5, 0);
  ASSERT_TRUE(faster.Apply(a));
  EXPECT_EQ(FrameNumbers(a), (std::vector<int32_t>{1, 2, 4, 5, 7}));
  // Frame 2 shows source 2.5, 1.5/4 of the way from 0° to 40°, so 15°; frame 4 shows 5.5, which
  // gives 45°.
  EXPECT_TRUE(test::SameRotation(a.FindFrameJoint(2, "pelvis")->Rotation, About(0, 1, 0, 15)));
  EXPECT_TRUE(test::SameRotation(a.FindFrameJoint(4, "pelvis")->Rotation, About(0, 1, 0, 45)));
  EXPECT_TRUE(a.FindFrameJoint(5, "pelvis")->HasRotation);
  EXPECT_TRUE(test::SameRotation(a.FindFrameJoint(5, "pelvis")->Rotation, About(0, 1, 0, 60)));
  EXPECT_TRUE(test::SameRotation(a.FindFrameJoint(7, "pelvis")->Rotation, About(0, 1, 0, 80)));
  EXPECT_TRUE(a.FindFrameJoint(2, "neck")->HasRotation);
  // Source 5.5 on x from 0 at 1 to 8 at 9 gives 4.5; frame 5 shows source 7, so 6.
  EXPECT_EQ(a.FindFrame(4)->LocationX, 4.5f);
  EXPECT_EQ(a.FindFrame(5)->LocationX, 6);
  EXPECT_TRUE(a.FindFrame(5)->HasLocationX);
  faster.Revert(a);
  EXPECT_EQ(DumpAnimation(a), whole);

  // 10 frames per second of a binary SEQ: every third frame number, and the end. Frames 1, 7 and 9
  // stand where old ones stood and carry them over; the pelvis's key at 5, which no frame carries,
  // leaves keys at 4 and 7.
  TRetimeEdit tenPerSecond(1, 10);
  ASSERT_TRUE(tenPerSecond.Apply(a));
  EXPECT_EQ(FrameNumbers(a), (std::vector<int32_t>{1, 4, 7, 9}));
  // Frame 4 shows source 4, three quarters of the way from the 0° key to the 40° key, so 30°.
  EXPECT_TRUE(test::SameRotation(a.FindFrameJoint(4, "pelvis")->Rotation, About(0, 1, 0, 30)));
  EXPECT_TRUE(a.FindFrameJoint(7, "pelvis")->HasRotation);
  EXPECT_TRUE(test::SameRotation(a.FindFrameJoint(7, "pelvis")->Rotation, About(0, 1, 0, 60)));
  tenPerSecond.Revert(a);
  EXPECT_EQ(DumpAnimation(a), whole);

  // Half as fast: the frames spread out, keys and all; nothing is made.
  TRetimeEdit slower(0.5, 0);
  ASSERT_TRUE(slower.Apply(a));
  // At half speed frame n moves to 1 + 2(n - 1). Frame 5 came from the unkeyed sample at 3, so it
  // has no key.
  EXPECT_EQ(FrameNumbers(a), (std::vector<int32_t>{1, 5, 9, 13, 17}));
  EXPECT_FALSE(a.FindFrameJoint(5, "pelvis")->HasRotation);
  slower.Revert(a);
  EXPECT_EQ(DumpAnimation(a), whole);
}

TEST(TimelineEdits, RetimeStaysWithinTheSampleLimitAndTheFrameRate) {
  TSeqAnimation a;
  MakeSparse(a);
  const std::string whole = DumpAnimation(a);
  // The limit counts samples, frames times joints, across both joints of MakeSparse.
  a.SampleLimit = 20;  // 2 joints: 10 frames at most
  struct TCase {
    double Speed, Rate;
    const char* Refusal;
  };
  const TCase cases[] = {
      {0.5, 30, "the retimed animation would hold 18 frames of 2 joints, more than the limit of 20 samples"},
      {1, 60, "at most 30 frames per second fit the frame numbers of this animation, not 60"},
      {0, 0, "the speed must be a number above 0"},
      {-1, 0, "the speed must be a number above 0"},
      {1e-9, 0, "the retimed animation would end beyond frame 2147483647"},
      {1, 60.5, "at most 30 frames per second fit the frame numbers of this animation, not 60.5"},
  };
  // The messages write "." whatever the process's locale.
  const test::TCLocaleGuard comma("de_DE.UTF-8");
  for (const TCase& c : cases) {
    TRetimeEdit retime(c.Speed, c.Rate);
    EXPECT_FALSE(retime.Apply(a)) << c.Refusal;
    EXPECT_EQ(retime.Refusal(), c.Refusal);
  }
  EXPECT_EQ(DumpAnimation(a), whole);
  TRetimeEdit fits(1, 30);  // 9 frames
  // At 30 frames per second every frame number from 1 to 9 gets a frame: 9 frames of 2 joints, 18
  // samples, within the limit of 20.
  EXPECT_TRUE(fits.Apply(a));
  EXPECT_EQ(a.FrameCount(), 9);
}

// However few frames a second are asked for, the first and the last frame stay and nothing else
// is made: a rate far below one frame a second once never reached the end.
TEST(TimelineEdits, RetimeAtVeryLowRatesKeepsTheEnds) {
  struct TCase {
    double Rate;
    std::vector<int32_t> Frames;
  };
  const TCase cases[] = {
      {7.5, {1, 5, 9}}, {3.75, {1, 9}}, {1, {1, 9}}, {1e-12, {1, 9}}, {1e-300, {1, 9}},
      {std::numeric_limits<double>::denorm_min(), {1, 9}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Rate);
    TSeqAnimation a;
    MakeSparse(a);
    TRetimeEdit retime(1, c.Rate);
    ASSERT_TRUE(retime.Apply(a)) << retime.Refusal();
    EXPECT_EQ(FrameNumbers(a), c.Frames);
  }
}

TEST(TimelineEdits, KnitBlendsTheLastFramesTowardsTheFirstPose) {
  TSeqAnimation a;
  a.Clear();
  a.FileKind = 1;
  for (int32_t n = 1; n <= 5; ++n) Key(a, n, "pelvis", About(0, 1, 0, 10 * n));
  const std::string whole = DumpAnimation(a);
  TKnitLoopEdit knit(2);
  ASSERT_TRUE(knit.Apply(a));
  // From frame 3 (weight 0) to frame 5 (weight 1): frame 4 halfway, 3u^2 - 2u^3 = 0.5.
  EXPECT_TRUE(test::SameRotation(a.FindFrameJoint(3, "pelvis")->Rotation, About(0, 1, 0, 30)));
  // Frame 4 is halfway from its own 40° towards the first pose's 10°, so 25°; frame 5 becomes the
  // first pose.
  EXPECT_TRUE(test::SameRotation(a.FindFrameJoint(4, "pelvis")->Rotation, About(0, 1, 0, 25)));
  EXPECT_TRUE(test::SameRotation(a.FindFrameJoint(5, "pelvis")->Rotation, About(0, 1, 0, 10)));
  knit.Revert(a);
  EXPECT_EQ(DumpAnimation(a), whole);

  TKnitLoopEdit all(99);  // all frames but the first
  ASSERT_TRUE(all.Apply(a));
  // From frame 1 to 5: frame 2 at u = 1/4, weight 3/16 - 2/64 = 0.15625, from 20 towards 10 degrees.
  EXPECT_TRUE(test::SameRotation(a.FindFrameJoint(2, "pelvis")->Rotation, About(0, 1, 0, 18.4375)));
  TKnitLoopEdit none(0);
  // Zero frames to blend is refused.
  EXPECT_FALSE(none.Apply(a));
  EXPECT_EQ(none.Refusal(), "the number of frames to blend must be 1 or more");
}

TEST(TimelineEdits, UnflipNegatesTheKeysThatPointAway) {
  TSeqAnimation a;
  a.Clear();
  a.FileKind = 1;
  const TQuaternion q = About(0, 1, 0, 40);
  Key(a, 1, "pelvis", q);
  Key(a, 2, "pelvis", {-q.x, -q.y, -q.z, -q.w});
  Key(a, 3, "pelvis", {-q.x, -q.y, -q.z, -q.w});
  test::ChangeSample(a, 4, "pelvis", [](TSeqJoint& s) { s.Rotation = {0, 0, 0, -1}; });  // no key
  for (const int32_t n : {1, 2}) {
    TSeqFrame& f = a.FindOrAddFrame(n);
    f.HasRotation = true;
    f.RotationW = n == 1 ? 1.0f : -1.0f;
  }
  const std::string whole = DumpAnimation(a);
  TUnflipEdit unflip;
  ASSERT_TRUE(unflip.Apply(a));
  // The three negated values are the pelvis keys at 2 and 3 and the frame rotation at 2; the
  // pelvis at 1 and the frame at 1 already point the same way as the first key.
  EXPECT_EQ(unflip.NegatedCount(), 3u);
  for (const int32_t n : {1, 2, 3}) EXPECT_TRUE(SameBits(a.FindFrameJoint(n, "pelvis")->Rotation, q)) << n;
  // The sample at 4 is not a key, so its w of -1 is left alone.
  EXPECT_EQ(a.FindFrameJoint(4, "pelvis")->Rotation.w, -1) << "not a key";
  EXPECT_EQ(a.FindFrame(2)->RotationW, 1.0f);
  unflip.Revert(a);
  EXPECT_EQ(DumpAnimation(a), whole);
}

TEST(TimelineEdits, DropUntaggedDeletesTheJointsOutsideTheTags) {
  TSeqAnimation a;
  a.Clear();
  a.FileKind = 1;
  for (const char* name : {"pelvis", "hair", "camera", "Head"}) Key(a, 1, name, About(0, 1, 0, 10));
  const std::string whole = DumpAnimation(a);
  // Tag set 30 keeps pelvis and Head, found regardless of letter case; 42 also keeps hair; camera
  // is dropped in both, from the joint list and from the frame's samples.
  const std::pair<int, std::vector<std::string>> cases[] = {{30, {"pelvis", "Head"}}, {42, {"pelvis", "hair", "Head"}}};
  for (const auto& [tags, kept] : cases) {
    TDropUntaggedEdit drop(tags);
    ASSERT_TRUE(drop.Apply(a));
    std::vector<std::string> names;
    for (int j = 0; j < a.JointCount(); ++j) names.push_back(a.JointName(j));
    EXPECT_EQ(names, kept) << tags;
    EXPECT_EQ(test::FrameSampleNames(a, 1), kept) << tags;
    drop.Revert(a);
    EXPECT_EQ(DumpAnimation(a), whole) << tags;
  }
  TDropUntaggedEdit odd(31);
  EXPECT_FALSE(odd.Apply(a));
  // Any tag set other than 30 or 42 is refused.
  EXPECT_EQ(odd.Refusal(), "the tag set must be 30 or 42, not 31");
}

}  // namespace
}  // namespace kalivor

// SEQ -> BVH -> SEQ: the pose of the imported animation equals the original's at every frame of the
// BVH (rotations within 1e-5 per component up to sign, positions within 1e-6 m), for both examples
// and for generated animations; a BVH that Kalivor wrote imports without rest correction.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "geometry/JointTags.h"
#include "model/SeqAnimation.h"
#include "motion/BvhExport.h"
#include "motion/BvhImport.h"
#include "motion/BvhReader.h"
#include "motion/EulerAngles.h"
#include "motion/FigureMotion.h"
#include "support/RotationExpect.h"

namespace kalivor {
namespace {

constexpr double kRotationTolerance = 1e-5;
constexpr double kPositionTolerance = 1e-6;
constexpr double kPi = 3.14159265358979323846;

// Writes a rotation-only sample for Joint at Frame. The tests below pass {} for a default
// quaternion or an explicit x, y, z, w value such as {0, 0, 0, 1}.
void Key(TSeqAnimation& Anim, int32_t Frame, const std::string& Joint, const TQuaternion& q) {
  TSeqJoint sample;
  sample.SetRotation(q);
  sample.SetHasRotation(true);
  Anim.SetFrameJoint(Frame, Joint, sample);
}

// Compare only ever raises these errors, so a fresh TRoundTrip starts them at zero.
// GeneratedAnimations reuses one as a summary, where Frames is summed and Joints is the largest
// count.
struct TRoundTrip {
  double RotationError = 0;  // largest component difference, up to sign
  double PositionError = 0;  // largest coordinate difference, metres
  int Frames = 0;
  int Joints = 0;
  TBvhImportReport Report;
};

// q and -q are the same rotation, so b is compared both as it is and negated, and the smaller of
// the two largest differences counts. For example, a = (0, 0, 0, 1) and b = (0, 0, 0, -1) give
// plus = 2 and minus = 0, so the result is 0.
double RotationDifference(const TQuaternion& a, const TQuaternion& b) {
  const double plus = std::max({std::fabs(a.x - b.x), std::fabs(a.y - b.y), std::fabs(a.z - b.z), std::fabs(a.w - b.w)});
  const double minus = std::max({std::fabs(a.x + b.x), std::fabs(a.y + b.y), std::fabs(a.z + b.z), std::fabs(a.w + b.w)});
  return std::min(plus, minus);
}

// Takes the largest absolute coordinate difference rather than the Euclidean distance, which
// matches the per-coordinate tolerance.
double PositionDifference(const TVec3& a, const TVec3& b) {
  return std::max({std::fabs(a.x - b.x), std::fabs(a.y - b.y), std::fabs(a.z - b.z)});
}

// Compares the pose of Original (with the export's conventions) at the time of every BVH frame with
// the pose of Imported (without conventions) at its frame of the same position.
void Compare(const TFigureMotion& Original, const TBvhExportOptions& Options, const TSeqAnimation& Imported,
             TRoundTrip& Result) {
  // The imported animation goes through the same TFigureMotion path as the original, so both poses
  // come from the same evaluation code.
  TFigureMotion imported;
  imported.Rebuild(Imported);
  // Gives the number of original frames per BVH frame. A generated text animation at 1000 fps
  // exported at 30 fps gives step = 33.33, so BVH frame k lands at FirstFrame + 33.33k, between
  // the keys.
  const double step = Original.Keys().FramesPerSecond() / Options.FramesPerSecond;
  TPose a, b;
  for (int k = 0; k < Imported.FrameCount(); ++k) {
    // Only the original side gets the export's conventions; the imported side gets none. Whatever
    // the export applied must therefore already be in the file's numbers.
    Original.Evaluate(Original.FirstFrame() + k * step, Options.Conventions, a);
    imported.Evaluate(Imported.FrameNumber(k), {}, b);
    for (int j = 0; j < Original.Figure().Count(); ++j) {
      // Unplaced joints are skipped, since the import folds them away instead of keeping them as
      // joints.
      if (!Original.Figure().Joint(j).Placed) continue;
      // Joints are matched by name because the imported figure's order may differ from the
      // original's. A placed joint that is missing fails the ASSERT and leaves Compare at once.
      const int at = imported.Figure().IndexOf(Original.Figure().Joint(j).Name);
      ASSERT_GE(at, 0) << Original.Figure().Joint(j).Name;
      // The original pose is indexed by j and the imported pose by its own index at.
      const TJointPose& pa = a.Joints[static_cast<size_t>(j)];
      const TJointPose& pb = b.Joints[static_cast<size_t>(at)];
      Result.RotationError = std::max(Result.RotationError, RotationDifference(pa.Rotation, pb.Rotation));
      Result.PositionError = std::max(Result.PositionError, PositionDifference(pa.Position, pb.Position));
    }
  }
  // Both counts come from the imported side: the frames compared and the joints of its figure.
  Result.Frames = Imported.FrameCount();
  Result.Joints = imported.Figure().Count();
}

// Builds the motion, writes BVH text, parses it and imports it against DefaultSkeleton with the
// requested Kind, then measures the errors. When Out is given, it also receives a copy of the
// imported animation.
TRoundTrip RoundTrip(const TSeqAnimation& Anim, const TBvhExportOptions& Options, uint8_t Kind, TSeqAnimation* Out = nullptr) {
  TFigureMotion original;
  original.Rebuild(Anim);
  const TBvhFile file = ReadBvh(BvhText(original, Options));
  TSeqAnimation imported;
  TBvhImportOptions import;
  import.Kind = Kind;
  TRoundTrip result;
  // The import report is kept so the tests can check how the file was recognised: names, unit,
  // corrections and folded joints.
  result.Report = ImportBvh(file, DefaultSkeleton(), import, imported);
  Compare(original, Options, imported, result);
  if (Out) Out->Assign(imported);
  return result;
}

void LoadExample(TSeqAnimation& Anim, const char* Name) {
  // The path is built from KALIVOR_SOURCE_DIR, so the examples are found whatever the working
  // directory is.
  Anim.LoadFromFile(std::string(KALIVOR_SOURCE_DIR) + "/examples/" + Name);
  Anim.RebaseFrameNumbers();
}

void Print(const char* What, const TRoundTrip& r) {
  // Prints for information only; it makes no assertion.
  std::printf("[ figures  ] %s: %d frames x %d joints, rotation error %.3g, position error %.3g m\n", What, r.Frames,
              r.Joints, r.RotationError, r.PositionError);
}

TEST(BvhRoundTrip, Examples) {
  struct TExample {
    const char* File;
    uint8_t Kind;
    double Rate;
  };
  // The text example has keys every 100 ms: at 30 frames per second the BVH frames fall between them.
  const TExample examples[] = {{"wave-binary.seq", 1, 30}, {"walk-text.seq", 2, 30}, {"walk-text.seq", 2, 10},
                               {"wave-binary.seq", 2, 30}};
  for (const TExample& e : examples) {
    TSeqAnimation anim;
    LoadExample(anim, e.File);
    TBvhExportOptions options;
    options.FramesPerSecond = e.Rate;
    const TRoundTrip r = RoundTrip(anim, options, e.Kind);
    const std::string what = std::string(e.File) + " at " + std::to_string(static_cast<int>(e.Rate)) + " fps to " +
                             (e.Kind == 1 ? "binary" : "text");
    Print(what.c_str(), r);
    // More than one frame makes sure the comparison covered motion and not just a single pose.
    EXPECT_GT(r.Frames, 1) << what;
    EXPECT_LE(r.RotationError, kRotationTolerance) << what;
    EXPECT_LE(r.PositionError, kPositionTolerance) << what;
    // These four checks together say that a file Kalivor wrote is recognised as its own: SEQ
    // names, centimetres, nothing corrected and nothing folded.
    EXPECT_EQ(r.Report.Names, EBvhNames::Seq) << what;
    EXPECT_EQ(r.Report.Unit, EBvhUnit::Centimetres) << what;
    EXPECT_EQ(r.Report.CorrectedJoints, 0) << what;
    EXPECT_TRUE(r.Report.Folded.empty()) << what;
  }
}

// A random animation: some of the joint tags (the pelvis not always), sparse rotation keys among
// which exact quarter turns about x (the lock of the Z X Y angles) and half turns, figure location
// and rotation keys on some frames.
void Generate(TSeqAnimation& Anim, uint32_t Seed, uint8_t Kind) {
  // Seeded per call, so a failing seed printed by GeneratedAnimations reproduces the same
  // animation.
  std::mt19937 random(Seed);
  std::uniform_real_distribution<double> unit(-1, 1);
  Anim.Clear();
  Anim.FileKind = Kind;
  // Kind 1 counts frames at 30 fps from 1, one apart. Kind 2 counts at 1000 fps from 0, 33 apart,
  // so its frame numbers are milliseconds.
  Anim.FramesPerSecond = Kind == 1 ? 30 : 1000;
  const int32_t first = Kind == 1 ? 1 : 0;
  const int32_t spacing = Kind == 1 ? 1 : 33;
  // Gives 20 to 59 frames. For example, kind 2 with 20 frames ends at 0 + 33 × 19 = 627.
  const int frames = 20 + static_cast<int>(random() % 40);
  const int32_t last = first + spacing * (frames - 1);
  // Picks a random frame on the grid; the same frame can be picked more than once.
  auto frameAt = [&] { return first + spacing * static_cast<int32_t>(random() % static_cast<uint32_t>(frames)); };
  auto rotation = [&]() -> TQuaternion {
    // One time in six this gives a gimbal-locked rotation (X = ±90°) and one time in six a half
    // turn. The other four in six give a random unit quaternion.
    switch (random() % 6) {
      case 0: return QuatFromEuler({EAxis::Z, EAxis::X, EAxis::Y}, {unit(random) * kPi, (random() % 2 ? 0.5 : -0.5) * kPi, unit(random) * kPi});
      case 1: return {0, 1, 0, 0};  // half a turn about y
      default: {
        TQuaternion q{unit(random), unit(random), unit(random), unit(random)};
        // Four uniform components in [-1, 1] are not unit length, so the quaternion is normalised.
        QuatNormalise(q);
        return q;
      }
    }
  };
  // Adding the first and last frames fixes the animation's span whatever frames the keys land on.
  Anim.FindOrAddFrame(first);
  Anim.FindOrAddFrame(last);
  // Starting at 1 leaves out tag 0 one time in three. The skip below then drops each tag one time
  // in four.
  for (int tag = random() % 3 == 0 ? 1 : 0; tag < JointTagCount; ++tag) {
    if (random() % 4 == 0) continue;
    const std::string name(JointTagNames[static_cast<size_t>(tag)]);
    // The joint is flagged for rotation even when keys comes out as 0, so joints without any keys
    // are exercised too.
    Anim.FindOrAddJoint(name).SetHasRotation(true);
    const int keys = static_cast<int>(random() % 5);
    for (int k = 0; k < keys; ++k) Key(Anim, frameAt(), name, rotation());
  }
  for (int k = 0; k < 6; ++k) {
    TSeqFrame& frame = Anim.FindOrAddFrame(frameAt());
    // Each component's Has flag is drawn on its own, so a value may be written but left unflagged.
    frame.LocationX = static_cast<float>(unit(random));
    frame.HasLocationX = random() % 2 == 0;
    // The ranges are x in [-1, 1], y in [-0.3, 0.3] and z in [-2, 2].
    frame.LocationY = static_cast<float>(unit(random) * 0.3);
    frame.HasLocationY = random() % 2 == 0;
    frame.LocationZ = static_cast<float>(unit(random) * 2);
    frame.HasLocationZ = random() % 2 == 0;
    if (random() % 2 == 0) {
      const TQuaternion q = rotation();
      // The figure rotation is stored as floats, so the original is already single precision.
      frame.RotationW = static_cast<float>(q.w);
      frame.RotationX = static_cast<float>(q.x);
      frame.RotationY = static_cast<float>(q.y);
      frame.RotationZ = static_cast<float>(q.z);
      frame.HasRotation = true;
    }
  }
}

TEST(BvhRoundTrip, GeneratedAnimations) {
  TRoundTrip worst;
  int animations = 0;
  // 40 seeds with 2 kinds each make 80 animations.
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    for (const uint8_t kind : {1, 2}) {
      TSeqAnimation anim;
      Generate(anim, seed, kind);
      // Uses default export options and imports with the same kind the animation was generated
      // with.
      const TRoundTrip r = RoundTrip(anim, {}, kind);
      EXPECT_LE(r.RotationError, kRotationTolerance) << "seed " << seed << " kind " << int{kind};
      EXPECT_LE(r.PositionError, kPositionTolerance) << "seed " << seed << " kind " << int{kind};
      EXPECT_EQ(r.Report.CorrectedJoints, 0) << "seed " << seed;
      worst.RotationError = std::max(worst.RotationError, r.RotationError);
      worst.PositionError = std::max(worst.PositionError, r.PositionError);
      worst.Frames += r.Frames;
      worst.Joints = std::max(worst.Joints, r.Joints);
      ++animations;
    }
  }
  const std::string what = std::to_string(animations) + " generated animations (frames summed, most joints)";
  Print(what.c_str(), worst);
}

TEST(BvhRoundTrip, ConventionsOfTheExportAreInTheFile) {
  TSeqAnimation anim;
  LoadExample(anim, "wave-binary.seq");
  // Covers MirrorZ alone, Turn alone and both together; the third field is false in every case.
  for (const TPoseConventions conventions : {TPoseConventions{true, false, false}, TPoseConventions{false, true, false},
                                             TPoseConventions{true, true, false}}) {
    TBvhExportOptions options;
    options.Conventions = conventions;
    const TRoundTrip r = RoundTrip(anim, options, 1);
    // Streaming the two bools prints them as 0 or 1, which identifies the failing case.
    EXPECT_LE(r.RotationError, kRotationTolerance) << conventions.MirrorZ << conventions.Turn;
    EXPECT_LE(r.PositionError, kPositionTolerance) << conventions.MirrorZ << conventions.Turn;
  }
}

// Through a binary file and back: the single precision of the file stays within the tolerances.
TEST(BvhRoundTrip, ThroughABinaryFile) {
  TSeqAnimation anim;
  LoadExample(anim, "wave-binary.seq");
  TSeqAnimation imported;
  // The error summary is dropped; only the imported animation is used, for the binary save below.
  RoundTrip(anim, {}, 1, &imported);
  // Collects the saved bytes in memory, so no file is written to disk.
  struct TSink : TByteSink {
    std::vector<uint8_t> Bytes;
    void Write(const uint8_t* Data, size_t Size) override { Bytes.insert(Bytes.end(), Data, Data + Size); }
  } sink;
  ASSERT_TRUE(imported.SaveBinaryToSink(sink));
  TSeqAnimation reloaded;
  ASSERT_TRUE(reloaded.LoadBinaryFromBuffer(sink.Bytes));
  TFigureMotion original;
  original.Rebuild(anim);
  TRoundTrip r;
  Compare(original, {}, reloaded, r);
  Print("wave-binary.seq through BVH and a binary file", r);
  // The frame count equals the original's inclusive frame span; for example, frames 1 to 90 give
  // 90.
  EXPECT_EQ(r.Frames, anim.LastFrameNumber() - anim.FirstFrameNumber() + 1);
  EXPECT_LE(r.RotationError, kRotationTolerance);
  EXPECT_LE(r.PositionError, kPositionTolerance);
}

// A BVH that Kalivor wrote keeps its size, however few its joints: its offsets are the skeleton's in
// centimetres, which the import recognises before it guesses from a hip height (a pelvis with one
// leg down to the knee has legs of 49 cm, an arm alone none at all).
TEST(BvhRoundTrip, SmallFiguresKeepTheirSize) {
  struct TCase {
    std::vector<std::string> Joints;
    float Height;  // the figure's location y in every frame
  };
  const TCase cases[] = {
      {{"pelvis", "lfhip", "lfknee"}, 0},
      {{"pelvis", "lfhip", "lfknee"}, -0.78f},
      {{"pelvis", "back", "neck"}, 0},
      {{"pelvis", "back", "neck"}, -0.5f},
      {{"rtshoulder", "rtelbow", "rtwrist"}, 0},
      {{"lfknee", "lfankle", "lftoes"}, -0.2f},
      {{"pelvis"}, 0},
      {{"head", "lfeye", "rteye"}, -0.9f},
      {{"tail", "tail2", "tail3"}, 0.3f},
  };
  for (const TCase& c : cases) {
    std::string what;
    for (const std::string& joint : c.Joints) what += joint + " ";
    what += std::to_string(c.Height);
    for (const uint8_t kind : {1, 2}) {
      TSeqAnimation anim;
      // The source is always binary at 30 fps; the kind loop only changes how the BVH is imported.
      anim.FileKind = 1;
      anim.FramesPerSecond = 30;
      for (size_t j = 0; j < c.Joints.size(); ++j) {
        Key(anim, 1, c.Joints[j], {});
        // The Z angle grows with the joint's index, so every joint in a case turns differently at
        // frame 5.
        Key(anim, 5, c.Joints[j], QuatFromEuler({EAxis::Z, EAxis::X, EAxis::Y}, {0.1 * static_cast<double>(j + 1), 0.2, -0.3}));
      }
      for (const int32_t frame : {1, 5}) {
        // Setting the height on both keyed frames gives every frame the same location y.
        TSeqFrame& record = anim.FindOrAddFrame(frame);
        record.LocationY = c.Height;
        record.HasLocationY = true;
      }
      const TRoundTrip r = RoundTrip(anim, {}, kind);
      EXPECT_EQ(r.Report.Unit, EBvhUnit::Centimetres) << what << " (hip height " << r.Report.HipHeight << ")";
      // Exact equality: the scale must be the exact centimetre-to-metre factor, not an estimate
      // from a hip height.
      EXPECT_EQ(r.Report.Scale, 0.01) << what;
      EXPECT_LE(r.RotationError, kRotationTolerance) << what;
      EXPECT_LE(r.PositionError, kPositionTolerance) << what;
      EXPECT_EQ(r.Report.CorrectedJoints, 0) << what;
    }
  }
}

TEST(BvhRoundTrip, UnplacedJointsAreWrittenAndFoldedOnImport) {
  TSeqAnimation anim;
  anim.FileKind = 1;
  anim.FramesPerSecond = 30;
  anim.FindOrAddJoint("pelvis").SetHasRotation(true);
  // Unlike pelvis, wing is expected to be unplaced in the default skeleton; the checks below look
  // for it written out and then folded.
  anim.FindOrAddJoint("wing").SetHasRotation(true);
  Key(anim, 1, "pelvis", {0, 0, 0, 1});
  Key(anim, 3, "wing", {0, 0, 1, 0});
  TFigureMotion motion;
  motion.Rebuild(anim);
  const std::string text = BvhText(motion, {});
  // The export must still write the unplaced joint into the hierarchy.
  EXPECT_NE(text.find("JOINT wing\n"), std::string::npos) << text;
  TSeqAnimation imported;
  const TBvhImportReport report = ImportBvh(ReadBvh(text), DefaultSkeleton(), {}, imported);
  EXPECT_EQ(report.Folded, std::vector<std::string>{"wing"});
  EXPECT_EQ(report.Joints, std::vector<std::string>{"pelvis"});
  // The keys on frames 1 and 3 give three frames, 1 through 3.
  EXPECT_EQ(imported.FrameCount(), 3);
}

}  // namespace
}  // namespace kalivor

// The undoable edits: every edit and its undo give back the animation exactly (its dump and the
// bytes of a binary and of a text save), a redo gives the edit's result again, each edit does what
// the plain edit does, and what an edit keeps for its undo is small: nothing that grows with the
// frames for the edits that are their own inverse or keep names, one joint's samples for a delete.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "model/EditInverses.h"
#include "model/SeqAnimation.h"
#include "motion/KeyEdits.h"
#include "motion/KeyReduction.h"
#include "motion/TimelineEdits.h"
#include "support/AllocationCounter.h"
#include "support/AnimDump.h"
#include "support/SeedFiles.h"
#include "support/TestSupport.h"

// Every operator new of this program is counted (support/AllocationCounter), so that a test can
// see how many bytes an edit holds once it has been applied.
using kalivor::test::gLiveBytes;

namespace kalivor {
namespace {

using test::DumpAnimation;

namespace fs = std::filesystem;

// One kind of edit, made for a given animation (joint names come from it); nullptr when the
// animation has nothing the edit could work on.
struct TEditCase {
  // Labels the SCOPED_TRACE; in kEdits it must also match the name at the same index of
  // kPlainEdits.
  const char* Name;
  // Reads the freshly loaded animation to choose joint names or frame numbers.
  std::function<std::unique_ptr<TSeqEdit>(const TSeqAnimation&)> Make;
};

// Folds only a-z, the same folding as joint lookup, so an upper-cased name still refers to the
// same joint.
std::string Upper(std::string Text) {
  for (char& c : Text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return Text;
}

// The order here matters: EachEditDoesWhatThePlainEditDoes pairs these index by index with
// kPlainEdits and asserts that the names match.
const TEditCase kEdits[] = {
    {"InvertQuatXZ", [](const TSeqAnimation&) { return std::make_unique<TInvertQuatXZEdit>(); }},
    {"RenameFirstJoint",
     [](const TSeqAnimation& a) -> std::unique_ptr<TSeqEdit> {
       if (a.JointCount() == 0) return nullptr;
       return std::make_unique<TRenameJointEdit>(a.JointName(0), "renamed");
     }},
    {"RenameLastJointToUpperCase",
     [](const TSeqAnimation& a) -> std::unique_ptr<TSeqEdit> {
       if (a.JointCount() == 0) return nullptr;
       const std::string name = a.JointName(a.JointCount() - 1);
       // The new name differs from the old one only in letter case, so the lookup for the new name
       // also finds the joint being renamed.
       return std::make_unique<TRenameJointEdit>(name, Upper(name));
     }},
    {"DeleteFirstJoint",
     [](const TSeqAnimation& a) -> std::unique_ptr<TSeqEdit> {
       if (a.JointCount() == 0) return nullptr;
       return std::make_unique<TDeleteJointEdit>(a.JointName(0));
     }},
    {"DeleteLastJointByAnotherCase",
     [](const TSeqAnimation& a) -> std::unique_ptr<TSeqEdit> {
       if (a.JointCount() == 0) return nullptr;
       // The name is passed upper-cased, so the delete only works through case-folded lookup.
       return std::make_unique<TDeleteJointEdit>(Upper(a.JointName(a.JointCount() - 1)));
     }},
    {"RenameRoot", [](const TSeqAnimation&) { return std::make_unique<TRenameRootEdit>("hips"); }},
    {"RescaleWithAZeroAndANegativeFactor",
     [](const TSeqAnimation&) { return std::make_unique<TRescaleEdit>(3.7, 0.0, -0.1); }},
    {"SetFirstFrame", [](const TSeqAnimation&) { return std::make_unique<TSetFirstFrameEdit>(); }},
};

// The timeline edits (motion/TimelineEdits.h), each where it has something to do.
const TEditCase kTimelineEdits[] = {
    {"CropBetweenFrames",
     [](const TSeqAnimation& a) -> std::unique_ptr<TSeqEdit> {
       const int n = a.FrameCount();
       if (n < 2) return nullptr;
       // The sum of two frame numbers is taken in 64 bits so that two large int32 numbers cannot
       // overflow; e.g. frames 0 and 10 give 5.
       const auto between = [&](int p) { return static_cast<int32_t>((int64_t{a.FrameNumber(p)} + a.FrameNumber(p + 1)) / 2); };
       // This runs from between the first two frames to just past the point between the last two;
       // e.g. frames 0, 10, 20, 30 give between(0) = 5 and between(2) + 1 = 26, so the range 5..26
       // holds 10 and 20.
       return std::make_unique<TCropEdit>(between(0), between(n - 2) + (n > 2 ? 1 : 0));
     }},
    {"CropToTheMiddleFrame",
     [](const TSeqAnimation& a) -> std::unique_ptr<TSeqEdit> {
       if (a.FrameCount() == 0) return nullptr;
       // The frame at position FrameCount / 2; the crop's range holds just that one number.
       const int32_t middle = a.FrameNumber(a.FrameCount() / 2);
       return std::make_unique<TCropEdit>(middle, middle);
     }},
    {"Reverse", [](const TSeqAnimation&) { return std::make_unique<TReverseEdit>(); }},
    {"Mirror", [](const TSeqAnimation&) { return std::make_unique<TMirrorEdit>(); }},
    {"RetimeOneAndAHalfTimesAsFast", [](const TSeqAnimation&) { return std::make_unique<TRetimeEdit>(1.5, 0); }},
    {"RetimeHalfAsFast", [](const TSeqAnimation&) { return std::make_unique<TRetimeEdit>(0.5, 0); }},
    {"RetimeToAThirdOfTheRate",
     [](const TSeqAnimation& a) { return std::make_unique<TRetimeEdit>(1, a.FramesPerSecond / 3); }},
    {"KnitTheLastThreeFrames", [](const TSeqAnimation&) { return std::make_unique<TKnitLoopEdit>(3); }},
    {"Unflip", [](const TSeqAnimation&) { return std::make_unique<TUnflipEdit>(); }},
    {"DropUntagged30", [](const TSeqAnimation&) { return std::make_unique<TDropUntaggedEdit>(30); }},
    {"DropUntagged42", [](const TSeqAnimation&) { return std::make_unique<TDropUntaggedEdit>(42); }},
};

// The key edits (motion/KeyEdits.h, motion/KeyReduction.h), each where the animation has frames.
int32_t MiddleFrame(const TSeqAnimation& a) { return a.FrameNumber(a.FrameCount() / 2); }
bool FramesFromTheStart(const TSeqAnimation& a) {
  // The last number must be below half of int32's maximum, so the small offsets added below
  // (LastFrameNumber() + 3, MiddleFrame() + 1, moves of 2 or 3) stay in range.
  return a.FrameCount() > 0 && a.LastFrameNumber() < std::numeric_limits<int32_t>::max() / 2;
}

const TEditCase kKeyEdits[] = {
    {"SetRotationKeyAfterTheLastFrame",
     [](const TSeqAnimation& a) -> std::unique_ptr<TSeqEdit> {
       if (!FramesFromTheStart(a) || a.JointCount() == 0) return nullptr;
       // Three past the last frame, a number where no frame exists yet.
       return std::make_unique<TSetRotationKeysEdit>(0, a.LastFrameNumber() + 3, TQuaternion{0.1, 0.2, 0.3, 0.9});
     }},
    {"SetRotationKeyOfTheLastJointAtTheMiddleFrame",
     [](const TSeqAnimation& a) -> std::unique_ptr<TSeqEdit> {
       if (!FramesFromTheStart(a) || a.JointCount() == 0) return nullptr;
       return std::make_unique<TSetRotationKeysEdit>(a.JointCount() - 1, MiddleFrame(a), QuatFromEulerZXYDegrees(10, 20, 30));
     }},
    {"SetFigureKeysAtTheFirstFrame",
     [](const TSeqAnimation& a) -> std::unique_ptr<TSeqEdit> {
       if (!FramesFromTheStart(a)) return nullptr;
       return std::make_unique<TSetFigureKeysEdit>(a.FirstFrameNumber(), TVec3{0.5, 1.25, -2}, TQuaternion{0, 1, 0, 1});
     }},
    {"InsertPoseKeysOfEveryJointAndTheFigure",
     [](const TSeqAnimation& a) -> std::unique_ptr<TSeqEdit> {
       if (!FramesFromTheStart(a)) return nullptr;
       return std::make_unique<TInsertPoseKeysEdit>(MiddleFrame(a) + 1, std::vector<int32_t>{}, true);
     }},
    {"DeleteTheFirstJointsKeys",
     [](const TSeqAnimation& a) -> std::unique_ptr<TSeqEdit> {
       if (a.JointCount() == 0) return nullptr;
       // The span from INT32_MIN to INT32_MAX takes joint 0's keys at every frame number.
       return std::make_unique<TDeleteKeysEdit>(TKeySelection{JointSpan(0, INT32_MIN, INT32_MAX)});
     }},
    {"DeleteEveryKeyOfTheMiddleFrame",
     [](const TSeqAnimation& a) -> std::unique_ptr<TSeqEdit> {
       if (!FramesFromTheStart(a)) return nullptr;
       return std::make_unique<TDeleteKeysEdit>(EveryChannel(a, MiddleFrame(a), MiddleFrame(a)));
     }},
    {"MoveEveryKeyLater",
     [](const TSeqAnimation& a) -> std::unique_ptr<TSeqEdit> {
       if (!FramesFromTheStart(a)) return nullptr;
       return std::make_unique<TMoveKeysEdit>(EveryChannel(a, INT32_MIN, INT32_MAX), 3);
     }},
    {"MoveTheLastJointsKeysLater",
     [](const TSeqAnimation& a) -> std::unique_ptr<TSeqEdit> {
       if (!FramesFromTheStart(a) || a.JointCount() == 0) return nullptr;
       return std::make_unique<TMoveKeysEdit>(TKeySelection{JointSpan(a.JointCount() - 1, INT32_MIN, INT32_MAX)}, 2);
     }},
    {"MoveTheSecondHalfOntoTheFirst",
     [](const TSeqAnimation& a) -> std::unique_ptr<TSeqEdit> {
       if (!FramesFromTheStart(a) || a.FrameCount() < 3) return nullptr;
       const int32_t middle = MiddleFrame(a);
       // The offset is the number at the quarter position minus the middle number, negative with
       // three or more frames, so the second half lands on frames of the first half.
       return std::make_unique<TMoveKeysEdit>(EveryChannel(a, middle, INT32_MAX),
                                              a.FrameNumber(a.FrameCount() / 4) - middle);
     }},
    {"ScaleEveryKeyByAHalf",
     [](const TSeqAnimation& a) -> std::unique_ptr<TSeqEdit> {
       if (!FramesFromTheStart(a)) return nullptr;
       // Halves the spacing of every key, with the first frame number as the fixed point.
       return std::make_unique<TScaleKeysEdit>(EveryChannel(a, INT32_MIN, INT32_MAX), a.FirstFrameNumber(), 0.5);
     }},
    {"PasteTheFirstHalfAtTheMiddle",
     [](const TSeqAnimation& a) -> std::unique_ptr<TSeqEdit> {
       if (!FramesFromTheStart(a)) return nullptr;
       // The clip is copied before the edit exists; an empty clip leaves nothing to paste, so the
       // case is skipped.
       TKeyClip clip = CopyKeys(a, EveryChannel(a, a.FirstFrameNumber(), MiddleFrame(a)));
       if (clip.empty()) return nullptr;
       return std::make_unique<TPasteKeysEdit>(std::move(clip), MiddleFrame(a));
     }},
    {"DuplicateTheFirstJointsKeys",
     [](const TSeqAnimation& a) -> std::unique_ptr<TSeqEdit> {
       if (!FramesFromTheStart(a) || a.JointCount() == 0) return nullptr;
       return std::make_unique<TDuplicateKeysEdit>(TKeySelection{JointSpan(0, INT32_MIN, INT32_MAX)}, 1);
     }},
    {"ResetEveryJointToRest",
     [](const TSeqAnimation& a) -> std::unique_ptr<TSeqEdit> {
       if (!FramesFromTheStart(a)) return nullptr;
       return std::make_unique<TResetToRestEdit>(MiddleFrame(a), std::vector<int32_t>{});
     }},
    {"MirrorTheRightPose",
     [](const TSeqAnimation& a) -> std::unique_ptr<TSeqEdit> {
       if (!FramesFromTheStart(a)) return nullptr;
       return std::make_unique<TMirrorPoseEdit>(MiddleFrame(a), EPoseSide::Right);
     }},
    {"ReduceKeysWithinADegree",
     [](const TSeqAnimation&) {
       TKeyReductionOptions options;
       options.Degrees = 1;
       return std::make_unique<TReduceKeysEdit>(options);
     }},
    {"ReduceKeysExactly",
     [](const TSeqAnimation&) {
       TKeyReductionOptions options;
       // Both tolerances are zero, unlike the one-degree case above.
       options.Degrees = 0;
       options.Metres = 0;
       return std::make_unique<TReduceKeysEdit>(options);
     }},
};

// What a save produces: the bytes, or the error's message.
std::string BinarySave(TSeqAnimation& Anim) {
  // Gathers every Write into one string, so two saves can be compared byte for byte.
  struct TSink : TByteSink {
    std::string Bytes;
    void Write(const uint8_t* Data, size_t Size) override { Bytes.append(reinterpret_cast<const char*>(Data), Size); }
  } sink;
  try {
    // A refused save and a thrown error each become a distinct string, so two pictures match only
    // if both saves fail in the same way.
    if (!Anim.SaveBinaryToSink(sink)) return "no frames";
  } catch (const std::exception& e) {
    return std::string("error: ") + e.what();
  }
  return sink.Bytes;
}

std::string TextSave(const TSeqAnimation& Anim) {
  try {
    return Anim.SaveTextToString(false, -1, 1.0);
  } catch (const std::exception& e) {
    return std::string("error: ") + e.what();
  }
}

// The three views compared together; the defaulted == requires all three to match.
struct TPicture {
  std::string Dump, Binary, Text;
  bool operator==(const TPicture&) const = default;
};

// Takes a non-const animation because BinarySave does.
TPicture PictureOf(TSeqAnimation& Anim) { return {DumpAnimation(Anim), BinarySave(Anim), TextSave(Anim)}; }

// The two examples and every seed of the fuzz corpus that loads, each once.
std::vector<std::string> FilesThatLoad() { return test::ExampleAndSeedFiles(); }

bool Load(TSeqAnimation& Anim, const std::string& File) {
  Anim.LoadFromFile(File);
  // Rebasing here means every edit starts from the numbers a rebase leaves.
  Anim.RebaseFrameNumbers();
  return Anim.IsLoaded();
}

TEST(SeqEditInverses, UndoRestoresEveryBitAndRedoRepeatsTheEdit) {
  const std::vector<std::string> files = FilesThatLoad();
  ASSERT_GE(files.size(), 10u) << "the examples and the corpus seeds were not found";
  std::vector<const TEditCase*> edits;
  for (const TEditCase& c : kEdits) edits.push_back(&c);
  for (const TEditCase& c : kTimelineEdits) edits.push_back(&c);
  for (const TEditCase& c : kKeyEdits) edits.push_back(&c);
  int applied = 0;
  for (const std::string& file : files) {
    for (const TEditCase* which : edits) {
      const TEditCase& c = *which;
      SCOPED_TRACE(fs::path(file).filename().string() + ", " + c.Name);
      // Each edit gets a fresh load, so no case sees what another left behind.
      TSeqAnimation anim;
      ASSERT_TRUE(Load(anim, file));
      std::unique_ptr<TSeqEdit> edit = c.Make(anim);
      if (!edit) continue;
      // Taken before Apply, as the reference for both reverts.
      const TPicture before = PictureOf(anim);
      // A refused edit gets no Revert, so it must leave all three views exactly as they were.
      if (!edit->Apply(anim)) {
        EXPECT_EQ(PictureOf(anim), before) << "a refused edit changed the animation";
        continue;
      }
      ++applied;
      const TPicture edited = PictureOf(anim);
      // Changed() must agree with whether the dump moved.
      EXPECT_EQ(edited.Dump != before.Dump, edit->Changed());
      edit->Revert(anim);
      EXPECT_EQ(PictureOf(anim), before);
      // The redo must succeed on the restored animation and give the same picture as the first
      // Apply.
      ASSERT_TRUE(edit->Apply(anim));
      EXPECT_EQ(PictureOf(anim), edited);
      edit->Revert(anim);
      // The second revert is checked on the dump alone.
      EXPECT_EQ(DumpAnimation(anim), before.Dump);
    }
  }
  // On average at least twelve edits must apply per file, so a change that makes many Make calls
  // return nullptr, or many edits refuse, fails here instead of passing silently.
  EXPECT_GE(applied, static_cast<int>(files.size()) * 12);
}

// The plain edits, for comparison with what the undoable ones do.
const std::pair<const char*, std::function<void(TSeqAnimation&)>> kPlainEdits[] = {
    {"InvertQuatXZ", [](TSeqAnimation& a) { a.InvertQuatXZ(); }},
    {"RenameFirstJoint", [](TSeqAnimation& a) { a.RenameJoint(a.JointName(0), "renamed"); }},
    {"RenameLastJointToUpperCase",
     [](TSeqAnimation& a) { a.RenameJoint(a.JointName(a.JointCount() - 1), Upper(a.JointName(a.JointCount() - 1))); }},
    {"DeleteFirstJoint", [](TSeqAnimation& a) { a.DeleteJoint(a.JointName(0)); }},
    {"DeleteLastJointByAnotherCase", [](TSeqAnimation& a) { a.DeleteJoint(Upper(a.JointName(a.JointCount() - 1))); }},
    {"RenameRoot", [](TSeqAnimation& a) { a.RootName = "hips"; }},
    {"RescaleWithAZeroAndANegativeFactor", [](TSeqAnimation& a) { a.Rescale(3.7, 0.0, -0.1); }},
    {"SetFirstFrame", [](TSeqAnimation& a) { a.SetFirstFrame(); }},
};

// Two separate loads of each file: one for the undoable edit and one for the plain call.
TEST(SeqEditInverses, EachEditDoesWhatThePlainEditDoes) {
  for (const std::string& file : FilesThatLoad()) {
    for (size_t i = 0; i < std::size(kEdits); ++i) {
      // Keeps the two tables aligned; a reordered or added entry stops the test here.
      ASSERT_STREQ(kEdits[i].Name, kPlainEdits[i].first);
      SCOPED_TRACE(fs::path(file).filename().string() + ", " + kEdits[i].Name);
      TSeqAnimation undoable, plain;
      ASSERT_TRUE(Load(undoable, file));
      ASSERT_TRUE(Load(plain, file));
      std::unique_ptr<TSeqEdit> edit = kEdits[i].Make(undoable);
      if (!edit) continue;
      // The result of Apply is not checked: the dump comparison covers both a refused edit and a
      // done one.
      edit->Apply(undoable);
      kPlainEdits[i].second(plain);
      EXPECT_EQ(DumpAnimation(undoable), DumpAnimation(plain));
    }
  }
}

// Three joints over three frames, with samples spelt in other letter cases and a frame where the
// middle joint's sample comes first. (A sample that no definition names cannot be made: every
// sample belongs to a joint.)
void MakeAwkwardFigure(TSeqAnimation& a) {
  a.Clear();
  a.FileKind = 1;
  // All three joints are defined with rotation, before any sample, so that every SetFrameJoint
  // below finds its joint.
  for (const char* n : {"pelvis", "Head", "neck"}) a.FindOrAddJoint(n).HasRotation = true;
  TSeqJoint head;
  head.Rotation = {0.5, 0.5, 0.5, 0.5};
  // "HEAD", "Head" and "head" below all reach the joint defined as "Head" through case folding.
  a.SetFrameJoint(1, "HEAD", head);
  a.SetFrameJoint(1, "pelvis", TSeqJoint());
  a.SetFrameJoint(2, "pelvis", TSeqJoint());
  TSeqJoint keyed;
  keyed.HasRotation = true;
  keyed.Location = {1, 2, 3};
  // This sample has a location and a rotation flag, unlike the default samples around it.
  a.SetFrameJoint(2, "Head", keyed);
  a.SetFrameJoint(3, "neck", TSeqJoint());
  a.SetFrameJoint(3, "head", TSeqJoint());
}

TEST(SeqEditInverses, SpellingsAndPlacesOfSamplesComeBack) {
  // A delete, a rename to a new name, and two renames that change only letter case, in both
  // directions.
  const std::function<std::unique_ptr<TSeqEdit>()> edits[] = {
      [] { return std::make_unique<TDeleteJointEdit>("head"); },
      [] { return std::make_unique<TRenameJointEdit>("head", "skull"); },
      [] { return std::make_unique<TRenameJointEdit>("HEAD", "Head"); },
      [] { return std::make_unique<TRenameJointEdit>("head", "HEAD"); },
  };
  for (size_t i = 0; i < std::size(edits); ++i) {
    TSeqAnimation a;
    MakeAwkwardFigure(a);
    const std::string before = DumpAnimation(a);
    std::unique_ptr<TSeqEdit> edit = edits[i]();
    ASSERT_TRUE(edit->Apply(a)) << i;
    // Each must count as a change, and its Revert must bring back the exact dump.
    EXPECT_TRUE(edit->Changed()) << i;
    EXPECT_NE(DumpAnimation(a), before) << i;
    edit->Revert(a);
    EXPECT_EQ(DumpAnimation(a), before) << i;
  }
}

TEST(SeqEditInverses, RefusedAndEmptyEdits) {
  TSeqAnimation a;
  MakeAwkwardFigure(a);
  const std::string before = DumpAnimation(a);
  EXPECT_FALSE(TDeleteJointEdit("nosuch").Apply(a));
  // Refused because "NECK" folds to the name of another joint.
  EXPECT_FALSE(TRenameJointEdit("head", "NECK").Apply(a));
  EXPECT_FALSE(TRenameJointEdit("nosuch", "x").Apply(a));
  EXPECT_EQ(DumpAnimation(a), before);

  // Done but changing nothing: the caller need not keep them.
  TRenameJointEdit sameSpelling("neck", "neck");
  EXPECT_TRUE(sameSpelling.Apply(a));
  EXPECT_FALSE(sameSpelling.Changed());
  // Renaming the root to its current name is done but changes nothing.
  TRenameRootEdit sameRoot(a.RootName);
  EXPECT_TRUE(sameRoot.Apply(a));
  EXPECT_FALSE(sameRoot.Changed());
  // Rescaling this figure by 2 in each axis reports no change.
  TRescaleEdit noKeys(2, 2, 2);
  EXPECT_TRUE(noKeys.Apply(a));
  EXPECT_FALSE(noKeys.Changed());
  TSetFirstFrameEdit first;
  ASSERT_TRUE(first.Apply(a));
  EXPECT_TRUE(first.Changed());
  // A second SetFirstFrame right after the first finds nothing left to change.
  TSetFirstFrameEdit again;
  ASSERT_TRUE(again.Apply(a));
  EXPECT_FALSE(again.Changed());

  TSeqAnimation empty;
  empty.Clear();
  TInvertQuatXZEdit invert;
  // On an empty animation the quaternion inversion succeeds with no change, while SetFirstFrame is
  // refused.
  EXPECT_TRUE(invert.Apply(empty));
  EXPECT_FALSE(invert.Changed());
  EXPECT_FALSE(TSetFirstFrameEdit().Apply(empty));
}

// Frames x Joints, every joint keyed in every frame, the figure location keyed in every frame.
void MakeTake(TSeqAnimation& a, int Frames, int Joints) {
  a.Clear();
  a.FileKind = 1;
  a.EndGroupCount = 2;
  // Joints are named joint0, joint1, ..., which the memory cases use ("joint3").
  for (int j = 0; j < Joints; ++j) a.FindOrAddJoint("joint" + std::to_string(j)).HasRotation = true;
  for (int f = 1; f <= Frames; ++f) {
    // Frames are added in order 1..Frames, so frame f sits at position f - 1, the position
    // SetSample takes.
    TSeqFrame& frame = a.FindOrAddFrame(f);
    frame.HasLocationX = frame.HasLocationY = frame.HasLocationZ = true;
    // LocationX carries the frame number, so the location values differ from frame to frame.
    frame.LocationX = static_cast<float>(f);
    for (int j = 0; j < Joints; ++j) {
      TSeqJoint s;
      // The x component varies by joint, so each joint's samples differ.
      s.Rotation = {0.1 * j, 0.2, 0.3, 0.9};
      s.HasRotation = true;
      a.SetSample(f - 1, j, s);
    }
  }
}

// Bytes that an edit still holds after Apply: what its destruction gives back.
size_t HeldAfterApply(int Frames, int Joints, const std::function<std::unique_ptr<TSeqEdit>()>& Make) {
  // The animation stays alive across both readings, so only what the edit owns enters the
  // difference.
  TSeqAnimation a;
  MakeTake(a, Frames, Joints);
  std::unique_ptr<TSeqEdit> edit = Make();
  EXPECT_TRUE(edit->Apply(a));
  // Read just after Apply; destroying the edit then frees what it kept for its undo.
  const size_t live = gLiveBytes;
  edit.reset();
  return live - gLiveBytes;
}

TEST(SeqEditInverses, KeptMemoryIsTheInverseNotACopy) {
  struct TMemoryCase {
    const char* Name;
    std::function<std::unique_ptr<TSeqEdit>()> Make;
    size_t BytesPerFrame;  // at most, beyond a constant; 0: nothing grows with the frames
    size_t Constant = 512;  // at most, on the small take
  };
  const TMemoryCase cases[] = {
      {"InvertQuatXZ", [] { return std::make_unique<TInvertQuatXZEdit>(); }, 0},
      {"RenameJoint", [] { return std::make_unique<TRenameJointEdit>("joint3", "a rather long new joint name"); }, 0},
      {"RenameRoot", [] { return std::make_unique<TRenameRootEdit>("a rather long new root joint name"); }, 0},
      {"SetFirstFrame", [] { return std::make_unique<TSetFirstFrameEdit>(); }, 0},
      // One joint's samples: four doubles of rotation (0.3 is no single) and a byte of key flags
      // each; the take has no locations or scales, and its frames keep the plain order.
      {"DeleteJoint", [] { return std::make_unique<TDeleteJointEdit>("joint3"); }, 4 * sizeof(double) + 1},
      // Three single-precision channels per frame.
      {"Rescale", [] { return std::make_unique<TRescaleEdit>(2, 2, 2); }, 3 * sizeof(float)},
      // Their own inverses, or nothing to do on this take.
      {"Reverse", [] { return std::make_unique<TReverseEdit>(); }, 0},
      {"Mirror", [] { return std::make_unique<TMirrorEdit>(); }, 0},
      {"Unflip", [] { return std::make_unique<TUnflipEdit>(); }, 0},
      {"RetimeAtTheSameSpeed", [] { return std::make_unique<TRetimeEdit>(1, 0); }, 0},
      // Key edits of a few keys keep those keys (a sample of about a hundred bytes each, with the
      // plan), whatever the length of the take.
      {"SetOneRotationKey", [] { return std::make_unique<TSetRotationKeysEdit>(3, 200, TQuaternion{0, 0.6, 0, 0.8}); }, 0,
       2048},
      {"DeleteOneKey", [] { return std::make_unique<TDeleteKeysEdit>(TKeySelection{JointSpan(3, 200, 200)}); }, 0, 2048},
      {"MoveOneKeyOntoAnother", [] { return std::make_unique<TMoveKeysEdit>(TKeySelection{JointSpan(3, 200, 200)}, 5); },
       0, 2048},
      {"InsertAPoseKeyOfEveryJointAfterTheEnd",
       [] { return std::make_unique<TInsertPoseKeysEdit>(2000, std::vector<int32_t>{}); }, 0, 8 * 1024},
      {"MoveEveryFrameWhole",
       [] {
         TKeySelection all;
         // The figure channels 0..8 together with all eight joints of the take, so every frame
         // moves as a whole.
         for (int32_t c = 0; c < 9; ++c) all.push_back({TKeyChannel::OfFigure(c), INT32_MIN, INT32_MAX});
         for (int32_t j = 0; j < 8; ++j) all.push_back(JointSpan(j, INT32_MIN, INT32_MAX));
         return std::make_unique<TMoveKeysEdit>(all, 3);
       },
       0, 2048},
  };
  constexpr int kJoints = 8;
  for (const TMemoryCase& c : cases) {
    // The same edit on takes of 400 and 1600 frames; the difference of 1200 frames shows the part
    // that grows.
    const size_t small = HeldAfterApply(400, kJoints, c.Make);
    const size_t large = HeldAfterApply(1600, kJoints, c.Make);
    // Upper and lower bound: e.g. Rescale's 12 bytes per frame allow large between small / 2 +
    // 14400 and small + 14400, so a claimed growth must really happen.
    EXPECT_LE(large, 1200 * c.BytesPerFrame + small) << c.Name;
    EXPECT_GE(large, 1200 * c.BytesPerFrame + small - small / 2) << c.Name;
    // The small take bounds the fixed part: its per-frame share plus Constant.
    EXPECT_LE(small, 400 * c.BytesPerFrame + c.Constant) << c.Name;
  }
  // Against the animation: a delete keeps one joint's share, nowhere near a copy.
  const size_t before = gLiveBytes;
  {
    TSeqAnimation a;
    MakeTake(a, 1600, kJoints);
    const size_t animation = gLiveBytes - before;
    // cases[4] is DeleteJoint; reordering the table changes which case this line measures.
    EXPECT_LT(HeldAfterApply(1600, kJoints, cases[4].Make), animation / kJoints);
  }
}

}  // namespace
}  // namespace kalivor

#pragma once

// The animation model: the animation that holds joint definitions, frames and each joint's
// timeline of samples, with the readers, writers and edits that work on a whole animation. No
// user interface, no process-wide state.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry/Quaternion.h"
#include "model/JointTimeline.h"
#include "model/SampleRewrite.h"
#include "model/SeqRecords.h"

namespace kalivor {

// A joint taken out of an animation whole, to be put back exactly: its definition with its
// spelling and position, its timeline, and where a frame lists its samples in an order of its
// own, the sample's place in that frame; samples spelt otherwise than the definition.
struct TRemovedJoint {
  int Position = -1;  // of the definition; -1 when nothing was taken
  std::string Name;   // the definition's spelling
  TSeqJoint Definition;
  TJointTimeline Samples;
  // (sample k, place among its frame's samples) for frames that keep their own order.
  std::vector<std::pair<int32_t, int32_t>> Places;
  // (sample k, spelling) for samples spelt otherwise.
  std::vector<std::pair<int32_t, std::string>> OtherSpellings;
};

// One sample of a frame, as the frame lists it: the joint (its definition's position), the
// spelling of its name in that frame, and its values.
struct TFrameSample {
  int Joint;
  std::string_view Name;
  TSeqJoint Sample;
};

// Frames taken out of an animation whole, to be put back exactly (or frames made elsewhere, to be
// put in): their positions, their records, each joint's samples in them and how each frame lists
// its samples.
struct TTakenFrames {
  // How one frame lists its samples: every sample in the frame's order, each with its spelling
  // (empty text for the definition's own).
  using TOrder = std::vector<std::pair<int32_t, std::string>>;
  struct TListing {
    int32_t Order = -1;      // into Orders; -1 when the frame lists its samples in the plain order
    int32_t LastJoint = -1;  // no sample of the frame has a joint position above this
    bool Tail = false;       // some samples of the frame may be listed last
  };
  // Ascending positions of the frames in the animation that holds them.
  std::vector<int32_t> Positions;
  std::vector<TSeqFrame> Frames;
  // One per joint of the animation; a sample's frame position is the frame's index here.
  std::vector<TJointTimeline> Samples;
  // One per frame; empty (all plain) for frames made elsewhere.
  std::vector<TListing> Listings;
  std::vector<TOrder> Orders;
};

// Destination of the binary writer's bytes; Write throws on failure. Tests use sinks that fail.
class TByteSink {
 public:
  virtual ~TByteSink() = default;
  virtual void Write(const uint8_t* Data, size_t Size) = 0;
};

// Called before a binary save of an animation with fewer than four end groups; sets Add to true
// to have a default set of four written instead.
using TIncompleteEndGroupsEvent = std::function<void(bool& Add)>;

// Frames times joints above this makes a binary file, or the resampling, fail instead of
// exhausting memory.
inline constexpr int64_t kMaxSamples = 10'000'000;

// One animation: joint definitions in insertion order, frames in ascending frame number, and for
// each joint its timeline of samples. A sample is addressed by the position of its frame and the
// position of its joint's definition. Every frame also lists its samples in an order of its own
// (the order in which they were added) and under a spelling of its own (the definition's, or the
// one a file gave in another letter case), which dump shows. Usually that order costs nothing:
// the samples a frame does not list last, by joint position, then those it lists last (a binary
// file's samples without a key), by joint position; only a frame in another order keeps a list.
class TSeqAnimation {
 public:
  TSeqAnimation() = default;
  TSeqAnimation(const TSeqAnimation&) = delete;
  TSeqAnimation& operator=(const TSeqAnimation&) = delete;

  // First four bytes of a binary file (empty until the first Clear, 7F 7F 7F 79 after it).
  std::string Header;
  std::string ModelName;
  std::string RootName;
  // Frame numbers per second: 30 for a binary SEQ, 1000 for a text SEQ (milliseconds).
  double FramesPerSecond = 0.0;
  int32_t EndGroupCount = 0;
  TIncompleteEndGroupsEvent OnIncompleteEndGroups;
  // 0 nothing loaded, 1 binary SEQ, 2 text SEQ.
  uint8_t FileKind = 0;
  // The binary reader refuses a file whose frames times joints exceed this, and the resampling an
  // animation whose result would. Kept by Clear and not copied by Assign, like the callback.
  int64_t SampleLimit = kMaxSamples;
  // Joint names that a reader met in another letter case than the definition it merged them into
  // (two tracks or blocks of one joint): (the definition's spelling, the other spelling), each pair
  // once, in the order met. Cleared by Clear, copied by Assign; edits leave it as the file had it.
  std::vector<std::pair<std::string, std::string>> MergedSpellings;

  void Clear();
  std::string HeaderText() const { return Header; }
  bool IsLoaded() const { return FileKind != 0; }

  // Joint definitions. A new definition has no samples.
  const TJointList& Joints() const { return JointDefs; }
  TSeqJoint& FindOrAddJoint(std::string_view Name, int* Position = nullptr);
  int JointCount() const { return JointDefs.Count(); }
  std::string JointName(int i) const { return JointDefs.Name(i); }
  TSeqJoint* FindJoint(std::string_view Name);
  const TSeqJoint* FindJoint(std::string_view Name) const;
  bool HasPelvisJoint() const { return JointIndex("pelvis") >= 0; }
  int JointIndex(std::string_view Name) const;

  // Notes in MergedSpellings that a reader merged Spelling into the definition at Joint, when
  // the two are spelt differently.
  void NoteMergedSpelling(int Joint, std::string_view Spelling);

  // Frames, in ascending frame number. A pointer or reference to a frame stays valid until the
  // next frame is added or removed. Adding a frame before the last one moves the samples of the
  // later frames (time linear in them): builders add frames in ascending order, or all frames
  // first.
  TSeqFrame& FindOrAddFrame(int32_t n, int* Position = nullptr);
  int FrameCount() const { return static_cast<int>(Frames.size()); }
  // Frame number at position i; 0 outside 0..FrameCount()-1.
  int32_t FrameNumber(int i) const;
  int32_t FirstFrameNumber() const;
  int32_t LastFrameNumber() const;
  TSeqFrame* FirstFrame();
  const TSeqFrame* FirstFrame() const;
  // Frame at position i (nullptr outside the range); constant time.
  TSeqFrame* FrameAt(int i);
  const TSeqFrame* FrameAt(int i) const;
  // Position of the frame numbered n, or -1.
  int FramePosition(int32_t n) const;
  TSeqFrame* FindFrame(int32_t n);
  const TSeqFrame* FindFrame(int32_t n) const;
  // Removes the frame at position i with its samples; later frames move one position back.
  void RemoveFrame(int i);
  // Gives the frame at position i the number NewNumbers[i] (one per frame, all different); the
  // frames are then sorted again, each with its samples and its own order (retiming, reversing).
  // Raises std::invalid_argument, changing nothing, when the count or the uniqueness is wrong.
  void RenumberFrames(const std::vector<int32_t>& NewNumbers);
  // Takes out the frames at Positions (ascending, each in range) with their samples and gives
  // them all back; the other frames close up. Time linear in the frames and the samples.
  TTakenFrames TakeFrames(const std::vector<int32_t>& Positions);
  // Puts frames in, each at its position among the frames afterwards (Frames.Positions), with their
  // samples and listings: what TakeFrames gave, on the animation as it left it, or frames made
  // elsewhere with one timeline per joint. Their numbers must keep the frames in ascending order
  // and unique; raises std::invalid_argument, changing nothing, otherwise.
  void PutFrames(TTakenFrames&& Frames);

  // Samples, by frame position and joint position (both in range). Reading an absent sample
  // gives nothing; writing one adds it, last in its frame's order, spelt as its definition (or as
  // Spelling, when given: the definition's name in another letter case).
  bool HasSample(int Frame, int Joint) const;
  std::optional<TSeqJoint> Sample(int Frame, int Joint) const;
  void SetSample(int Frame, int Joint, const TSeqJoint& Value, std::string_view Spelling = {});
  // False when there was no sample.
  bool RemoveSample(int Frame, int Joint);
  // Samples of all joints together.
  int64_t SampleCount() const;

  // For the key edits (motion/KeyWrites.h).
  // Whether the frame at position Frame lists its samples without a key after the others, as the
  // frames of a binary file do: there a joint without a key holds the binary reader's filler (the
  // identity without key flags).
  bool ListsUnkeyedLast(int Frame) const { return FrameStates[static_cast<size_t>(Frame)].Tail; }
  // Makes the writes of Rewrite to the samples of Joint (frames in range) and gives Rewrite the
  // writes that undo them exactly: the values, key flags and listed-last bits the samples had, and
  // for the samples it removed from frames with an order of their own, their places and spellings
  // there. A sample added to a frame in the plain order takes its joint's place; to a frame with an
  // order of its own, the place that Rewrite gives, or the last. Time in the writes, plus one pass
  // over the joint's samples when more than a few samples are added or removed.
  void RewriteSamples(int Joint, TSampleRewrite& Rewrite);
  // Adds the frames numbered Numbers (ascending, none of them present), each with a filler sample of
  // every joint (the identity without key flags, listed last: a binary file's frame as its reader
  // makes it) when Fillers is set, or without samples. Frames after the last cost time in the
  // samples added; frames among the others one pass over all samples (PutFrames).
  void AddFrames(const std::vector<int32_t>& Numbers, bool Fillers);
  // The sample of the joint named Name (any letter case) in the frame numbered n, if any.
  std::optional<TSeqJoint> FindFrameJoint(int32_t n, std::string_view Name) const;
  // Building: the frame numbered n and the definition named Name are added when missing, then the
  // sample is written as SetSample does (spelt as Name when it is added and Name differs in case).
  void SetFrameJoint(int32_t n, std::string_view Name, const TSeqJoint& Value);

  // One joint's samples over time (a column walk: constant time per sample).
  const TJointTimeline& Timeline(int Joint) const { return Columns[static_cast<size_t>(Joint)]; }
  // One frame's samples in the frame's own order, each under its spelling in the frame; Out is
  // replaced. Time linear in the joints (one lookup in each timeline).
  void FrameSamples(int Frame, std::vector<TFrameSample>& Out) const;

  // Removes the joint at position Joint (definition, timeline, its place in every frame) and
  // gives it all back; later joints move one position back. Time linear in the frames.
  TRemovedJoint TakeJoint(int Joint);
  // The same for the joint named Name (any letter case), as DeleteJoint removes it; Position -1
  // and nothing changed when no joint has that name.
  TRemovedJoint TakeJoint(std::string_view Name);
  // Puts back what TakeJoint removed, on the animation as TakeJoint left it: the definition at its
  // position, every sample at its place in its frame under its spelling.
  void RestoreJoint(TRemovedJoint&& Joint);
  // The frames (positions) whose sample of the joint is spelt otherwise than the definition, with
  // that spelling.
  std::vector<std::pair<int32_t, std::string>> OtherSpellings(int Joint) const;
  // How frame Frame spells the name of its sample of Joint: another letter case of the
  // definition's name, or the definition's own (empty text gives the same).
  void SetSampleSpelling(int Frame, int Joint, std::string_view Spelling);

  // Whole animation.
  bool DoIncompleteEndGroups();
  void Assign(const TSeqAnimation& Source);
  // Moves the first frame to 1 (binary) or 0 (text); false when nothing had to move. When the
  // moved numbers would not fit 32 bits the frames keep their numbers (false as well).
  bool RebaseFrameNumbers();

  // Binary SEQ. LoadBinary raises ESeqError on a file that is not a binary SEQ, that ends early
  // or that declares more than the data can hold.
  bool LoadBinary(const std::string& FileName);
  bool LoadBinaryFromBuffer(std::span<const uint8_t> Data);
  // False (and no file) when there are no frames; raises ESeqError otherwise on failure, leaving
  // an existing file untouched (the data goes to a temporary file renamed over the target).
  bool SaveBinary(const std::string& FileName);
  bool SaveBinaryToSink(TByteSink& Sink);

  // Text SEQ. FileName gives ModelName (the name without its folder).
  bool LoadText(const std::string& FileName);
  bool LoadTextFromBuffer(std::string_view Data, const std::string& FileName);
  // Writes what the resampling (Normalise) would give, for the joints written only; this
  // animation is never changed. Atomic like SaveBinary. Raises ESeqError, writing nothing, when
  // a joint's name cannot be written in a text file (TextNameProblem).
  void SaveText(bool Walking, int32_t TagLimit, double Stretch, const std::string& FileName);
  std::string SaveTextToString(bool Walking, int32_t TagLimit, double Stretch) const;
  // The position of the first joint that a text save with TagLimit writes and whose name a text
  // file cannot carry (TextNameProblem), or -1.
  int FirstJointTextCannotCarry(int32_t TagLimit) const;

  // Binary first, then text; on failure the animation is cleared and the text reader's error raised.
  bool LoadFromFile(const std::string& FileName);

  // Resampling before a text save: every frame gets a sample of every joint. Raises ESeqError,
  // changing nothing, when frames times joints would exceed SampleLimit.
  bool Normalise();

  // Joint edits.
  int32_t InvertQuatXZ();
  bool DeleteJoint(std::string_view Name);
  bool RenameJoint(std::string_view Old, std::string_view New);

  // Figure-level edits.
  void Rescale(double X, double Y, double Z);
  bool SetFirstFrame();
  // Whether the initial position of a binary animation is unset: the viewer's red warning and what
  // SetFirstFrame corrects. A binary SEQ with end groups or a pelvis whose first frame does not key
  // the figure's location (all three axes) and rotation.
  bool InitialPositionUnset() const;

  // Bytes held by the joints' timelines, the frames and the frames' own orders (capacity).
  size_t HeldBytes() const;

 private:
  friend class TSeqStoreAccess;

  // How one frame lists its samples when that differs from the plain order (ascending joint
  // positions, each spelt as its definition): every sample, in the frame's order.
  struct TLayoutEntry {
    int32_t Joint;
    int32_t Spelling;  // into Spellings; -1 for the definition's
  };
  struct TFrameState {
    // Into Layouts, or -1 when the frame lists its samples in the plain order.
    int32_t Layout = -1;
    // No sample of this frame has a joint position above this (an upper bound): a sample added
    // for a later joint keeps the plain order.
    int32_t LastJoint = -1;
    // Some samples of the frame may be listed last.
    bool Tail = false;
  };

  void RebuildJointIndex();
  TJointTimeline& Column(int Joint) { return Columns[static_cast<size_t>(Joint)]; }
  int32_t SpellingIndex(std::string_view Spelling);
  // Gives the frame a layout listing its samples in the plain order (when it has none).
  std::vector<TLayoutEntry>& MakeLayout(int Frame);
  void DropLayout(int Frame);
  // Adds frame positions to the frames' states and layouts, as a frame inserted at i does.
  void InsertFrameState(int i);

  TJointList JointDefs;
  // Folded name -> position in JointDefs, so that files with many joints stay linear.
  std::unordered_map<std::string, int> JointPositions;
  std::vector<TSeqFrame> Frames;
  std::vector<TJointTimeline> Columns;  // one per definition
  std::vector<TFrameState> FrameStates;   // one per frame
  std::vector<std::vector<TLayoutEntry>> Layouts;
  std::vector<std::string> Spellings;
};

}  // namespace kalivor

#pragma once

// The changes of a key edit, planned channel by channel and made in one go with the least that
// puts them back: what every key edit (KeyEdits.h) and the key reduction stand on.
//
// The file's rules, which every key edit keeps:
// - A joint without a key in a frame holds the binary reader's filler there in a binary animation
//   (the identity, no key flag, listed last), and no sample in a text animation. A key taken from a
//   frame leaves exactly that; a frame added to a binary animation gets a filler of every joint.
// - A figure channel without a key holds its default (0, or the identity for the rotations).
// - Frames exist where keys are: a key set where the animation has no frame adds the frame (in a
//   text file, a row at that time), and a frame that an edit leaves without any key (of any joint
//   or figure channel) goes, as saving and opening the file again would drop it.
// - A key set takes the key's value as it is given; a key moved keeps its value, bit for bit.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/EditScope.h"
#include "model/SampleRewrite.h"
#include "model/SeqAnimation.h"
#include "motion/KeyChannels.h"

namespace kalivor {

// The first frame number a key may stand at: 1 in a binary animation, 0 in a text one (where the
// viewer puts the first frame of each).
int32_t FirstKeyFrame(const TSeqAnimation& Anim);

struct TFrameMove {
  int32_t From;
  int32_t To;
};

class TKeyWrites {
 public:
  // The plan, before Apply. A frame takes the last Set planned for it in its channel; a Set
  // overrules a Clear there.
  void Set(const TKeyChannel& Channel, int32_t Frame, const TKeyValue& Value);
  // The key of Channel in Frame goes (nothing when there is none).
  void Clear(const TKeyChannel& Channel, int32_t Frame);
  // The keys of Channel at each From (each a key) move to their To (all different): a key already at
  // a To that is no From is replaced; a From that is no To is left without a key. A key moved to a
  // frame overrules a Set or Clear planned there.
  void Move(const TKeyChannel& Channel, std::vector<TFrameMove> Moves);
  bool PlanEmpty() const { return Plans.empty(); }

  // Makes the plan (frames at or above FirstKeyFrame, channels that exist) and keeps what Revert
  // needs: the keys and samples replaced or cleared, the frames added and dropped; the keys moved
  // are found again where they went.
  void Apply(TSeqAnimation& Anim);
  // Puts the animation back as the last Apply found it and forgets what was kept.
  void Revert(TSeqAnimation& Anim);
  bool Changed() const { return Differs; }
  TEditScope Scope() const { return Touched; }
  // Bytes kept for Revert, beyond the plan.
  size_t HeldBytes() const;

 private:
  struct TChannelPlan {
    std::vector<std::pair<int32_t, TKeyValue>> Sets;
    std::vector<int32_t> Clears;
    std::vector<TFrameMove> Moves;
  };
  struct TFigureWas {
    int32_t Frame;
    int32_t Channel;
    std::array<float, 4> Value;
    bool Key;
  };

  void WriteJoint(TSeqAnimation& Anim, int32_t Joint, TChannelPlan& Plan, std::vector<int32_t>& Emptied);
  void WriteFigure(TSeqAnimation& Anim, int32_t Channel, TChannelPlan& Plan, std::vector<int32_t>& Emptied);
  void DropFramesWithoutKeys(TSeqAnimation& Anim, std::vector<int32_t> Candidates);
  void PutBackDroppedFrames(TSeqAnimation& Anim);
  void RemoveAddedFrames(TSeqAnimation& Anim);

  std::map<TKeyChannel, TChannelPlan> Plans;
  // Kept by Apply for Revert.
  std::vector<std::pair<int32_t, TSampleRewrite>> JointUndo;  // joint, the writes that undo its own
  std::vector<TFigureWas> FigureUndo;
  std::vector<int32_t> AddedFrames;    // numbers
  std::vector<int32_t> DroppedPlain;   // numbers of dropped frames that held nothing but fillers
  TTakenFrames DroppedOthers;          // the other dropped frames, whole
  bool Differs = false;
  TEditScope Touched = TEditScope::Nothing();
};

}  // namespace kalivor

#pragma once

// What the readers, the resampling and the writers of the model reach inside an animation's
// store: its timelines for change, its frames in bulk and the frames' own orders. Not for code
// outside model/.

#include <span>
#include <utility>
#include <vector>

#include "model/SeqAnimation.h"

namespace kalivor {

class TSeqStoreAccess {
 public:
  static TJointTimeline& Column(TSeqAnimation& Anim, int Joint) { return Anim.Column(Joint); }

  // Replaces the frames (ascending numbers, no samples yet in any timeline). Samples added after
  // this in bulk may stand in any joint's order: each frame is taken to list them in the plain
  // order until SetFrameOrder says otherwise.
  static void SetFrames(TSeqAnimation& Anim, std::vector<TSeqFrame> Frames) {
    Anim.Frames = std::move(Frames);
    Anim.FrameStates.assign(Anim.Frames.size(), TSeqAnimation::TFrameState{-1, Anim.JointCount() - 1, false});
    std::vector<std::vector<TSeqAnimation::TLayoutEntry>>().swap(Anim.Layouts);
  }
  static std::vector<TSeqFrame>& Frames(TSeqAnimation& Anim) { return Anim.Frames; }

  // The spelling's number for SetFrameOrder; -1 for the definition's own.
  static int32_t Spelling(TSeqAnimation& Anim, int Joint, std::string_view Name) {
    return Name == Anim.JointDefs.Name(Joint) ? -1 : Anim.SpellingIndex(Name);
  }
  // How frame Frame lists its samples: (joint, spelling) pairs of every sample, in order. A plain
  // order (ascending joints, no spelling) is kept as such.
  static void SetFrameOrder(TSeqAnimation& Anim, int Frame, std::span<const std::pair<int32_t, int32_t>> Order) {
    bool plain = true;
    for (size_t i = 0; i < Order.size() && plain; ++i)
      plain = Order[i].second < 0 && (i == 0 || Order[i - 1].first < Order[i].first);
    Anim.DropLayout(Frame);
    if (plain) return;
    std::vector<TSeqAnimation::TLayoutEntry> entries;
    entries.reserve(Order.size());
    for (const auto& [joint, spelling] : Order) entries.push_back({joint, spelling});
    auto& state = Anim.FrameStates[static_cast<size_t>(Frame)];
    state.Layout = static_cast<int32_t>(Anim.Layouts.size());
    Anim.Layouts.push_back(std::move(entries));
  }
  // The frame's order as (joint, spelling) pairs.
  static void FrameOrder(const TSeqAnimation& Anim, int Frame, std::vector<std::pair<int32_t, int32_t>>& Out) {
    Out.clear();
    const auto& state = Anim.FrameStates[static_cast<size_t>(Frame)];
    if (state.Layout >= 0) {
      for (const auto& e : Anim.Layouts[static_cast<size_t>(state.Layout)]) Out.emplace_back(e.Joint, e.Spelling);
      return;
    }
    std::vector<TFrameSample> samples;
    Anim.FrameSamples(Frame, samples);
    for (const TFrameSample& s : samples) Out.emplace_back(s.Joint, -1);
  }
  // Whether the frame lists its samples by joint position alone: none listed last, no list.
  static bool IsPlain(const TSeqAnimation& Anim, int Frame) {
    const auto& state = Anim.FrameStates[static_cast<size_t>(Frame)];
    return state.Layout < 0 && !state.Tail;
  }
  // The frame may hold samples listed last.
  static void MarkTail(TSeqAnimation& Anim, int Frame, int32_t LastJoint) {
    auto& state = Anim.FrameStates[static_cast<size_t>(Frame)];
    state.Tail = true;
    state.LastJoint = LastJoint;
  }
  static void SetLastJoint(TSeqAnimation& Anim, int Frame, int32_t Joint) {
    Anim.FrameStates[static_cast<size_t>(Frame)].LastJoint = Joint;
  }
};

}  // namespace kalivor

/*
 * Collects planned key writes per channel (sets, clears and moves of keys between frames, for
 * joints and for figure channels), applies them to an animation, and records enough to undo them.
 * Apply settles each plan, adds any frames the written keys need, writes every joint and figure
 * channel, then drops frames that lost their last key. Revert runs those steps backwards: it puts
 * back dropped frames, rewrites joints from their undo, restores figure values, then removes the
 * frames Apply added. Revert reads the settled and filtered plans that Apply left in Plans, so the
 * plans must not change between the two calls.
 */
#include "motion/KeyWrites.h"

#include <algorithm>
#include <bit>

#include "motion/SampleChanges.h"

namespace kalivor {

namespace {

using TSets = std::vector<std::pair<int32_t, TKeyValue>>;

bool IsBinary(const TSeqAnimation& Anim) { return Anim.FileKind == 1; }

// The sets by frame, the last planned for a frame kept; the clears by frame, each once.
void Settle(TSets& Sets, std::vector<int32_t>& Clears) {
  // A stable sort keeps plan order within a frame, so the last set planned for a frame ends last
  // and overwrites the earlier ones: sets (5,A),(3,B),(5,C) become (3,B),(5,A),(5,C) and then
  // settle to (3,B),(5,C).
  std::stable_sort(Sets.begin(), Sets.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  TSets settled;
  settled.reserve(Sets.size());
  for (auto& set : Sets) {
    if (!settled.empty() && settled.back().first == set.first)
      settled.back() = std::move(set);
    else
      settled.push_back(std::move(set));
  }
  Sets = std::move(settled);
  // A frame cleared twice is cleared once, and the list is left ascending.
  std::sort(Clears.begin(), Clears.end());
  Clears.erase(std::unique(Clears.begin(), Clears.end()), Clears.end());
}

// Bitwise comparison, so 0 and -0 count as different and a NaN matches only the same bits.
bool SameFigureBits(const std::array<float, 4>& A, const std::array<float, 4>& B) {
  for (size_t i = 0; i < 4; ++i)
    if (std::bit_cast<uint32_t>(A[i]) != std::bit_cast<uint32_t>(B[i])) return false;
  return true;
}

// Frame is a position; the frame holds a key if any figure channel is keyed there or any joint has
// a sample there with flags set.
bool HoldsKey(const TSeqAnimation& Anim, int Frame) {
  const TSeqFrame& frame = *Anim.FrameAt(Frame);
  for (int32_t c = 0; c < kFigureChannels; ++c)
    if (IsFigureKeyOf(frame, c)) return true;
  for (int j = 0; j < Anim.JointCount(); ++j) {
    const TJointTimeline& samples = Anim.Timeline(j);
    const int k = samples.Find(Frame);
    if (k >= 0 && samples.Flags(k) != 0) return true;
  }
  return false;
}

// What a joint holds in a frame after a write: a sample (listed last or not) or none.
struct TJointContent {
  // Number is the frame number that orders the contents; Frame is that frame's position in the
  // animation.
  int32_t Number;
  int Priority;  // a move's destination over a set over a clear over a source left behind
  int Frame;     // the frame's position (the frames that keys go to exist by then)
  bool Present;
  bool ListedLast;
  TSeqJoint Sample;
};

// The same writes without those at Frames (ascending positions); places are kept with their
// writes, and writes with a place are kept whatever their frame.
TSampleRewrite Without(const TSampleRewrite& Rewrite, const std::vector<int32_t>& Frames) {
  // A frame is dropped only when it is listed and has no place recorded, so place information
  // always survives.
  const auto dropped = [&](int32_t Frame) {
    return std::binary_search(Frames.begin(), Frames.end(), Frame) && !Rewrite.PlaceOf(Frame);
  };
  TSampleRewrite kept;
  const TJointTimeline& sets = Rewrite.Sets();
  for (int k = 0; k < sets.Count(); ++k)
    if (!dropped(sets.FramePosition(k))) kept.Set(sets.FramePosition(k), sets.Sample(k), sets.ListedLast(k));
  for (const int32_t frame : Rewrite.Removed())
    if (!dropped(frame)) kept.Remove(frame);
  for (const TSampleRewrite::TPlace& place : Rewrite.Places()) kept.PlaceIn(place.Frame, place.Place, place.Spelling);
  return kept;
}

}  // namespace

// Key frames start at 0 when FileKind is 2, otherwise at 1.
int32_t FirstKeyFrame(const TSeqAnimation& Anim) { return Anim.FileKind == 2 ? 0 : 1; }

void TKeyWrites::Set(const TKeyChannel& Channel, int32_t Frame, const TKeyValue& Value) {
  // Plans[Channel] creates an empty plan on the first write to a channel.
  Plans[Channel].Sets.emplace_back(Frame, Value);
}

void TKeyWrites::Clear(const TKeyChannel& Channel, int32_t Frame) { Plans[Channel].Clears.push_back(Frame); }

void TKeyWrites::Move(const TKeyChannel& Channel, std::vector<TFrameMove> Moves) {
  std::vector<TFrameMove>& moves = Plans[Channel].Moves;
  moves.insert(moves.end(), Moves.begin(), Moves.end());
}

size_t TKeyWrites::HeldBytes() const {
  // Counts reserved capacity, not size, so the figure reflects the memory actually held after
  // earlier, larger applies.
  size_t bytes = JointUndo.capacity() * sizeof(JointUndo[0]) + FigureUndo.capacity() * sizeof(TFigureWas) +
                 (AddedFrames.capacity() + DroppedPlain.capacity()) * sizeof(int32_t);
  for (const auto& [joint, undo] : JointUndo) bytes += undo.HeldBytes();
  bytes += DroppedOthers.Frames.capacity() * sizeof(TSeqFrame);
  for (const TJointTimeline& samples : DroppedOthers.Samples) bytes += samples.HeldBytes();
  return bytes;
}

void TKeyWrites::Apply(TSeqAnimation& Anim) {
  // Undo state is reset, so a second Apply replaces the record of the first rather than adding to
  // it.
  JointUndo.clear();
  FigureUndo.clear();
  AddedFrames.clear();
  DroppedPlain.clear();
  DroppedOthers = TTakenFrames();
  Differs = false;
  Touched = TEditScope::Nothing();

  // The frames that keys go to, added first where the animation has none.
  std::vector<int32_t> needed;
  for (auto& [channel, plan] : Plans) {
    // Settling happens in place: Revert later reads these same settled plans, and moves sorted by
    // source.
    Settle(plan.Sets, plan.Clears);
    std::sort(plan.Moves.begin(), plan.Moves.end(), [](const TFrameMove& a, const TFrameMove& b) { return a.From < b.From; });
    for (const auto& [frame, value] : plan.Sets) needed.push_back(frame);
    for (const TFrameMove& move : plan.Moves) needed.push_back(move.To);
  }
  std::sort(needed.begin(), needed.end());
  needed.erase(std::unique(needed.begin(), needed.end()), needed.end());
  // Only destinations with no frame yet are added; AddedFrames stays ascending because needed is
  // sorted and unique.
  for (const int32_t frame : needed)
    if (Anim.FramePosition(frame) < 0) AddedFrames.push_back(frame);
  if (!AddedFrames.empty()) {
    Anim.AddFrames(AddedFrames, IsBinary(Anim));
    Differs = true;
    Touched.Frames = true;
  }

  // Frames that lost a key are only candidates: a frame emptied in one channel may still hold
  // another channel's key, so dropping waits until every channel is written.
  std::vector<int32_t> emptied;
  for (auto& [channel, plan] : Plans) {
    if (channel.IsJoint())
      WriteJoint(Anim, channel.Joint, plan, emptied);
    else
      WriteFigure(Anim, channel.Figure, plan, emptied);
  }
  DropFramesWithoutKeys(Anim, std::move(emptied));
}

void TKeyWrites::WriteJoint(TSeqAnimation& Anim, int32_t Joint, TChannelPlan& Plan, std::vector<int32_t>& Emptied) {
  const bool binary = IsBinary(Anim);
  const TJointTimeline& samples = Anim.Timeline(Joint);
  // Where no key stays: a binary frame's filler, listed last where its frame lists fillers last;
  // nothing in a text frame (or where the binary frame had no sample).
  const auto cleared = [&](int32_t Number) {
    // In a binary file a frame that had a sample keeps a default filler sample instead of none; a
    // text frame, or a binary frame without a sample, keeps nothing.
    const int frame = Anim.FramePosition(Number);
    const bool filler = binary && samples.Find(frame) >= 0;
    return TJointContent{Number, 0, frame, filler, filler && Anim.ListsUnkeyedLast(frame), TSeqJoint()};
  };
  std::vector<TJointContent> contents;
  contents.reserve(2 * Plan.Moves.size() + Plan.Clears.size() + Plan.Sets.size());
  std::vector<int32_t> fromPositions;
  // A move from a frame without a key breaks the plan's contract: it is dropped, so that Revert does
  // not look for it either.
  std::erase_if(Plan.Moves, [&](const TFrameMove& Move) {
    const int k = samples.Find(Anim.FramePosition(Move.From));
    return k < 0 || samples.Flags(k) == 0;
  });
  for (const TFrameMove& move : Plan.Moves) {
    const int from = Anim.FramePosition(move.From);
    const int k = samples.Find(from);
    fromPositions.push_back(from);
    contents.push_back(cleared(move.From));
    Emptied.push_back(move.From);
    // The destination takes the source's sample and listing, read from the timeline before any
    // rewrite, so moves that swap keys still carry the original samples.
    contents.push_back({move.To, 3, Anim.FramePosition(move.To), true, samples.ListedLast(k), samples.Sample(k)});
  }
  for (const int32_t frame : Plan.Clears) {
    TJointContent content = cleared(frame);
    content.Priority = 1;
    contents.push_back(content);
    Emptied.push_back(frame);
  }
  // Sets are never listed last.
  for (const auto& [frame, value] : Plan.Sets)
    contents.push_back({frame, 2, Anim.FramePosition(frame), true, false, value.Sample});
  // Contents sort by frame number, then by priority; only the last entry for a number is written.
  // For example, a clear (1) and a set (2) at frame 10 leave the set, and a move into frame 10 (3)
  // beats both.
  const auto before = [](const TJointContent& a, const TJointContent& b) {
    return a.Number != b.Number ? a.Number < b.Number : a.Priority < b.Priority;
  };
  // Clears alone (the key reduction's) come in order already.
  if (!std::is_sorted(contents.begin(), contents.end(), before)) std::stable_sort(contents.begin(), contents.end(), before);
  TSampleRewrite rewrite;
  for (size_t i = 0; i < contents.size(); ++i) {
    if (i + 1 < contents.size() && contents[i + 1].Number == contents[i].Number) continue;  // overruled
    const TJointContent& content = contents[i];
    const int frame = content.Frame;
    const int k = samples.Find(frame);
    if (content.Present) {
      rewrite.Set(frame, content.Sample, content.ListedLast);
      // Differs is raised only when the written sample, or its listing, really changes what the
      // frame held.
      if (k < 0 || !SameSample(samples.Sample(k), content.Sample) || samples.ListedLast(k) != content.ListedLast) Differs = true;
    } else if (k >= 0) {
      rewrite.Remove(frame);
      Differs = true;
    }
  }
  // With nothing to write, no undo entry is kept and the joint is not reported as touched.
  if (rewrite.Empty()) return;
  Anim.RewriteSamples(Joint, rewrite);
  // The samples that moved away are found again where they went.
  if (!fromPositions.empty()) {
    std::sort(fromPositions.begin(), fromPositions.end());
    rewrite = Without(rewrite, fromPositions);
  }
  JointUndo.emplace_back(Joint, std::move(rewrite));
  Touched.Joints.push_back(Joint);
}

void TKeyWrites::WriteFigure(TSeqAnimation& Anim, int32_t Channel, TChannelPlan& Plan, std::vector<int32_t>& Emptied) {
  struct TContent {
    int32_t Number;
    int Priority;
    std::array<float, 4> Value;
    bool Key;
  };
  std::vector<TContent> contents;
  std::vector<int32_t> froms;
  std::erase_if(Plan.Moves, [&](const TFrameMove& Move) {
    const TSeqFrame* source = Anim.FindFrame(Move.From);
    return !source || !IsFigureKeyOf(*source, Channel);
  });
  for (const TFrameMove& move : Plan.Moves) {
    const TSeqFrame* source = Anim.FindFrame(move.From);
    froms.push_back(move.From);
    // A move's source returns to the channel's default value and stops being a key.
    contents.push_back({move.From, 0, FigureDefault(Channel), false});
    Emptied.push_back(move.From);
    contents.push_back({move.To, 3, FigureValue(*source, Channel), true});
  }
  for (const int32_t frame : Plan.Clears) {
    contents.push_back({frame, 1, FigureDefault(Channel), false});
    Emptied.push_back(frame);
  }
  for (const auto& [frame, value] : Plan.Sets) contents.push_back({frame, 2, value.Figure, true});
  std::stable_sort(contents.begin(), contents.end(), [](const TContent& a, const TContent& b) {
    return a.Number != b.Number ? a.Number < b.Number : a.Priority < b.Priority;
  });
  // Sorted so that each content can be checked against the sources by binary search.
  std::sort(froms.begin(), froms.end());
  for (size_t i = 0; i < contents.size(); ++i) {
    if (i + 1 < contents.size() && contents[i + 1].Number == contents[i].Number) continue;
    const TContent& content = contents[i];
    // Destinations exist by now, since Apply added any missing frame before writing.
    TSeqFrame& frame = *Anim.FindFrame(content.Number);
    const std::array<float, 4> was = FigureValue(frame, Channel);
    const bool wasKey = IsFigureKeyOf(frame, Channel);
    // A move's source is found again where its key went.
    if (!std::binary_search(froms.begin(), froms.end(), content.Number))
      FigureUndo.push_back({content.Number, Channel, was, wasKey});
    if (wasKey != content.Key || !SameFigureBits(was, content.Value)) Differs = true;
    SetFigureValue(frame, Channel, content.Value, content.Key);
  }
  // The figure counts as touched whenever something was planned, even when every value stayed the
  // same.
  if (!contents.empty()) Touched.Figure = true;
}

void TKeyWrites::DropFramesWithoutKeys(TSeqAnimation& Anim, std::vector<int32_t> Candidates) {
  std::sort(Candidates.begin(), Candidates.end());
  Candidates.erase(std::unique(Candidates.begin(), Candidates.end()), Candidates.end());
  std::vector<int32_t> drop;
  for (const int32_t number : Candidates) {
    const int frame = Anim.FramePosition(number);
    // Candidates are numbers; positions are looked up now because earlier frames may have been
    // added.
    if (frame >= 0 && !HoldsKey(Anim, frame)) drop.push_back(frame);
  }
  if (drop.empty()) return;
  Differs = true;
  Touched.Frames = true;
  // The taken frames are indexed 0, 1, ... in the order of drop, and their joint samples are found
  // by that index.
  TTakenFrames taken = Anim.TakeFrames(drop);
  // Frames as AddFrames makes them need not be kept: their numbers are enough.
  const bool fillers = IsBinary(Anim);
  const int joints = Anim.JointCount();
  std::vector<int32_t> plain;
  for (size_t i = 0; i < taken.Positions.size(); ++i) {
    const TTakenFrames::TListing& listing = taken.Listings[i];
    // A frame is plain when it matches a freshly made frame of its number: default order and
    // listing, no figure channel content, and for each joint a default filler listed last in a
    // binary file, or no sample at all in a text file.
    bool same = listing.Order < 0 && listing.Tail == fillers && listing.LastJoint == joints - 1 &&
                SameFrameChannels(taken.Frames[i], TSeqFrame(taken.Frames[i].FrameNumber));
    for (int j = 0; j < joints && same; ++j) {
      const TJointTimeline& samples = taken.Samples[static_cast<size_t>(j)];
      const int k = samples.Find(static_cast<int>(i));
      same = fillers ? k >= 0 && samples.ListedLast(k) && SameSample(samples.Sample(k), TSeqJoint()) : k < 0;
    }
    if (same) plain.push_back(static_cast<int32_t>(i));
  }
  if (!plain.empty()) {
    TJointTimeline discarded;
    for (TJointTimeline& samples : taken.Samples) {
      // The plain frames' samples are split off and discarded, since AddFrames recreates them from
      // the number alone.
      samples.SplitFrames(plain, discarded);
      samples.ShrinkToFit();
    }
    TTakenFrames others;
    others.Samples = std::move(taken.Samples);
    others.Orders = std::move(taken.Orders);
    size_t next = 0;
    for (size_t i = 0; i < taken.Positions.size(); ++i) {
      // plain is ascending, so a single cursor walks it alongside the taken frames.
      if (next < plain.size() && static_cast<size_t>(plain[next]) == i) {
        DroppedPlain.push_back(taken.Frames[i].FrameNumber);
        ++next;
        continue;
      }
      others.Positions.push_back(taken.Positions[i]);
      others.Frames.push_back(taken.Frames[i]);
      others.Listings.push_back(taken.Listings[i]);
    }
    taken = std::move(others);
  }
  if (!taken.Positions.empty()) DroppedOthers = std::move(taken);
}

void TKeyWrites::PutBackDroppedFrames(TSeqAnimation& Anim) {
  // The plain frames first: the others' positions count them.
  Anim.AddFrames(DroppedPlain, IsBinary(Anim));
  if (!DroppedOthers.Positions.empty()) Anim.PutFrames(std::move(DroppedOthers));
  DroppedPlain = {};
  DroppedOthers = TTakenFrames();
}

void TKeyWrites::RemoveAddedFrames(TSeqAnimation& Anim) {
  if (AddedFrames.empty()) return;
  std::vector<int32_t> positions;
  positions.reserve(AddedFrames.size());
  for (const int32_t number : AddedFrames) positions.push_back(Anim.FramePosition(number));
  // The added frames form one block at the end when the first sits at FrameCount minus their
  // count: with 100 frames and 3 added, positions 97 to 99 qualify.
  const bool atEnd = positions.back() == Anim.FrameCount() - 1 &&
                     positions.front() == Anim.FrameCount() - static_cast<int>(positions.size());
  if (atEnd) {
    // Frames after the others go one by one from the end, without moving any sample.
    for (size_t i = positions.size(); i-- > 0;) Anim.RemoveFrame(positions[i]);
  } else {
    Anim.TakeFrames(positions);
  }
  AddedFrames = {};
}

void TKeyWrites::Revert(TSeqAnimation& Anim) {
  // Dropped frames come back first, so that move sources and undo positions refer to existing
  // frames again.
  PutBackDroppedFrames(Anim);
  for (auto& [joint, undo] : JointUndo) {
    const TChannelPlan& plan = Plans[TKeyChannel::OfJoint(joint)];
    // Without moves, the stored undo alone restores the joint.
    if (plan.Moves.empty()) {
      Anim.RewriteSamples(joint, undo);
      continue;
    }
    // The undo's own writes and the moved keys read back from where they went, in frame order.
    struct TEntry {
      int32_t Frame;
      bool Present;
      bool ListedLast;
      TSeqJoint Sample;
    };
    std::vector<TEntry> entries;
    const TJointTimeline& sets = undo.Sets();
    for (int k = 0; k < sets.Count(); ++k) entries.push_back({sets.FramePosition(k), true, sets.ListedLast(k), sets.Sample(k)});
    for (const int32_t frame : undo.Removed()) entries.push_back({frame, false, false, TSeqJoint()});
    std::vector<int32_t> written;
    for (const TEntry& e : entries) written.push_back(e.Frame);
    std::sort(written.begin(), written.end());
    const TJointTimeline& samples = Anim.Timeline(joint);
    // Each move's source gets back the sample now at its destination, unless the undo already
    // writes that source position.
    for (const TFrameMove& move : plan.Moves) {
      const int from = Anim.FramePosition(move.From);
      if (std::binary_search(written.begin(), written.end(), from)) continue;
      const int k = samples.Find(Anim.FramePosition(move.To));
      entries.push_back({from, true, samples.ListedLast(k), samples.Sample(k)});
    }
    // Entries are ordered by frame so the rewrite is built ascending.
    std::sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) { return a.Frame < b.Frame; });
    TSampleRewrite back;
    for (const TEntry& e : entries) {
      if (e.Present)
        back.Set(e.Frame, e.Sample, e.ListedLast);
      else
        back.Remove(e.Frame);
    }
    // Place information from the undo is carried over unchanged.
    for (const TSampleRewrite::TPlace& place : undo.Places()) back.PlaceIn(place.Frame, place.Place, place.Spelling);
    Anim.RewriteSamples(joint, back);
  }
  JointUndo = {};

  // The figure's moved keys are read back before anything is written over them.
  std::vector<TFigureWas> back;
  // The figure's moved keys are read from their destinations before FigureUndo runs, since the
  // undo may write a destination's former value over the moved key.
  for (const auto& [channel, plan] : Plans) {
    if (channel.IsJoint()) continue;
    for (const TFrameMove& move : plan.Moves)
      back.push_back({move.From, channel.Figure, FigureValue(*Anim.FindFrame(move.To), channel.Figure), true});
  }
  back.insert(back.end(), FigureUndo.begin(), FigureUndo.end());
  for (const TFigureWas& was : back) SetFigureValue(*Anim.FindFrame(was.Frame), was.Channel, was.Value, was.Key);
  FigureUndo = {};

  // Added frames go last, because moved keys were read from destinations that may be among them.
  RemoveAddedFrames(Anim);
}

}  // namespace kalivor

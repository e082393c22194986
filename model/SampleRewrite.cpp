// The key edits' writes to one joint's samples, and the frames they add: each write keeps what
// puts the sample back as it was.

#include "model/SampleRewrite.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "model/SeqAnimation.h"

namespace kalivor {

namespace {

// Below this many samples added or removed, each is inserted or erased where it stands (a move of
// the samples after it); from it on, the joint's samples are made again in one pass.
constexpr size_t kSeparateChanges = 8;

}  // namespace

void TSampleRewrite::Set(int32_t Frame, const TSeqJoint& Value, bool ListedLast) {
  Values.Append(Frame, Value);
  Values.SetListedLast(Values.Count() - 1, ListedLast);
}

void TSampleRewrite::Remove(int32_t Frame) { Removals.push_back(Frame); }

void TSampleRewrite::PlaceIn(int32_t Frame, int32_t Place, std::string Spelling) {
  PlaceList.push_back({Frame, Place, std::move(Spelling)});
}

const TSampleRewrite::TPlace* TSampleRewrite::PlaceOf(int32_t Frame) const {
  const auto it = std::lower_bound(PlaceList.begin(), PlaceList.end(), Frame,
                                   [](const TPlace& p, int32_t f) { return p.Frame < f; });
  return it != PlaceList.end() && it->Frame == Frame ? &*it : nullptr;
}

size_t TSampleRewrite::HeldBytes() const {
  size_t bytes = Values.HeldBytes() + Removals.capacity() * sizeof(int32_t) + PlaceList.capacity() * sizeof(TPlace);
  for (const TPlace& p : PlaceList) bytes += p.Spelling.capacity() > 15 ? p.Spelling.capacity() : 0;
  return bytes;
}

void TSeqAnimation::RewriteSamples(int Joint, TSampleRewrite& Rewrite) {
  TJointTimeline& column = Column(Joint);
  const TJointTimeline& sets = Rewrite.Values;
  const std::vector<int32_t>& removals = Rewrite.Removals;
  std::sort(Rewrite.PlaceList.begin(), Rewrite.PlaceList.end(),
            [](const TSampleRewrite::TPlace& a, const TSampleRewrite::TPlace& b) { return a.Frame < b.Frame; });

  // What undoes each write, gathered before anything changes: the sample there (with its place when
  // it goes from a frame with its own order), or its absence.
  TSampleRewrite undo;
  size_t added = 0, removed = 0;
  {
    int s = 0;
    size_t r = 0;
    while (s < sets.Count() || r < removals.size()) {
      const bool isSet = r == removals.size() || (s < sets.Count() && sets.FramePosition(s) < removals[r]);
      const int32_t frame = isSet ? sets.FramePosition(s++) : removals[r++];
      if (frame < 0 || frame >= FrameCount()) throw std::out_of_range("RewriteSamples: no frame at that position");
      const int k = column.Find(frame);
      if (k < 0) {
        if (isSet) {
          undo.Removals.push_back(frame);
          ++added;
        }
        continue;
      }
      undo.Set(frame, column.Sample(k), column.ListedLast(k));
      if (isSet) continue;
      ++removed;
      const TFrameState& state = FrameStates[static_cast<size_t>(frame)];
      if (state.Layout < 0) continue;
      const std::vector<TLayoutEntry>& entries = Layouts[static_cast<size_t>(state.Layout)];
      const auto it = std::find_if(entries.begin(), entries.end(), [&](const TLayoutEntry& e) { return e.Joint == Joint; });
      if (it == entries.end()) continue;
      undo.PlaceIn(frame, static_cast<int32_t>(it - entries.begin()),
                   it->Spelling < 0 ? std::string() : Spellings[static_cast<size_t>(it->Spelling)]);
    }
  }

  // The frames' orders: a sample removed leaves its frame's list; one added joins it, or takes its
  // joint's place in a frame in the plain order.
  for (const int32_t frame : removals) {
    const TFrameState& state = FrameStates[static_cast<size_t>(frame)];
    if (state.Layout < 0 || column.Find(frame) < 0) continue;
    std::vector<TLayoutEntry>& entries = Layouts[static_cast<size_t>(state.Layout)];
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const TLayoutEntry& e) { return e.Joint == Joint; });
    if (it != entries.end()) entries.erase(it);
  }
  for (int s = 0; s < sets.Count(); ++s) {
    const int32_t frame = sets.FramePosition(s);
    if (column.Find(frame) >= 0) continue;
    TFrameState& state = FrameStates[static_cast<size_t>(frame)];
    state.LastJoint = std::max(state.LastJoint, Joint);
    if (state.Layout < 0) continue;
    std::vector<TLayoutEntry>& entries = Layouts[static_cast<size_t>(state.Layout)];
    const TSampleRewrite::TPlace* place = Rewrite.PlaceOf(frame);
    const int32_t spelling = place && !place->Spelling.empty() && place->Spelling != JointDefs.Name(Joint)
                                 ? SpellingIndex(place->Spelling)
                                 : -1;
    const auto at = place && static_cast<size_t>(place->Place) <= entries.size() ? entries.begin() + place->Place
                                                                                  : entries.end();
    entries.insert(at, TLayoutEntry{Joint, spelling});
  }

  // The samples themselves.
  if (added + removed < kSeparateChanges) {
    for (int s = 0; s < sets.Count(); ++s) {
      const int32_t frame = sets.FramePosition(s);
      int k = column.LowerBound(frame);
      if (k < column.Count() && column.FramePosition(k) == frame) {
        column.Set(k, sets.Sample(s));
      } else {
        column.Insert(k, frame, sets.Sample(s));
      }
      column.SetListedLast(k, sets.ListedLast(s));
    }
    for (const int32_t frame : removals) {
      const int k = column.Find(frame);
      if (k >= 0) column.Erase(k);
    }
  } else {
    column.ReplaceSamples(sets, removals);
  }
  Rewrite = std::move(undo);
}

void TSeqAnimation::AddFrames(const std::vector<int32_t>& Numbers, bool Fillers) {
  if (Numbers.empty()) return;
  const int joints = JointCount();
  const TFrameState filled{-1, Fillers ? joints - 1 : -1, Fillers};
  TSeqJoint filler;
  if (Frames.empty() || Numbers.front() > Frames.back().FrameNumber) {
    // After the last frame: appended, each joint's samples too.
    Frames.reserve(Frames.size() + Numbers.size());
    FrameStates.reserve(FrameStates.size() + Numbers.size());
    for (const int32_t number : Numbers) {
      const int position = FrameCount();
      Frames.emplace_back(number);
      FrameStates.push_back(filled);
      if (!Fillers) continue;
      for (TJointTimeline& column : Columns) {
        column.Append(position, filler);
        column.SetListedLast(column.Count() - 1, true);
      }
    }
    return;
  }
  TTakenFrames made;
  made.Positions.reserve(Numbers.size());
  made.Frames.reserve(Frames.size() + Numbers.size());  // PutFrames merges into this block
  size_t before = 0;  // frames already present below the number
  for (size_t i = 0; i < Numbers.size(); ++i) {
    while (before < Frames.size() && Frames[before].FrameNumber < Numbers[i]) ++before;
    made.Positions.push_back(static_cast<int32_t>(before + i));
    made.Frames.emplace_back(Numbers[i]);
    made.Listings.push_back({-1, filled.LastJoint, filled.Tail});
  }
  made.Samples.resize(static_cast<size_t>(joints));
  if (Fillers) {
    for (TJointTimeline& samples : made.Samples) {
      samples.Reserve(static_cast<int>(Numbers.size()));
      for (size_t i = 0; i < Numbers.size(); ++i) {
        samples.Append(static_cast<int>(i), filler);
        samples.SetListedLast(samples.Count() - 1, true);
      }
    }
  }
  PutFrames(std::move(made));
}

}  // namespace kalivor

/*
 * Keeps an animation as frames in ascending frame-number order, one state per frame, and one
 * timeline per joint holding that joint's samples by frame position. A frame lists its samples
 * either in the plain order (joints in definition order up to LastJoint, with the listed-last
 * samples after the others when Tail is set) or, through Layout, in an explicit list of joints
 * with their spellings. Layouts and Spellings are only appended to outside Clear, so the indices
 * frames hold stay valid. Every change that moves frames or joints moves the states, timelines and
 * layout entries together: frames are inserted, renumbered, taken out and put back, and joints are
 * taken out and restored with their places. Joints are found through an index of ASCII-folded
 * names, which is rebuilt whenever joint positions change.
 */
#include <algorithm>
#include <stdexcept>
#include <utility>

#include "geometry/NameFolding.h"
#include "model/SeqAnimation.h"

namespace kalivor {

void TSeqAnimation::Clear() {
  FileKind = 0;
  Header = std::string("\x7F\x7F\x7F\x79", 4);
  ModelName.clear();
  RootName.clear();
  FramesPerSecond = 30.0;
  JointDefs.Clear();
  JointPositions.clear();
  // Swapped out rather than cleared: a loaded animation's blocks go back to the system.
  std::vector<TSeqFrame>().swap(Frames);
  std::vector<TJointTimeline>().swap(Columns);
  std::vector<TFrameState>().swap(FrameStates);
  std::vector<std::vector<TLayoutEntry>>().swap(Layouts);
  std::vector<std::string>().swap(Spellings);
  MergedSpellings.clear();
}

// True when the first frame number differs from the start its file kind expects: 1 for kind 1, 0
// for kind 2. Any other kind never needs it. RebaseFrameNumbers moves the frames to that start.
bool NeedsFrameOffsetCorrection(uint8_t FileKind, int32_t FirstFrame) {
  return (FileKind == 1 && FirstFrame != 1) || (FileKind == 2 && FirstFrame != 0);
}

// Records a spelling that was merged into the joint, once per pair. The comparison is exact, so a
// spelling that differs only in letter case is noted, while the definition's own spelling never
// is.
void TSeqAnimation::NoteMergedSpelling(int Joint, std::string_view Spelling) {
  const std::string& own = JointDefs.Name(Joint);
  if (Spelling == own) return;
  for (const auto& [kept, other] : MergedSpellings)
    if (kept == own && other == Spelling) return;
  MergedSpellings.emplace_back(own, Spelling);
}

// Positions shift when a joint is taken out or restored, so the whole folded-name index is made
// again from the definitions.
void TSeqAnimation::RebuildJointIndex() {
  JointPositions.clear();
  for (int i = 0; i < JointDefs.Count(); ++i) JointPositions.emplace(AsciiFolded(JointDefs.Name(i)), i);
}

TSeqJoint& TSeqAnimation::FindOrAddJoint(std::string_view Name, int* Position) {
  // Folded names make names that differ only in ASCII case one joint. On a new name the next
  // position is stored, and a definition and an empty timeline are appended, which keeps JointDefs
  // and Columns the same length.
  auto [it, added] = JointPositions.try_emplace(AsciiFolded(Name), JointDefs.Count());
  if (added) {
    JointDefs.Append(Name);
    Columns.emplace_back();
  }
  if (Position) *Position = it->second;
  return JointDefs.At(it->second);
}

// -1 when no joint's folded name matches.
int TSeqAnimation::JointIndex(std::string_view Name) const {
  const auto it = JointPositions.find(AsciiFolded(Name));
  return it == JointPositions.end() ? -1 : it->second;
}

TSeqJoint* TSeqAnimation::FindJoint(std::string_view Name) {
  const int i = JointIndex(Name);
  return i < 0 ? nullptr : &JointDefs.At(i);
}

const TSeqJoint* TSeqAnimation::FindJoint(std::string_view Name) const {
  const int i = JointIndex(Name);
  return i < 0 ? nullptr : &JointDefs.At(i);
}

// ---- Frames

int TSeqAnimation::FramePosition(int32_t n) const {
  // A binary search that relies on Frames ascending by number; it gives -1 for a number no frame
  // has.
  const auto it = std::lower_bound(Frames.begin(), Frames.end(), n,
                                   [](const TSeqFrame& f, int32_t v) { return f.FrameNumber < v; });
  return it != Frames.end() && it->FrameNumber == n ? static_cast<int>(it - Frames.begin()) : -1;
}

// A default state goes in at i; the states after it keep their layouts, last joints and tails.
void TSeqAnimation::InsertFrameState(int i) {
  FrameStates.insert(FrameStates.begin() + i, TFrameState{});
  // Samples of later frames move with their frames.
  if (i + 1 < static_cast<int>(FrameStates.size()))
    for (TJointTimeline& column : Columns) column.ShiftFrames(i, 1);
}

TSeqFrame& TSeqAnimation::FindOrAddFrame(int32_t n, int* Position) {
  // Frames usually arrive in ascending order: the end is tried first.
  int i;
  // A number above the last one is appended. Otherwise lower_bound finds the place, and an
  // existing frame with that number is returned as it is, without a new state.
  if (Frames.empty() || Frames.back().FrameNumber < n) {
    i = FrameCount();
    Frames.emplace_back(n);
    InsertFrameState(i);
  } else {
    const auto it = std::lower_bound(Frames.begin(), Frames.end(), n,
                                     [](const TSeqFrame& f, int32_t v) { return f.FrameNumber < v; });
    i = static_cast<int>(it - Frames.begin());
    if (it == Frames.end() || it->FrameNumber != n) {
      Frames.insert(it, TSeqFrame(n));
      InsertFrameState(i);
    }
  }
  if (Position) *Position = i;
  // The reference points into Frames and holds only until frames are next added or removed.
  return Frames[static_cast<size_t>(i)];
}

void TSeqAnimation::RemoveFrame(int i) {
  // Positions out of range are ignored. The layout is dropped before the state is erased, because
  // DropLayout reads the state at i.
  if (i < 0 || i >= FrameCount()) return;
  for (TJointTimeline& column : Columns) column.RemoveFrame(i);
  DropLayout(i);
  Frames.erase(Frames.begin() + i);
  FrameStates.erase(FrameStates.begin() + i);
}

// Example: numbers 30, 10, 20 for positions 0, 1, 2 give order 1, 2, 0 and newPosition 2, 0, 1.
// Both checks run before anything changes, so a throw leaves the animation as it was.
void TSeqAnimation::RenumberFrames(const std::vector<int32_t>& NewNumbers) {
  if (NewNumbers.size() != Frames.size()) throw std::invalid_argument("RenumberFrames: one number per frame is needed");
  std::vector<int32_t> order(Frames.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
  std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    return NewNumbers[static_cast<size_t>(a)] < NewNumbers[static_cast<size_t>(b)];
  });
  for (size_t i = 1; i < order.size(); ++i)
    if (NewNumbers[static_cast<size_t>(order[i - 1])] == NewNumbers[static_cast<size_t>(order[i])])
      throw std::invalid_argument("RenumberFrames: two frames would have one number");
  // newPosition[old position]; the frames, their states and the samples move together.
  std::vector<int32_t> newPosition(Frames.size());
  for (size_t i = 0; i < order.size(); ++i) newPosition[static_cast<size_t>(order[i])] = static_cast<int32_t>(i);
  std::vector<TSeqFrame> frames;
  std::vector<TFrameState> states;
  frames.reserve(Frames.size());
  states.reserve(Frames.size());
  // Each state goes with its frame, so the frame's layout and tail stay with it.
  for (const int32_t old : order) {
    frames.push_back(Frames[static_cast<size_t>(old)]);
    frames.back().FrameNumber = NewNumbers[static_cast<size_t>(old)];
    states.push_back(FrameStates[static_cast<size_t>(old)]);
  }
  for (TJointTimeline& column : Columns) column.PermuteFrames(newPosition);
  Frames = std::move(frames);
  FrameStates = std::move(states);
}

// Positions must ascend, as the walk below needs. Each taken frame's order is kept as joint and
// spelling text rather than as indices, and its layout is dropped, so that PutFrames can rebuild
// the order against whatever Spellings holds by then.
TTakenFrames TSeqAnimation::TakeFrames(const std::vector<int32_t>& Positions) {
  TTakenFrames taken;
  taken.Positions = Positions;
  taken.Frames.reserve(Positions.size());
  taken.Listings.reserve(Positions.size());
  for (const int32_t p : Positions) {
    const TFrameState& state = FrameStates[static_cast<size_t>(p)];
    taken.Frames.push_back(Frames[static_cast<size_t>(p)]);
    TTakenFrames::TListing listing{-1, state.LastJoint, state.Tail};
    if (state.Layout >= 0) {
      TTakenFrames::TOrder order;
      for (const TLayoutEntry& e : Layouts[static_cast<size_t>(state.Layout)])
        order.emplace_back(e.Joint, e.Spelling < 0 ? std::string() : Spellings[static_cast<size_t>(e.Spelling)]);
      listing.Order = static_cast<int32_t>(taken.Orders.size());
      taken.Orders.push_back(std::move(order));
      DropLayout(p);
    }
    taken.Listings.push_back(listing);
  }
  taken.Samples.resize(Columns.size());
  for (size_t j = 0; j < Columns.size(); ++j) {
    Columns[j].SplitFrames(Positions, taken.Samples[j]);
    // The taken samples keep no spare room while they are held.
    taken.Samples[j].ShrinkToFit();
  }
  std::vector<TSeqFrame> frames;
  std::vector<TFrameState> states;
  frames.reserve(Frames.size() - Positions.size());
  states.reserve(Frames.size() - Positions.size());
  // The frames and states are rebuilt without the taken positions; next steps through Positions in
  // order.
  size_t next = 0;
  for (size_t p = 0; p < Frames.size(); ++p) {
    if (next < Positions.size() && static_cast<size_t>(Positions[next]) == p) {
      ++next;
      continue;
    }
    frames.push_back(Frames[p]);
    states.push_back(FrameStates[p]);
  }
  Frames = std::move(frames);
  FrameStates = std::move(states);
  return taken;
}

// Taken.Positions are the frames' places in the result and must ascend. Taken.Listings may be
// empty.
void TSeqAnimation::PutFrames(TTakenFrames&& Taken) {
  const size_t count = Taken.Positions.size();
  const size_t total = Frames.size() + count;
  if (Taken.Frames.size() != count || Taken.Samples.size() != Columns.size() ||
      (!Taken.Listings.empty() && Taken.Listings.size() != count))
    throw std::invalid_argument("PutFrames: one record per frame and one timeline per joint are needed");
  // The frames in their new order, checked before anything changes.
  bool fits = true, ascending = true;
  {
    // Walks the merged result. Example: numbers 10, 30 with 20 put at position 1 give 10, 20, 30.
    // A position past the end, or a repeated one, leaves a put frame unplaced, so fits fails.
    size_t next = 0, old = 0;
    int32_t previous = 0;
    for (size_t p = 0; p < total && fits; ++p) {
      int32_t number;
      if (next < count && static_cast<size_t>(Taken.Positions[next]) == p)
        number = Taken.Frames[next++].FrameNumber;
      else if (old < Frames.size())
        number = Frames[old++].FrameNumber;
      else
        fits = false;
      if (fits && p > 0 && !(previous < number)) ascending = false;
      previous = number;
    }
    fits = fits && next == count && old == Frames.size();
  }
  if (!fits) throw std::invalid_argument("PutFrames: the positions do not fit the frames");
  if (!ascending) throw std::invalid_argument("PutFrames: the frames' numbers would not be unique and ascending");

  std::vector<TFrameState> states;
  states.reserve(total);
  size_t next = 0, old = 0;
  for (size_t p = 0; p < total; ++p) {
    if (next < count && static_cast<size_t>(Taken.Positions[next]) == p) {
      // A put frame without listings gets the plain order over all joints, no tail and no layout.
      TFrameState state{-1, JointCount() - 1, false};
      if (!Taken.Listings.empty()) {
        const TTakenFrames::TListing& listing = Taken.Listings[next];
        state.LastJoint = listing.LastJoint;
        state.Tail = listing.Tail;
        state.Layout = listing.Order;  // an index into Taken.Orders for now
      }
      states.push_back(state);
      ++next;
    } else {
      states.push_back(FrameStates[old++]);
    }
  }
  // The records are merged from the back into the block of the frames put in, which has room for
  // all when its maker reserved it (the frame rebuild does): millions of new frames are then not
  // copied once more.
  std::vector<TSeqFrame> frames = std::move(Taken.Frames);
  // Reserving before the resize keeps a block that its maker reserved large enough, so nothing is
  // reallocated.
  frames.reserve(total);
  frames.resize(total, TSeqFrame(0));
  // Position p takes the last frame put in that is not yet placed (its index is p or less, so it
  // is still in place), or the last old frame not yet placed.
  for (size_t p = total, in = count, kept = Frames.size(); p-- > 0;) {
    // Example: old frames 10, 30 and 20 put at position 1 give total 3. Position 2 takes 30 from
    // Frames, position 1 takes 20 from index 0, and position 0 takes 10.
    if (in > 0 && static_cast<size_t>(Taken.Positions[in - 1]) == p)
      frames[p] = frames[--in];
    else
      frames[p] = Frames[--kept];
  }
  for (size_t j = 0; j < Columns.size(); ++j) {
    // The timelines merge at the same positions. Each taken timeline is then replaced by an empty
    // one, which releases what it held.
    Columns[j].MergeFrames(Taken.Positions, Taken.Samples[j]);
    Taken.Samples[j] = TJointTimeline();
  }
  Frames = std::move(frames);
  FrameStates = std::move(states);
  // Only now do the temporary Orders indices become layouts, with their spellings found or added
  // through SpellingIndex; new layouts are appended.
  for (size_t i = 0; i < count; ++i) {
    TFrameState& state = FrameStates[static_cast<size_t>(Taken.Positions[i])];
    if (state.Layout < 0) continue;
    std::vector<TLayoutEntry> entries;
    for (const auto& [joint, spelling] : Taken.Orders[static_cast<size_t>(state.Layout)])
      entries.push_back({joint, spelling.empty() ? -1 : SpellingIndex(spelling)});
    state.Layout = static_cast<int32_t>(Layouts.size());
    Layouts.push_back(std::move(entries));
  }
  Taken = TTakenFrames();
}

// nullptr for a position outside the frames.
TSeqFrame* TSeqAnimation::FrameAt(int i) {
  if (i < 0 || i >= FrameCount()) return nullptr;
  return &Frames[static_cast<size_t>(i)];
}

const TSeqFrame* TSeqAnimation::FrameAt(int i) const {
  if (i < 0 || i >= FrameCount()) return nullptr;
  return &Frames[static_cast<size_t>(i)];
}

int32_t TSeqAnimation::FrameNumber(int i) const {
  const TSeqFrame* f = FrameAt(i);
  // 0 when there is no frame at i, the same result a frame numbered 0 gives.
  return f ? f->FrameNumber : 0;
}

// -1 for an animation without frames, while LastFrameNumber gives 0 then.
int32_t TSeqAnimation::FirstFrameNumber() const { return Frames.empty() ? -1 : Frames.front().FrameNumber; }

int32_t TSeqAnimation::LastFrameNumber() const { return Frames.empty() ? 0 : Frames.back().FrameNumber; }

TSeqFrame* TSeqAnimation::FirstFrame() { return Frames.empty() ? nullptr : &Frames.front(); }

const TSeqFrame* TSeqAnimation::FirstFrame() const { return Frames.empty() ? nullptr : &Frames.front(); }

// FramePosition's -1 makes FrameAt give nullptr for a missing number.
TSeqFrame* TSeqAnimation::FindFrame(int32_t n) { return FrameAt(FramePosition(n)); }

const TSeqFrame* TSeqAnimation::FindFrame(int32_t n) const { return FrameAt(FramePosition(n)); }

// ---- The frames' own orders

int32_t TSeqAnimation::SpellingIndex(std::string_view Spelling) {
  // Other spellings are rare (two blocks or tracks of one joint in different letter cases): a
  // search of the few there are is enough.
  for (size_t i = 0; i < Spellings.size(); ++i)
    if (Spellings[i] == Spelling) return static_cast<int32_t>(i);
  // Spellings only grow, so an index once handed out stays valid in every layout that holds it.
  Spellings.emplace_back(Spelling);
  return static_cast<int32_t>(Spellings.size() - 1);
}

// Turns a plain-order frame into an explicit list: first its samples not listed last, in joint
// order, then, with Tail, the listed-last ones. Example: joints 0 and 2 plain and joint 1 listed
// last give 0, 2, 1. A frame that already has a layout gets it back untouched.
std::vector<TSeqAnimation::TLayoutEntry>& TSeqAnimation::MakeLayout(int Frame) {
  TFrameState& state = FrameStates[static_cast<size_t>(Frame)];
  if (state.Layout < 0) {
    std::vector<TLayoutEntry> entries;
    for (const bool last : {false, true}) {
      if (last && !state.Tail) break;
      for (int j = 0; j < JointCount(); ++j) {
        const TJointTimeline& column = Columns[static_cast<size_t>(j)];
        const int k = column.Find(Frame);
        if (k >= 0 && column.ListedLast(k) == last) entries.push_back({j, -1});
      }
    }
    state.Layout = static_cast<int32_t>(Layouts.size());
    Layouts.push_back(std::move(entries));
  }
  return Layouts[static_cast<size_t>(state.Layout)];
}

void TSeqAnimation::DropLayout(int Frame) {
  TFrameState& state = FrameStates[static_cast<size_t>(Frame)];
  if (state.Layout < 0) return;
  // The slot is emptied to release its memory but is not erased, so the layout indices of other
  // frames stay valid. The slot is not reused.
  std::vector<TLayoutEntry>().swap(Layouts[static_cast<size_t>(state.Layout)]);
  state.Layout = -1;
}

// ---- Samples

bool TSeqAnimation::HasSample(int Frame, int Joint) const { return Timeline(Joint).Find(Frame) >= 0; }

std::optional<TSeqJoint> TSeqAnimation::Sample(int Frame, int Joint) const {
  const TJointTimeline& column = Timeline(Joint);
  const int k = column.Find(Frame);
  if (k < 0) return std::nullopt;
  return column.Sample(k);
}

// An existing sample only takes the new value; its place and spelling stay, and Spelling is
// ignored.
void TSeqAnimation::SetSample(int Frame, int Joint, const TSeqJoint& Value, std::string_view Spelling) {
  TJointTimeline& column = Column(Joint);
  const int k = column.LowerBound(Frame);
  if (k < column.Count() && column.FramePosition(k) == Frame) {
    column.Set(k, Value);
    return;
  }
  // The definition's own spelling is stored as -1, so only other spellings enter Spellings.
  const int32_t spelling =
      Spelling.empty() || Spelling == JointDefs.Name(Joint) ? -1 : SpellingIndex(Spelling);
  TFrameState& state = FrameStates[static_cast<size_t>(Frame)];
  bool listedLast = false;
  // The plain order holds only while the frame has no layout, the name is the definition's, and
  // the joint comes after every joint listed. Example: a plain frame with LastJoint 4 stays plain
  // when joint 6 is added, but adding joint 2 gives it a layout with joint 2 last.
  if (state.Layout < 0 && spelling < 0 && Joint > state.LastJoint) {
    // After every sample of the frame: among those it lists last, when it has such samples.
    state.LastJoint = Joint;
    listedLast = state.Tail;
  } else {
    // Built before the sample is added, which then goes last.
    MakeLayout(Frame).push_back({Joint, spelling});
    state.LastJoint = std::max(state.LastJoint, Joint);
  }
  // The index k from LowerBound keeps the timeline ascending by frame.
  column.Insert(k, Frame, Value);
  if (listedLast) column.SetListedLast(k, true);
}

// False when there is no sample. A frame in the plain order keeps its LastJoint.
bool TSeqAnimation::RemoveSample(int Frame, int Joint) {
  TJointTimeline& column = Column(Joint);
  const int k = column.Find(Frame);
  if (k < 0) return false;
  column.Erase(k);
  const TFrameState& state = FrameStates[static_cast<size_t>(Frame)];
  if (state.Layout >= 0) {
    std::vector<TLayoutEntry>& entries = Layouts[static_cast<size_t>(state.Layout)];
    entries.erase(std::find_if(entries.begin(), entries.end(), [&](const TLayoutEntry& e) { return e.Joint == Joint; }));
  }
  return true;
}

int64_t TSeqAnimation::SampleCount() const {
  int64_t count = 0;
  // The sum is 64-bit, so a total of samples beyond the 32-bit range still counts.
  for (const TJointTimeline& column : Columns) count += column.Count();
  return count;
}

// nullopt when the frame number, the joint name or the sample is missing.
std::optional<TSeqJoint> TSeqAnimation::FindFrameJoint(int32_t n, std::string_view Name) const {
  const int frame = FramePosition(n);
  const int joint = JointIndex(Name);
  if (frame < 0 || joint < 0) return std::nullopt;
  return Sample(frame, joint);
}

// Adds the joint and the frame when they are missing. Name is passed on as the spelling, so a new
// sample under a differently cased name keeps that spelling, while an existing sample keeps its
// own.
void TSeqAnimation::SetFrameJoint(int32_t n, std::string_view Name, const TSeqJoint& Value) {
  int joint = -1, frame = -1;
  FindOrAddJoint(Name, &joint);
  FindOrAddFrame(n, &frame);
  SetSample(frame, joint, Value, Name);
}

// Out is cleared first. With a layout, the layout's order and spellings are used. Otherwise the
// joints up to LastJoint appear under their definition names: first those not listed last, then
// the listed-last ones when the frame has a tail. The names point into JointDefs and Spellings.
void TSeqAnimation::FrameSamples(int Frame, std::vector<TFrameSample>& Out) const {
  Out.clear();
  const TFrameState& state = FrameStates[static_cast<size_t>(Frame)];
  if (state.Layout >= 0) {
    for (const TLayoutEntry& e : Layouts[static_cast<size_t>(state.Layout)]) {
      const TJointTimeline& column = Timeline(e.Joint);
      const std::string_view name =
          e.Spelling < 0 ? std::string_view(JointDefs.Name(e.Joint)) : Spellings[static_cast<size_t>(e.Spelling)];
      Out.push_back({e.Joint, name, column.Sample(column.Find(Frame))});
    }
    return;
  }
  // The clamp keeps a LastJoint above the last joint from reading past the timelines.
  const int last = std::min(state.LastJoint, JointCount() - 1);
  for (const bool listedLast : {false, true}) {
    if (listedLast && !state.Tail) break;
    for (int j = 0; j <= last; ++j) {
      const TJointTimeline& column = Timeline(j);
      const int k = column.Find(Frame);
      if (k >= 0 && column.ListedLast(k) == listedLast) Out.push_back({j, JointDefs.Name(j), column.Sample(k)});
    }
  }
}

// ---- Taking a joint out and putting it back

TRemovedJoint TSeqAnimation::TakeJoint(std::string_view Name) {
  const int i = JointIndex(Name);
  // A default TRemovedJoint when no joint has that name.
  return i < 0 ? TRemovedJoint() : TakeJoint(i);
}

TRemovedJoint TSeqAnimation::TakeJoint(int Joint) {
  TRemovedJoint removed;
  removed.Position = Joint;
  removed.Name = JointDefs.Name(Joint);
  removed.Definition = JointDefs.At(Joint);
  removed.Samples = std::move(Column(Joint));
  // What an undo step keeps: no room beyond the samples.
  removed.Samples.ShrinkToFit();
  // For each sample in a frame with a layout, its index in that layout and any other spelling are
  // recorded under the sample's index k, in ascending k, and only then is the entry erased.
  const TJointTimeline& samples = removed.Samples;
  for (int k = 0; k < samples.Count(); ++k) {
    const TFrameState& state = FrameStates[static_cast<size_t>(samples.FramePosition(k))];
    if (state.Layout < 0) continue;
    std::vector<TLayoutEntry>& entries = Layouts[static_cast<size_t>(state.Layout)];
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const TLayoutEntry& e) { return e.Joint == Joint; });
    removed.Places.emplace_back(k, static_cast<int32_t>(it - entries.begin()));
    if (it->Spelling >= 0) removed.OtherSpellings.emplace_back(k, Spellings[static_cast<size_t>(it->Spelling)]);
    entries.erase(it);
  }
  Columns.erase(Columns.begin() + Joint);
  JointDefs.RemoveAt(Joint);
  RebuildJointIndex();
  // Joint indices above Joint drop by one. Example: with Joint 3, a frame whose LastJoint was 3 or
  // 5 gets 2 or 4.
  for (std::vector<TLayoutEntry>& entries : Layouts)
    for (TLayoutEntry& e : entries)
      if (e.Joint > Joint) --e.Joint;
  for (TFrameState& state : FrameStates)
    if (state.LastJoint >= Joint) --state.LastJoint;
  return removed;
}

void TSeqAnimation::RestoreJoint(TRemovedJoint&& Joint) {
  // Undoes TakeJoint in reverse order. The definition and the timeline go back at Position, and
  // indices from there up rise by one. Each sample then gets its frame entry back.
  if (Joint.Position < 0) return;
  const int position = Joint.Position;
  JointDefs.Insert(position, Joint.Name, Joint.Definition);
  Columns.insert(Columns.begin() + position, std::move(Joint.Samples));
  RebuildJointIndex();
  for (std::vector<TLayoutEntry>& entries : Layouts)
    for (TLayoutEntry& e : entries)
      if (e.Joint >= position) ++e.Joint;
  for (TFrameState& state : FrameStates)
    if (state.LastJoint >= position) ++state.LastJoint;
  const TJointTimeline& samples = Timeline(position);
  // Places and OtherSpellings are walked in step with the samples, since TakeJoint recorded them
  // by ascending sample index.
  auto place = Joint.Places.begin();
  auto spelling = Joint.OtherSpellings.begin();
  for (int k = 0; k < samples.Count(); ++k) {
    TFrameState& state = FrameStates[static_cast<size_t>(samples.FramePosition(k))];
    const bool placed = place != Joint.Places.end() && place->first == k;
    const bool spelt = spelling != Joint.OtherSpellings.end() && spelling->first == k;
    const int32_t spellingIndex = spelt ? SpellingIndex(spelling->second) : -1;
    if (state.Layout < 0) {
      // A frame in the plain order when the joint was taken: it is again.
      state.LastJoint = std::max(state.LastJoint, position);
    } else {
      std::vector<TLayoutEntry>& entries = Layouts[static_cast<size_t>(state.Layout)];
      // The recorded place when it still fits the list; otherwise the place before the first
      // higher joint, or the end of the list.
      const auto at = placed && static_cast<size_t>(place->second) <= entries.size()
                          ? entries.begin() + place->second
                          : std::find_if(entries.begin(), entries.end(), [&](const TLayoutEntry& e) { return e.Joint > position; });
      entries.insert(at, TLayoutEntry{position, spellingIndex});
    }
    if (placed) ++place;
    if (spelt) ++spelling;
  }
  // Joint is left empty, and its samples now belong to the animation.
  Joint = TRemovedJoint();
}

// Pairs of frame position and spelling, in frame order, for each frame whose layout names Joint
// under a spelling other than its definition's.
std::vector<std::pair<int32_t, std::string>> TSeqAnimation::OtherSpellings(int Joint) const {
  std::vector<std::pair<int32_t, std::string>> spellings;
  for (size_t f = 0; f < FrameStates.size(); ++f) {
    const int32_t layout = FrameStates[f].Layout;
    if (layout < 0) continue;
    for (const TLayoutEntry& e : Layouts[static_cast<size_t>(layout)])
      if (e.Joint == Joint && e.Spelling >= 0) spellings.emplace_back(static_cast<int32_t>(f), Spellings[static_cast<size_t>(e.Spelling)]);
  }
  return spellings;
}

void TSeqAnimation::SetSampleSpelling(int Frame, int Joint, std::string_view Spelling) {
  // Nothing happens for a missing sample, or for the definition's spelling in a plain frame, which
  // already uses it. Otherwise the frame gets a layout if it lacks one, and the entry takes the
  // spelling, with -1 for the definition's.
  if (!HasSample(Frame, Joint)) return;
  const bool own = Spelling.empty() || Spelling == JointDefs.Name(Joint);
  if (own && FrameStates[static_cast<size_t>(Frame)].Layout < 0) return;
  std::vector<TLayoutEntry>& entries = MakeLayout(Frame);
  for (TLayoutEntry& e : entries)
    if (e.Joint == Joint) e.Spelling = own ? -1 : SpellingIndex(Spelling);
}

// ---- Whole animation

bool TSeqAnimation::DoIncompleteEndGroups() {
  // Without a handler no groups are added; the handler says through its argument whether to add
  // them.
  if (!OnIncompleteEndGroups) return false;
  bool add = false;
  OnIncompleteEndGroups(add);
  return add;
}

void TSeqAnimation::Assign(const TSeqAnimation& Source) {
  // Copying onto itself is skipped, because Clear would first empty the source.
  if (&Source == this) return;
  Clear();
  JointDefs = Source.JointDefs;
  JointPositions = Source.JointPositions;
  Frames = Source.Frames;
  Columns = Source.Columns;
  FrameStates = Source.FrameStates;
  Layouts = Source.Layouts;
  Spellings = Source.Spellings;
  MergedSpellings = Source.MergedSpellings;
  Header = Source.Header;
  ModelName = Source.ModelName;
  RootName = Source.RootName;
  FramesPerSecond = Source.FramesPerSecond;
  EndGroupCount = Source.EndGroupCount;
  FileKind = Source.FileKind;
}

// Example: kind 1 with frames 5, 6, 7 gives shift 4 and frames 1, 2, 3. Kind 2 starting at -3
// gives shift -3 and moves every frame up by 3. Returns false when nothing would move.
bool TSeqAnimation::RebaseFrameNumbers() {
  // 64-bit: the shift of a frame near the ends of the 32-bit range must not overflow.
  int64_t shift = 0;
  if (FileKind == 1)
    shift = static_cast<int64_t>(FirstFrameNumber()) - 1;
  else if (FileKind == 2)
    shift = FirstFrameNumber();
  if (shift == 0) return false;
  // The first frame lands on 1 or 0; the last must still be a 32-bit number, or the order of the
  // frames would not survive the move.
  if (!Frames.empty() && static_cast<int64_t>(Frames.back().FrameNumber) - shift > INT32_MAX) return false;
  // Every frame lies between the first frame and the checked last one, so each result fits in 32
  // bits.
  for (TSeqFrame& frame : Frames) frame.FrameNumber = static_cast<int32_t>(frame.FrameNumber - shift);
  return true;
}

// An estimate from the capacities of the frame, state, timeline and layout blocks, plus what each
// timeline reports.
size_t TSeqAnimation::HeldBytes() const {
  size_t bytes = Frames.capacity() * sizeof(TSeqFrame) + FrameStates.capacity() * sizeof(TFrameState) +
                 Columns.capacity() * sizeof(TJointTimeline);
  for (const TJointTimeline& column : Columns) bytes += column.HeldBytes();
  for (const auto& entries : Layouts) bytes += entries.capacity() * sizeof(TLayoutEntry);
  return bytes;
}

}  // namespace kalivor

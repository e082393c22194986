/*
 * Keeps an animation's joint definitions in a list with a map from folded name to list position,
 * and its frames in a map keyed by frame number, owned through unique_ptr. Joint lookups go
 * through FoldedKey, so spellings that fold alike share one definition; any change to the
 * definitions' list must be followed by RebuildJointIndex. Position-based frame access reads
 * FrameOrder, a cached array of the map's frames in ascending number. EnsureFrameOrder rebuilds it
 * lazily whenever FrameOrderValid has been cleared by an out-of-order insertion, a copy or a
 * renumbering.
 */
#include "geometry/qzAWRWXConstants.h"
#include "model/qzSeq.h"

namespace kalivor {

namespace {

// The key under which JointPositions stores a name: each character passed through FoldAsciiLetter,
// so spellings that fold alike map to one definition.
std::string FoldedKey(std::string_view Name) {
  std::string key(Name);
  for (char& c : key) c = FoldAsciiLetter(c);
  return key;
}

}  // namespace

void TqzSeqAnim::Clear() {
  FileKind = 0;
  Header = std::string("\x7F\x7F\x7F\x79", 4);
  ModelName.clear();
  RootName.clear();
  FramesPerSecond = 30.0;
  JointDefs.Clear();
  JointPositions.clear();
  FramesByNumber.clear();
  FrameOrder.clear();
  // An empty map and an empty order agree, so the cached order starts valid.
  FrameOrderValid = true;
}

void TqzSeqAnim::RebuildJointIndex() {
  JointPositions.clear();
  // emplace never overwrites, so if two definitions fold alike the index keeps the earlier
  // position.
  for (int i = 0; i < JointDefs.Count(); ++i) JointPositions.emplace(FoldedKey(JointDefs.Name(i)), i);
}

TqzSeqJoint& TqzSeqAnim::FindOrAddJoint(std::string_view Name, int* Position) {
  // The value tried is the index an appended definition will get: with 3 definitions a new name
  // maps to 3 and is appended as item 3. A known name keeps its stored index, and its definition
  // keeps its first spelling.
  auto [it, added] = JointPositions.try_emplace(FoldedKey(Name), JointDefs.Count());
  if (added) JointDefs.Append(Name);
  if (Position) *Position = it->second;
  return JointDefs.At(it->second);
}

int TqzSeqAnim::JointIndex(std::string_view Name) const {
  const auto it = JointPositions.find(FoldedKey(Name));
  return it == JointPositions.end() ? -1 : it->second;
}

TqzSeqJoint* TqzSeqAnim::FindJoint(std::string_view Name) {
  const int i = JointIndex(Name);
  return i < 0 ? nullptr : &JointDefs.At(i);
}

const TqzSeqJoint* TqzSeqAnim::FindJoint(std::string_view Name) const {
  const int i = JointIndex(Name);
  return i < 0 ? nullptr : &JointDefs.At(i);
}

// Const yet writes the cache, so FrameOrder and FrameOrderValid must be mutable. The rebuild walks
// the map in ascending number, so position i holds the i-th smallest frame number.
void TqzSeqAnim::EnsureFrameOrder() const {
  if (FrameOrderValid) return;
  FrameOrder.clear();
  FrameOrder.reserve(FramesByNumber.size());
  for (const auto& [number, frame] : FramesByNumber) FrameOrder.push_back(frame.get());
  FrameOrderValid = true;
}

TqzSeqFrame& TqzSeqAnim::FindOrAddFrame(int32_t n, int* Position) {
  auto it = FramesByNumber.find(n);
  if (it == FramesByNumber.end()) {
    // A number above every existing one can simply be appended: with frames 1, 2 and 5, adding 6
    // extends the order, while adding 3 invalidates it.
    const bool atEnd = FramesByNumber.empty() || FramesByNumber.rbegin()->first < n;
    it = FramesByNumber.emplace(n, std::make_unique<TqzSeqFrame>(n)).first;
    // Frames that arrive in ascending order keep the positional order valid without a rebuild.
    if (atEnd && FrameOrderValid)
      FrameOrder.push_back(it->second.get());
    else
      FrameOrderValid = false;
  }
  // The position is the map distance, which is linear in the number of frames before it.
  if (Position) {
    EnsureFrameOrder();
    *Position = static_cast<int>(std::distance(FramesByNumber.begin(), it));
  }
  return *it->second;
}

TqzSeqFrame* TqzSeqAnim::FrameAt(int i) {
  // Range is checked before any rebuild, so an out-of-range position gives nullptr without
  // touching the cache.
  if (i < 0 || i >= FrameCount()) return nullptr;
  EnsureFrameOrder();
  return FrameOrder[static_cast<size_t>(i)];
}

const TqzSeqFrame* TqzSeqAnim::FrameAt(int i) const {
  if (i < 0 || i >= FrameCount()) return nullptr;
  EnsureFrameOrder();
  return FrameOrder[static_cast<size_t>(i)];
}

int32_t TqzSeqAnim::FrameNumber(int i) const {
  const TqzSeqFrame* f = FrameAt(i);
  // An out-of-range position gives 0, which cannot be told apart from a real frame numbered 0.
  return f ? f->FrameNumber : 0;
}

int32_t TqzSeqAnim::FirstFrameNumber() const {
  // An empty animation gives -1 here but 0 from LastFrameNumber.
  return FramesByNumber.empty() ? -1 : FramesByNumber.begin()->first;
}

int32_t TqzSeqAnim::LastFrameNumber() const {
  return FramesByNumber.empty() ? 0 : FramesByNumber.rbegin()->first;
}

TqzSeqFrame* TqzSeqAnim::FirstFrame() {
  return FramesByNumber.empty() ? nullptr : FramesByNumber.begin()->second.get();
}

const TqzSeqFrame* TqzSeqAnim::FirstFrame() const {
  return FramesByNumber.empty() ? nullptr : FramesByNumber.begin()->second.get();
}

TqzSeqFrame* TqzSeqAnim::FindFrame(int32_t n) {
  const auto it = FramesByNumber.find(n);
  return it == FramesByNumber.end() ? nullptr : it->second.get();
}

const TqzSeqFrame* TqzSeqAnim::FindFrame(int32_t n) const {
  const auto it = FramesByNumber.find(n);
  return it == FramesByNumber.end() ? nullptr : it->second.get();
}

TqzSeqJoint* TqzSeqAnim::FindFrameJoint(int32_t n, std::string_view Name) {
  TqzSeqFrame* f = FindFrame(n);
  // The definition's position (-1 when there is none) goes to Find along with the name.
  return f ? f->Joints.Find(Name, JointIndex(Name)) : nullptr;
}

const TqzSeqJoint* TqzSeqAnim::FindFrameJoint(int32_t n, std::string_view Name) const {
  const TqzSeqFrame* f = FindFrame(n);
  return f ? f->Joints.Find(Name, JointIndex(Name)) : nullptr;
}

// The handler gets a flag preset to false and its final value is the answer; with no handler the
// answer is false.
bool TqzSeqAnim::DoIncompleteEndGroups() {
  if (!OnIncompleteEndGroups) return false;
  bool add = false;
  OnIncompleteEndGroups(add);
  return add;
}

void TqzSeqAnim::Assign(const TqzSeqAnim& Source) {
  // Without this guard Clear would empty the source before it is copied.
  if (&Source == this) return;
  Clear();
  JointDefs = Source.JointDefs;
  JointPositions = Source.JointPositions;
  // Each frame is copied into a new object. The source is walked in ascending order, so hinting at
  // the end makes every insertion amortised constant.
  for (const auto& [number, frame] : Source.FramesByNumber)
    FramesByNumber.emplace_hint(FramesByNumber.end(), number, std::make_unique<TqzSeqFrame>(*frame));
  // Clear left an empty order marked valid, which no longer matches the copied frames.
  FrameOrderValid = false;
  Header = Source.Header;
  ModelName = Source.ModelName;
  RootName = Source.RootName;
  FramesPerSecond = Source.FramesPerSecond;
  EndGroupCount = Source.EndGroupCount;
  FileKind = Source.FileKind;
}

bool TqzSeqAnim::RebaseFrameNumbers() {
  // 64-bit: the shift of a frame near the ends of the 32-bit range must not overflow.
  int64_t shift = 0;
  // Kind 1 moves the first frame to number 1, kind 2 to number 0; e.g. kind 1 with frames 10 and
  // 11 gives a shift of 9, hence 1 and 2. Other kinds keep a shift of 0.
  if (FileKind == 1)
    shift = static_cast<int64_t>(FirstFrameNumber()) - 1;
  else if (FileKind == 2)
    shift = FirstFrameNumber();
  // No frame moves, and false tells the caller nothing changed.
  if (shift == 0) return false;
  std::map<int32_t, std::unique_ptr<TqzSeqFrame>> moved;
  for (auto& [number, frame] : FramesByNumber) {
    // The 64-bit difference wraps modulo 2^32 into int32_t.
    const auto newNumber = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(number) - shift));
    frame->FrameNumber = newNumber;
    // One shift for all keeps the numbers distinct even after wrapping, so no frame is lost to a
    // duplicate key. Keys cannot be changed in place, hence the new map.
    moved.emplace(newNumber, std::move(frame));
  }
  FramesByNumber = std::move(moved);
  FrameOrderValid = false;
  return true;
}

}  // namespace kalivor

/*
 * Edits the keys of a TSeqAnimation: it sets rotation and figure keys at a frame, keys the current
 * pose, resets joints to rest, mirrors one side onto the other, and deletes, pastes and duplicates
 * selected keys. Each Apply calls Begin to clear its reason and pending writes, then checks its
 * input, stages the changes in Writes and calls Writes.Apply only at the end, so a refused edit
 * never reaches the animation. The rotation edits share TSetRotationKeysEdit::Apply and differ in
 * RotationsFor, which picks the joints and rotations, and in PlanMore, which can stage more
 * writes. CopyKeys and CopyPose build clips of keys at offsets, which the paste edits place at a
 * frame.
 */
#include "motion/KeyEdits.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "motion/EulerAngles.h"
#include "motion/QuatAlgebra.h"

namespace kalivor {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A rotation key as it is stored: of unit length. A quaternion that is already of unit length to
// the last bits keeps its bits, so that a key set to the value it has changes nothing.
TQuaternion UnitRotation(const TQuaternion& q) {
  const double modulus = QuatModulus(q);
  if (std::fabs(modulus - 1) <= 4 * std::numeric_limits<double>::epsilon()) return q;
  return QuatUnitOrIdentity(q);
}

bool UsableRotation(const TQuaternion& q) {
  if (!QuatIsFinite(q)) return false;
  const double modulus = QuatModulus(q);
  // The modulus is tested as well as the components, because finite components can still give an
  // infinite modulus. A zero modulus has no direction to normalise to.
  return std::isfinite(modulus) && modulus > 0;
}

std::vector<int32_t> EveryJointOr(const TSeqAnimation& Anim, const std::vector<int32_t>& Joints) {
  // An empty list stands for every joint of the animation, in position order.
  if (!Joints.empty()) return Joints;
  std::vector<int32_t> all;
  for (int32_t j = 0; j < Anim.JointCount(); ++j) all.push_back(j);
  return all;
}

bool HasKeys(const TSeqAnimation& Anim, const TKeyChannel& Channel) {
  // A channel has keys when any frame in the full int32 range holds one.
  return !KeyFrames(Anim, Channel, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()).empty();
}

// The side of a joint with a partner among the joint tags, from its name's first two letters.
std::optional<EPoseSide> SideOf(const std::string& Name) {
  // A name that mirrors to itself has no side; otherwise a leading l or L means left and any other
  // letter means right.
  if (MirroredJointName(Name) == Name) return std::nullopt;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return lower(Name[0]) == 'l' ? EPoseSide::Left : EPoseSide::Right;
}

// The joints of side Source whose partners the animation has: (joint, partner).
std::vector<std::pair<int32_t, int32_t>> MirrorPairs(const TSeqAnimation& Anim, EPoseSide Source) {
  std::vector<std::pair<int32_t, int32_t>> pairs;
  for (int32_t j = 0; j < Anim.JointCount(); ++j) {
    const std::string name = Anim.JointName(j);
    if (SideOf(name) != Source) continue;
    const int partner = Anim.JointIndex(MirroredJointName(name));
    // Joints whose partner the animation lacks are dropped rather than refused.
    if (partner >= 0 && partner != j) pairs.emplace_back(j, partner);
  }
  return pairs;
}

std::array<float, 4> SingleValue(const std::array<double, 4>& Value) {
  // Figure channels store floats, so ToSingle narrows each component.
  return {ToSingle(Value[0]), ToSingle(Value[1]), ToSingle(Value[2]), ToSingle(Value[3])};
}

}  // namespace

TQuaternion QuatFromEulerZXYDegrees(double Z, double X, double Y) {
  // Degrees are turned into radians and composed in the order Z, X, Y; Z = 90, for example,
  // becomes pi / 2.
  return QuatFromEuler({EAxis::Z, EAxis::X, EAxis::Y}, {Z * kPi / 180, X * kPi / 180, Y * kPi / 180});
}

TKeyClip CopyKeys(const TSeqAnimation& Anim, const TKeySelection& Selection) {
  const auto keys = SelectedKeys(Anim, Selection);
  int32_t first = std::numeric_limits<int32_t>::max();
  // first is the earliest key of the whole selection, so offsets start at 0: keys at 12 and 15
  // become offsets 0 and 3. With no keys the loops do nothing and the clip is empty.
  for (const auto& [channel, frames] : keys) first = std::min(first, frames.front());
  TKeyClip clip;
  for (const auto& [channel, frames] : keys)
    for (const int32_t frame : frames) clip.push_back({channel, static_cast<int32_t>(int64_t{frame} - first), *KeyAt(Anim, channel, frame)});
  return clip;
}

TKeyClip CopyPose(const TSeqAnimation& Anim, double T, const std::vector<int32_t>& Joints, bool Figure) {
  TKeyClip clip;
  if (Figure) {
    // Only the location channels and the main rotation, and only those keyed somewhere, so a
    // figure with no figure keys gains none. Groups 5 to 9 are left out.
    for (const int32_t channel : {0, 1, 2, kFigureRotation}) {
      if (!HasKeys(Anim, TKeyChannel::OfFigure(channel))) continue;
      TKeyValue value;
      value.Figure = SingleValue(FigureValueAt(Anim, channel, T));
      clip.push_back({TKeyChannel::OfFigure(channel), 0, value});
    }
  }
  for (const int32_t joint : EveryJointOr(Anim, Joints)) {
    // Joints out of range are skipped here rather than refused.
    if (joint < 0 || joint >= Anim.JointCount()) continue;
    TKeyValue value;
    value.Sample = JointKeyAt(Anim, joint, T);
    clip.push_back({TKeyChannel::OfJoint(joint), 0, value});
  }
  return clip;
}

// ---- What the key edits share

void TKeyEdit::Begin() {
  // Each Apply starts here, so writes or a reason left from an earlier Apply never carry over.
  Reason.clear();
  Writes = TKeyWrites();
}

std::string TKeyEdit::CheckFrame(const TSeqAnimation& Anim, int64_t Frame) const {
  const int32_t first = FirstKeyFrame(Anim);
  // Frame is 64-bit so that a paste position plus an offset can be tested before it is narrowed to
  // int32.
  if (Frame < first)
    return "frame " + std::to_string(Frame) + " lies before the first frame of a " +
           (Anim.FileKind == 2 ? "text" : "binary") + " animation (" + std::to_string(first) + ")";
  if (Frame > std::numeric_limits<int32_t>::max())
    return "frame " + std::to_string(Frame) + " lies beyond the last frame number a file can hold (2147483647)";
  return {};
}

std::string TKeyEdit::CheckJoint(const TSeqAnimation& Anim, int32_t Joint) const {
  if (Joint < 0 || Joint >= Anim.JointCount()) return "the animation has no joint at position " + std::to_string(Joint);
  return {};
}

// ---- Rotation keys at a frame

std::vector<std::pair<int32_t, TQuaternion>> TSetRotationKeysEdit::RotationsFor(const TSeqAnimation&) { return Rotations; }

bool TSetRotationKeysEdit::Apply(TSeqAnimation& Anim) {
  Begin();
  // Every check runs before anything is staged, so a single bad joint refuses the whole edit.
  if (std::string problem = CheckFrame(Anim, Frame); !problem.empty()) return Refuse(problem);
  const std::vector<std::pair<int32_t, TQuaternion>> rotations = RotationsFor(Anim);
  for (const auto& [joint, rotation] : rotations) {
    if (std::string problem = CheckJoint(Anim, joint); !problem.empty()) return Refuse(problem);
    if (!UsableRotation(rotation))
      return Refuse("a rotation key needs a quaternion of finite components that are not all zero");
  }
  const int frame = Anim.FramePosition(Frame);
  for (const auto& [joint, rotation] : rotations) {
    // A key already at that frame keeps its location and scale. Elsewhere the new key takes the
    // joint's values there from JointKeyAt, so adding a rotation key does not move the joint's
    // location or scale at that frame.
    const std::optional<TSeqJoint> there = frame >= 0 ? Anim.Sample(frame, joint) : std::nullopt;
    TKeyValue key;
    key.Sample = there && IsJointKeySample(*there) ? *there : JointKeyAt(Anim, joint, Frame);
    key.Sample.Rotation = UnitRotation(rotation);
    key.Sample.HasRotation = true;
    Writes.Set(TKeyChannel::OfJoint(joint), Frame, key);
  }
  // Runs after all the checks, so what it stages is applied together with the rotations.
  PlanMore(Anim);
  Writes.Apply(Anim);
  return true;
}

bool TSetFigureKeysEdit::Apply(TSeqAnimation& Anim) {
  Begin();
  if (std::string problem = CheckFrame(Anim, Frame); !problem.empty()) return Refuse(problem);
  if (!Location && !Rotation) return Refuse("neither a location nor a rotation was given");
  if (Location) {
    // Narrowed first and tested after, since a finite double beyond float range becomes infinite.
    const float values[3] = {ToSingle(Location->x), ToSingle(Location->y), ToSingle(Location->z)};
    for (const float v : values)
      if (!std::isfinite(v)) return Refuse("the figure's location must be finite in single precision");
    // Each axis is its own channel (0 to 2), so a location becomes three keys.
    for (int32_t axis = 0; axis < 3; ++axis) {
      TKeyValue key;
      key.Figure = {values[axis], 0, 0, 0};
      Writes.Set(TKeyChannel::OfFigure(kFigureLocationX + axis), Frame, key);
    }
  }
  if (Rotation) {
    // A bad rotation refuses the edit after the location was staged; Writes.Apply has not run, so
    // nothing reaches the animation.
    if (!UsableRotation(*Rotation))
      return Refuse("a rotation key needs a quaternion of finite components that are not all zero");
    const TQuaternion q = UnitRotation(*Rotation);
    TKeyValue key;
    key.Figure = {ToSingle(q.w), ToSingle(q.x), ToSingle(q.y), ToSingle(q.z)};
    Writes.Set(TKeyChannel::OfFigure(kFigureRotation), Frame, key);
  }
  Writes.Apply(Anim);
  return true;
}

std::vector<std::pair<int32_t, TQuaternion>> TInsertPoseKeysEdit::RotationsFor(const TSeqAnimation& Anim) {
  std::vector<std::pair<int32_t, TQuaternion>> rotations;
  const int frame = Anim.FramePosition(Frame);
  for (const int32_t joint : EveryJointOr(Anim, Joints)) {
    if (joint < 0 || joint >= Anim.JointCount()) {
      // The identity placeholder keeps the bad joint in the list, so the shared Apply refuses the
      // edit through CheckJoint.
      rotations.emplace_back(joint, TQuaternion());  // refused by the caller
      continue;
    }
    const std::optional<TSeqJoint> there = frame >= 0 ? Anim.Sample(frame, joint) : std::nullopt;
    // A joint already keyed for rotation at this frame is left alone; the others are keyed at
    // their current rotation, so the pose at Frame does not change.
    if (there && there->HasRotation) continue;
    rotations.emplace_back(joint, JointRotationAt(Anim, joint, Frame));
  }
  return rotations;
}

void TInsertPoseKeysEdit::PlanMore(const TSeqAnimation& Anim) {
  if (!Figure) return;
  for (const int32_t channel : {0, 1, 2, kFigureRotation}) {
    const TKeyChannel figure = TKeyChannel::OfFigure(channel);
    // Keyed only where the channel has no key at Frame but has keys elsewhere, at its current
    // value there.
    if (KeyAt(Anim, figure, Frame) || !HasKeys(Anim, figure)) continue;
    TKeyValue key;
    key.Figure = SingleValue(FigureValueAt(Anim, channel, Frame));
    Writes.Set(figure, Frame, key);
  }
}

std::vector<std::pair<int32_t, TQuaternion>> TResetToRestEdit::RotationsFor(const TSeqAnimation& Anim) {
  std::vector<std::pair<int32_t, TQuaternion>> rotations;
  // The identity for each listed joint; joints out of range reach CheckJoint and refuse the edit.
  for (const int32_t joint : EveryJointOr(Anim, Joints)) rotations.emplace_back(joint, TQuaternion());
  return rotations;
}

bool TMirrorPoseEdit::Apply(TSeqAnimation& Anim) {
  // Begin comes before Refuse so that the reason replaces any earlier one; the shared Apply calls
  // Begin again.
  if (MirrorPairs(Anim, Source).empty()) {
    Begin();
    return Refuse(std::string("no joint of the ") + (Source == EPoseSide::Left ? "left" : "right") +
                  " side has its partner in the animation");
  }
  return TSetRotationKeysEdit::Apply(Anim);
}

std::vector<std::pair<int32_t, TQuaternion>> TMirrorPoseEdit::RotationsFor(const TSeqAnimation& Anim) {
  std::vector<std::pair<int32_t, TQuaternion>> rotations;
  for (const auto& [joint, partner] : MirrorPairs(Anim, Source))
    rotations.emplace_back(partner, MirroredJointRotation(JointRotationAt(Anim, joint, Frame)));
  return rotations;
}

// ---- Deleting, pasting, duplicating

bool TDeleteKeysEdit::Apply(TSeqAnimation& Anim) {
  Begin();
  Deleted = 0;
  const auto keys = SelectedKeys(Anim, Selection);
  if (keys.empty()) return Refuse("the selection holds no key");
  for (const auto& [channel, frames] : keys) {
    for (const int32_t frame : frames) Writes.Clear(channel, frame);
    // Counts the keys cleared, after SelectedKeys has removed duplicates from overlapping spans.
    Deleted += frames.size();
  }
  Writes.Apply(Anim);
  return true;
}

bool TPasteKeysEdit::Paste(TSeqAnimation& Anim, const TKeyClip& Keys, int64_t At) {
  if (Keys.empty()) return Refuse("there are no keys to paste");
  for (const TCopiedKey& key : Keys) {
    if (!HasChannel(Anim, key.Channel))
      return Refuse(key.Channel.IsJoint() ? CheckJoint(Anim, key.Channel.Joint)
                                          : "the figure has no channel " + std::to_string(key.Channel.Figure));
    // At + Offset stays 64-bit here, so a position beyond int32 is refused rather than wrapped.
    if (std::string problem = CheckFrame(Anim, At + key.Offset); !problem.empty()) return Refuse(problem);
  }
  // Nothing is staged until every key has passed; CheckFrame bounded each position, so the
  // narrowing keeps its value.
  for (const TCopiedKey& key : Keys) Writes.Set(key.Channel, static_cast<int32_t>(At + key.Offset), key.Value);
  Writes.Apply(Anim);
  return true;
}

bool TPasteKeysEdit::Apply(TSeqAnimation& Anim) {
  Begin();
  return Paste(Anim, Clip, Frame);
}

bool TDuplicateKeysEdit::Apply(TSeqAnimation& Anim) {
  Begin();
  const auto keys = SelectedKeys(Anim, Selection);
  if (keys.empty()) return Refuse("the selection holds no key");
  int32_t first = std::numeric_limits<int32_t>::max();
  for (const auto& [channel, frames] : keys) first = std::min(first, frames.front());
  // The copy lands Offset frames after the selection's first key: keys at 12 and 15 with Offset 10
  // land at 22 and 25.
  return Paste(Anim, CopyKeys(Anim, Selection), int64_t{first} + Offset);
}

}  // namespace kalivor

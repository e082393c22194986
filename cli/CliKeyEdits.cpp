/*
 * Parses the values of the key-edit options of `convert` and carries out a parsed TEdit on an
 * animation. The Read functions assign their outputs only once the whole text has parsed, so on
 * false the caller's variables are untouched. ApplyKeyEdit resolves the joint through StoredName
 * and JointIndex, builds the matching edit object and applies it. A refusal becomes an ESeqError
 * prefixed with the option's name; only ReduceKeys returns notes.
 */
#include "cli/CliKeyEdits.h"

#include <memory>
#include <optional>

#include "model/CodePage.h"
#include "model/NumberText.h"
#include "model/PlainText.h"
#include "motion/KeyEdits.h"
#include "motion/KeyReduction.h"

namespace kalivor::cli {

namespace {

// Blanks around the number are dropped first, so " 12 " reads as 12.
bool ReadFrame(std::string_view Text, int32_t& Frame) { return ParseInt32(TrimBlanks(Text), Frame); }

// Numbers separated by ",", as many as Values holds.
template <size_t N>
bool ReadNumbers(std::string_view Text, double (&Values)[N]) {
  for (size_t i = 0; i < N; ++i) {
    const size_t comma = Text.find(',');
    // Every value but the last must be followed by a comma, and the last must not. For N = 3,
    // "1,2,3" reads; "1,2" fails at i = 1 with no comma left, and "1,2,3,4" fails at i = 2 because
    // a comma remains.
    if ((comma == std::string_view::npos) != (i + 1 == N)) return false;
    if (!ParseDecimal(TrimBlanks(Text.substr(0, comma)), Values[i])) return false;
    if (comma != std::string_view::npos) Text.remove_prefix(comma + 1);
  }
  return true;
}

// The joints' names for a message: in UTF-8, separated by commas.
std::string JointList(const TSeqAnimation& Anim) {
  std::string list;
  for (int j = 0; j < Anim.JointCount(); ++j) list += (j > 0 ? ", " : "") + CodePageToUtf8(Anim.JointName(j));
  return list.empty() ? "none" : list;
}

int JointOf(const TSeqAnimation& Anim, const TEdit& Edit) {
  // A name StoredName cannot give counts as missing, just like one JointIndex does not find (-1).
  const std::optional<std::string> stored = StoredName(Edit.Name);
  const int joint = stored ? Anim.JointIndex(*stored) : -1;
  if (joint < 0)
    throw ESeqError(Edit.Option + ": no joint is named \"" + Edit.Name + "\"; the joints are " + JointList(Anim));
  return joint;
}

void Make(TTimelineEdit& Edit, TSeqAnimation& Anim, const std::string& Option) {
  if (!Edit.Apply(Anim)) throw ESeqError(Option + ": " + Edit.Refusal());
}

std::string ChannelName(const TSeqAnimation& Anim, const TKeyChannel& Channel) {
  static const char* const kFigure[] = {"figure x", "figure y", "figure z", "figure rotation"};
  if (Channel.IsJoint()) return CodePageToUtf8(Anim.JointName(Channel.Joint));
  // Figure numbers up to kFigureRotation index kFigure. Any higher number is named as a group
  // counted from 1 (Figure + 1).
  return Channel.Figure <= kFigureRotation ? kFigure[Channel.Figure] : "group " + std::to_string(Channel.Figure + 1);
}

std::vector<std::string> ReductionNotes(const TSeqAnimation& Anim, const TEdit& Edit, const TKeyReductionReport& Report) {
  const std::string prefix = Edit.Option + " " + FormatForMessage(Edit.Degrees, 6) + ": ";
  // With no keys before (Before 0) the share is 100 rather than a division by zero. For example,
  // 200 keys reduced to 50 gives 25.0%.
  const double share = Report.Before > 0 ? 100.0 * static_cast<double>(Report.Kept) / static_cast<double>(Report.Before) : 100;
  std::vector<std::string> notes;
  notes.push_back(prefix + std::to_string(Report.Before) + " keys to " + std::to_string(Report.Kept) + " (" +
                  FormatForMessage(share, 1) + "%) within " + FormatForMessage(Edit.Degrees, 6) + " degrees and " +
                  FormatForMessage(Edit.Metres, 6) + " m; the largest difference is " +
                  FormatForMessage(Report.LargestDegrees, 4) + " degrees and " + FormatForMessage(Report.LargestMetres, 6) +
                  " m");
  // The second note lists each channel as "name kept of before": the first after a space, the rest
  // after commas.
  std::string kept = prefix + "keys kept:";
  for (size_t i = 0; i < Report.Channels.size(); ++i) {
    const TReducedChannel& channel = Report.Channels[i];
    kept += (i > 0 ? ", " : " ") + ChannelName(Anim, channel.Channel) + " " + std::to_string(channel.Kept) + " of " +
            std::to_string(channel.Before);
  }
  if (!Report.Channels.empty()) notes.push_back(kept);
  return notes;
}

}  // namespace

bool ReadKeyTarget(std::string_view Text, std::string& Joint, int32_t& Frame) {
  const size_t at = Text.rfind('@');
  // The last "@" splits the text, so a joint's name may itself hold "@". A text starting with "@",
  // an empty name, is refused.
  if (at == std::string_view::npos || at == 0) return false;
  int32_t frame = 0;
  if (!ReadFrame(Text.substr(at + 1), frame)) return false;
  Joint = std::string(Text.substr(0, at));
  Frame = frame;
  return true;
}

bool ReadKeyRotation(std::string_view Text, std::string& Joint, int32_t& Frame, TQuaternion& Rotation) {
  // The value holds no "@": the last one ends the joint's name, the first "=" after it the frame.
  const size_t at = Text.rfind('@');
  if (at == std::string_view::npos) return false;
  // The "=" is searched only from that "@" onward, and ReadKeyTarget sees only the text before it,
  // so an "=" inside the joint's name does not end it.
  const size_t equals = Text.find('=', at);
  if (equals == std::string_view::npos) return false;
  std::string joint;
  int32_t frame = 0;
  if (!ReadKeyTarget(Text.substr(0, equals), joint, frame)) return false;
  const std::string trimmed = TrimBlanks(Text.substr(equals + 1));
  const std::string_view value = trimmed;
  TQuaternion q;
  if (value.starts_with("euler:")) {
    double angles[3];
    if (!ReadNumbers(value.substr(6), angles)) return false;
    q = QuatFromEulerZXYDegrees(angles[0], angles[1], angles[2]);
  } else {
    double parts[4];
    if (!ReadNumbers(value, parts)) return false;
    q = {parts[0], parts[1], parts[2], parts[3]};
    // An all-zero quaternion is refused; any other four numbers are kept as given, without
    // scaling.
    if (q.x == 0 && q.y == 0 && q.z == 0 && q.w == 0) return false;
  }
  Joint = std::move(joint);
  Frame = frame;
  Rotation = q;
  return true;
}

bool ReadKeyMove(std::string_view Text, int32_t& First, int32_t& Last, int32_t& Delta) {
  const size_t colon = Text.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view rest = Text.substr(colon + 1);
  // The sign of D is the first "+" or "-" after B's first character (B may carry a sign of its own);
  // D's digits follow it, blanks allowed between.
  const size_t sign = rest.find_first_of("+-", rest.find_first_not_of(" \t+-"));
  if (sign == std::string_view::npos) return false;
  const std::string digits = TrimBlanks(rest.substr(sign + 1));
  int32_t first = 0, last = 0, delta = 0;
  // Requiring a digit first refuses a second sign, as in "1:2+-3", which ParseInt32 would
  // otherwise read.
  if (digits.empty() || digits[0] < '0' || digits[0] > '9' || !ReadFrame(Text.substr(0, colon), first) ||
      !ReadFrame(rest.substr(0, sign), last) || !ParseInt32(digits, delta) || first > last)
    return false;
  First = first;
  Last = last;
  Delta = rest[sign] == '-' ? -delta : delta;
  return true;
}

bool ReadMirrorPose(std::string_view Text, int32_t& Frame, bool& Right) {
  const size_t equals = Text.find('=');
  // Without "=" the side is left and the whole text is the frame, since substr(0, npos) takes it
  // all.
  const std::string side = equals == std::string_view::npos ? "left" : TrimBlanks(Text.substr(equals + 1));
  if (side != "left" && side != "right") return false;
  int32_t frame = 0;
  if (!ReadFrame(Text.substr(0, equals), frame)) return false;
  Frame = frame;
  Right = side == "right";
  return true;
}

std::vector<std::string> ApplyKeyEdit(TSeqAnimation& Anim, const TEdit& Edit) {
  switch (Edit.Kind) {
    case EEditKind::SetKey: {
      TSetRotationKeysEdit set(JointOf(Anim, Edit), Edit.First, Edit.Rotation);
      Make(set, Anim, Edit.Option);
      return {};
    }
    case EEditKind::DeleteKey: {
      const int joint = JointOf(Anim, Edit);
      // The key is checked first so that a missing key gets a message naming its frame, not the
      // edit's refusal.
      if (!KeyAt(Anim, TKeyChannel::OfJoint(joint), Edit.First))
        throw ESeqError(Edit.Option + ": \"" + Edit.Name + "\" has no key at frame " + std::to_string(Edit.First));
      TDeleteKeysEdit remove({JointSpan(joint, Edit.First, Edit.First)});
      Make(remove, Anim, Edit.Option);
      return {};
    }
    case EEditKind::InsertKey: {
      std::vector<int32_t> joints;
      // "all" passes an empty joint list. That case is refused here when the animation has no
      // joints at all.
      if (Edit.Name != "all") joints.push_back(JointOf(Anim, Edit));
      if (joints.empty() && Anim.JointCount() == 0) throw ESeqError(Edit.Option + ": the animation has no joints");
      TInsertPoseKeysEdit insert(Edit.First, joints);
      Make(insert, Anim, Edit.Option);
      return {};
    }
    case EEditKind::MoveKeys: {
      TMoveKeysEdit move(EveryChannel(Anim, Edit.First, Edit.Last), Edit.Delta);
      // Make is not used so that a refusal over frames holding no key gets its own message naming
      // the frames. Any other refusal gives the edit's reason.
      if (!move.Apply(Anim)) {
        if (SelectedKeys(Anim, EveryChannel(Anim, Edit.First, Edit.Last)).empty())
          throw ESeqError(Edit.Option + ": no key lies in the frames " + std::to_string(Edit.First) + " to " +
                          std::to_string(Edit.Last));
        throw ESeqError(Edit.Option + ": " + move.Refusal());
      }
      return {};
    }
    case EEditKind::MirrorPose: {
      TMirrorPoseEdit mirror(Edit.First, Edit.Right ? EPoseSide::Right : EPoseSide::Left);
      Make(mirror, Anim, Edit.Option);
      return {};
    }
    case EEditKind::ReduceKeys: {
      TKeyReductionOptions options;
      options.Degrees = Edit.Degrees;
      options.Metres = Edit.Metres;
      TReduceKeysEdit reduce(options);
      Make(reduce, Anim, Edit.Option);
      // The report is read after Apply, so the notes give the counts of the reduction just made.
      return ReductionNotes(Anim, Edit, reduce.Report());
    }
    default:
      return {};
  }
}

}  // namespace kalivor::cli

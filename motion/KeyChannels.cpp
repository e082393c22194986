/*
 * Reads and interpolates the keys of a TSeqAnimation one channel at a time. Figure channels are
 * reached through a table of member pointers into TSeqFrame, so the same code reads, writes and
 * tests each of them. Joint channels go through each joint's TJointTimeline, whose samples point
 * at frame positions. Binary searches over the animation's frame numbers, which must be ascending,
 * turn frame numbers and times into positions. KeyFrames and SelectedKeys collect keys in a range,
 * and the *At functions find the keys around a time and hand them to the key index's tracks, so
 * that values between keys match the pose evaluation.
 */
#include "motion/KeyChannels.h"

#include <algorithm>
#include <map>

#include "motion/KeyIndex.h"

namespace kalivor {

namespace {

// Any one of these bits makes a sample a location key; JointKeyAt copies just these bits from the
// first location key.
constexpr uint8_t kLocationFlags = kSampleHasLocation | kSampleHasLocationX | kSampleHasLocationY | kSampleHasLocationZ;

// The frame fields of each figure channel (w, x, y, z for the rotations) and its flag.
struct TFigureFields {
  // Only the first Count entries are set; the rest stay null and are never read.
  float TSeqFrame::*Values[4];
  bool TSeqFrame::*Flag;
  int Count;
};

// Indexed directly by channel number with no range check, so callers must pass 0 to 8 (HasChannel
// tests this). Rotations list w before x, y, z, the order that FigureValue returns.
const TFigureFields kFigureFields[kFigureChannels] = {
    {{&TSeqFrame::LocationX}, &TSeqFrame::HasLocationX, 1},
    {{&TSeqFrame::LocationY}, &TSeqFrame::HasLocationY, 1},
    {{&TSeqFrame::LocationZ}, &TSeqFrame::HasLocationZ, 1},
    {{&TSeqFrame::RotationW, &TSeqFrame::RotationX, &TSeqFrame::RotationY, &TSeqFrame::RotationZ},
     &TSeqFrame::HasRotation,
     4},
    {{&TSeqFrame::Group5}, &TSeqFrame::HasGroup5, 1},
    {{&TSeqFrame::Group6}, &TSeqFrame::HasGroup6, 1},
    {{&TSeqFrame::Group7}, &TSeqFrame::HasGroup7, 1},
    {{&TSeqFrame::Group8}, &TSeqFrame::HasGroup8, 1},
    {{&TSeqFrame::Group9W, &TSeqFrame::Group9X, &TSeqFrame::Group9Y, &TSeqFrame::Group9Z}, &TSeqFrame::HasGroup9, 4},
};

// The first frame position whose number is above T (FrameCount() when none).
int FirstFrameAbove(const TSeqAnimation& Anim, double T) {
  // Upper bound over positions 0 to FrameCount: with frames numbered 0, 10, 20, T = 10 gives 2, T
  // = -1 gives 0 and T = 25 gives 3.
  int low = 0, high = Anim.FrameCount();
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (static_cast<double>(Anim.FrameNumber(middle)) > T)
      high = middle;
    else
      low = middle + 1;
  }
  return low;
}

// The first frame position whose number is N or above.
int FirstFrameFrom(const TSeqAnimation& Anim, int64_t N) {
  // Lower bound: with frames 0, 10, 20, N = 10 gives 1. N is 64-bit, so Last + 1 with Last at the
  // int32 maximum does not wrap.
  int low = 0, high = Anim.FrameCount();
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (Anim.FrameNumber(middle) >= N)
      high = middle;
    else
      low = middle + 1;
  }
  return low;
}

// The first sample of Samples whose frame's number is above T.
int FirstSampleAbove(const TSeqAnimation& Anim, const TJointTimeline& Samples, double T) {
  return Samples.LowerBound(FirstFrameAbove(Anim, T));
}

// The keys of a joint's channel around T: the last at or before it and the first after it (-1 when
// there is none), where IsKey says which samples are keys.
template <class TIsKey>
std::pair<int, int> KeysAround(const TSeqAnimation& Anim, const TJointTimeline& Samples, double T, TIsKey IsKey) {
  // before starts at the last sample at or before T and walks back over samples that are not keys
  // of this kind; after walks forward from the first sample beyond T. Both walks are linear in the
  // samples they skip.
  const int above = FirstSampleAbove(Anim, Samples, T);
  int before = above - 1;
  while (before >= 0 && !IsKey(Samples.Flags(before))) --before;
  int after = above;
  while (after < Samples.Count() && !IsKey(Samples.Flags(after))) ++after;
  return {before, after < Samples.Count() ? after : -1};
}

int32_t NumberOfSample(const TSeqAnimation& Anim, const TJointTimeline& Samples, int k) {
  return Anim.FrameNumber(Samples.FramePosition(k));
}

// The value at T from the keys around it, through the key index's own tracks: the same arithmetic,
// so the same bits, as the pose evaluation.
TQuaternion RotationBetween(const TSeqAnimation& Anim, const TJointTimeline& Samples, std::pair<int, int> Keys, double T) {
  // A track of at most the two keys around T; a side marked -1 adds nothing, so only the other
  // key's value is used.
  TRotationTrack track;
  for (const int k : {Keys.first, Keys.second})
    if (k >= 0) track.Add(NumberOfSample(Anim, Samples, k), Samples.Rotation(k));
  return track.At(T);
}

TVec3 VectorBetween(const TSeqAnimation& Anim, const TJointTimeline& Samples, std::pair<int, int> Keys, double T,
                    bool Scale) {
  // One scalar track per axis, all fed the same frame numbers, so the three axes interpolate at
  // the same fraction.
  TScalarTrack axes[3];
  for (const int k : {Keys.first, Keys.second}) {
    if (k < 0) continue;
    const TVec3 v = Scale ? Samples.Scale(k) : Samples.Location(k);
    const int32_t n = NumberOfSample(Anim, Samples, k);
    axes[0].Add(n, v.x);
    axes[1].Add(n, v.y);
    axes[2].Add(n, v.z);
  }
  return {axes[0].At(T), axes[1].At(T), axes[2].At(T)};
}

}  // namespace

// Any flag at all makes the sample a key, whichever of rotation, location or scale it marks.
bool IsJointKeySample(const TSeqJoint& Sample) { return SampleFlags(Sample) != 0; }

bool IsFigureKeyOf(const TSeqFrame& Frame, int32_t Channel) { return Frame.*kFigureFields[Channel].Flag; }

bool IsFigureRotation(int32_t Channel) { return kFigureFields[Channel].Count == 4; }

std::array<float, 4> FigureValue(const TSeqFrame& Frame, int32_t Channel) {
  const TFigureFields& fields = kFigureFields[Channel];
  std::array<float, 4> value{0, 0, 0, 0};
  // Components past Count stay 0, so a scalar channel returns {v, 0, 0, 0}.
  for (int i = 0; i < fields.Count; ++i) value[static_cast<size_t>(i)] = Frame.*fields.Values[i];
  return value;
}

void SetFigureValue(TSeqFrame& Frame, int32_t Channel, const std::array<float, 4>& Value, bool Key) {
  const TFigureFields& fields = kFigureFields[Channel];
  // Writes only the channel's Count components. With Key false the values stay in the frame but
  // are no longer a key.
  for (int i = 0; i < fields.Count; ++i) Frame.*fields.Values[i] = Value[static_cast<size_t>(i)];
  Frame.*fields.Flag = Key;
}

std::array<float, 4> FigureDefault(int32_t Channel) {
  // w comes first, so {1, 0, 0, 0} is the identity rotation.
  return IsFigureRotation(Channel) ? std::array<float, 4>{1, 0, 0, 0} : std::array<float, 4>{0, 0, 0, 0};
}

bool HasChannel(const TSeqAnimation& Anim, const TKeyChannel& Channel) {
  if (Channel.IsJoint()) return Channel.Joint < Anim.JointCount();
  // A figure channel needs Joint to be exactly -1, so a channel with Joint -2 exists nowhere.
  return Channel.Joint == -1 && Channel.Figure >= 0 && Channel.Figure < kFigureChannels;
}

TKeySelection EveryChannel(const TSeqAnimation& Anim, int32_t First, int32_t Last) {
  TKeySelection all;
  // Figure channels come first and joints after, the order operator<=> gives, since figure
  // channels carry Joint -1.
  for (int32_t c = 0; c < kFigureChannels; ++c) all.push_back({TKeyChannel::OfFigure(c), First, Last});
  for (int32_t j = 0; j < Anim.JointCount(); ++j) all.push_back(JointSpan(j, First, Last));
  return all;
}

std::vector<int32_t> KeyFrames(const TSeqAnimation& Anim, const TKeyChannel& Channel, int32_t First, int32_t Last) {
  std::vector<int32_t> frames;
  if (!HasChannel(Anim, Channel) || First > Last) return frames;
  // A key is in range when its frame position lies in [from, to): frames 10, 20, 30 with First 15
  // and Last 30 give from 1 and to 3.
  const int from = FirstFrameFrom(Anim, First);
  const int to = FirstFrameFrom(Anim, int64_t{Last} + 1);  // one past the last frame in range
  if (Channel.IsJoint()) {
    const TJointTimeline& samples = Anim.Timeline(Channel.Joint);
    // Starts at the first sample whose frame position reaches from and stops at to. A sample with
    // no flag only holds a value and is not a key.
    for (int k = samples.LowerBound(from); k < samples.Count() && samples.FramePosition(k) < to; ++k)
      if (samples.Flags(k) != 0) frames.push_back(NumberOfSample(Anim, samples, k));
  } else {
    // Any frame can hold a figure key, so each frame in range is tested through the channel's own
    // flag.
    for (int p = from; p < to; ++p)
      if (IsFigureKeyOf(*Anim.FrameAt(p), Channel.Figure)) frames.push_back(Anim.FrameNumber(p));
  }
  return frames;
}

std::vector<std::pair<TKeyChannel, std::vector<int32_t>>> SelectedKeys(const TSeqAnimation& Anim,
                                                                       const TKeySelection& Selection) {
  // Keying the map by channel gives each channel once, in channel order. Spans that overlap add
  // the same frame twice, and the sort and unique below remove the copies.
  std::map<TKeyChannel, std::vector<int32_t>> byChannel;
  for (const TKeySpan& span : Selection) {
    const std::vector<int32_t> frames = KeyFrames(Anim, span.Channel, span.First, span.Last);
    // Skipping empty results keeps channels without keys out of the map, because operator[] would
    // create an entry for them.
    if (frames.empty()) continue;
    std::vector<int32_t>& all = byChannel[span.Channel];
    all.insert(all.end(), frames.begin(), frames.end());
  }
  std::vector<std::pair<TKeyChannel, std::vector<int32_t>>> keys;
  for (auto& [channel, frames] : byChannel) {
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    keys.emplace_back(channel, std::move(frames));
  }
  return keys;
}

std::optional<TKeyValue> KeyAt(const TSeqAnimation& Anim, const TKeyChannel& Channel, int32_t n) {
  if (!HasChannel(Anim, Channel)) return std::nullopt;
  // -1 when the animation has no frame numbered n; only existing frames can hold keys.
  const int p = Anim.FramePosition(n);
  if (p < 0) return std::nullopt;
  TKeyValue value;
  if (Channel.IsJoint()) {
    const std::optional<TSeqJoint> sample = Anim.Sample(p, Channel.Joint);
    // The joint may have no sample in that frame, or a sample with no flag; neither one is a key.
    if (!sample || !IsJointKeySample(*sample)) return std::nullopt;
    value.Sample = *sample;
    return value;
  }
  const TSeqFrame& frame = *Anim.FrameAt(p);
  if (!IsFigureKeyOf(frame, Channel.Figure)) return std::nullopt;
  value.Figure = FigureValue(frame, Channel.Figure);
  return value;
}

TQuaternion JointRotationAt(const TSeqAnimation& Anim, int Joint, double T) {
  const TJointTimeline& samples = Anim.Timeline(Joint);
  // Only samples flagged with a rotation count; samples that key only location or scale are passed
  // over.
  const auto keys = KeysAround(Anim, samples, T, [](uint8_t Flags) { return (Flags & kSampleHasRotation) != 0; });
  return RotationBetween(Anim, samples, keys, T);
}

TSeqJoint JointKeyAt(const TSeqAnimation& Anim, int Joint, double T) {
  const TJointTimeline& samples = Anim.Timeline(Joint);
  TSeqJoint key;
  key.Rotation = JointRotationAt(Anim, Joint, T);
  key.HasRotation = true;
  const auto isLocation = [](uint8_t Flags) { return (Flags & kLocationFlags) != 0; };
  const auto locations = KeysAround(Anim, samples, T, isLocation);
  // Location is set only when the joint has a location key on at least one side of T; otherwise
  // the key carries no location flags.
  if (locations.first >= 0 || locations.second >= 0) {
    key.Location = VectorBetween(Anim, samples, locations, T, false);
    int first = 0;
    while (!isLocation(samples.Flags(first))) ++first;
    ApplySampleFlags(static_cast<uint8_t>(SampleFlags(key) | (samples.Flags(first) & kLocationFlags)), key);
  }
  const auto scales = KeysAround(Anim, samples, T, [](uint8_t Flags) { return (Flags & kSampleHasScale) != 0; });
  if (scales.first >= 0 || scales.second >= 0) {
    key.Scale = VectorBetween(Anim, samples, scales, T, true);
    key.HasScale = true;
  }
  return key;
}

std::array<double, 4> FigureValueAt(const TSeqAnimation& Anim, int32_t Channel, double T) {
  // The same search as KeysAround, but over frames, since figure keys live in the frames rather
  // than in a joint timeline.
  const int above = FirstFrameAbove(Anim, T);
  int before = above - 1;
  while (before >= 0 && !IsFigureKeyOf(*Anim.FrameAt(before), Channel)) --before;
  int after = above;
  while (after < Anim.FrameCount() && !IsFigureKeyOf(*Anim.FrameAt(after), Channel)) ++after;
  const int keys[2] = {before, after < Anim.FrameCount() ? after : -1};
  if (IsFigureRotation(Channel)) {
    TRotationTrack track;
    for (const int p : keys) {
      if (p < 0) continue;
      const std::array<float, 4> v = FigureValue(*Anim.FrameAt(p), Channel);
      // The frame holds w first, and TQuaternion is built x, y, z, w here, so the components are
      // reordered; the return puts them back as w, x, y, z.
      track.Add(Anim.FrameNumber(p), TQuaternion{v[1], v[2], v[3], v[0]});
    }
    const TQuaternion q = track.At(T);
    return {q.w, q.x, q.y, q.z};
  }
  // Scalar channels use only the first component, and the result fills the rest with 0.
  TScalarTrack track;
  for (const int p : keys)
    if (p >= 0) track.Add(Anim.FrameNumber(p), FigureValue(*Anim.FrameAt(p), Channel)[0]);
  return {track.At(T), 0, 0, 0};
}

}  // namespace kalivor

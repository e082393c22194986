#pragma once

// Keys as the dope sheet and the curves show them, for the key edits (KeyEdits.h): a channel (a
// row of keys), a key's value, selections of keys, and the values of a channel between its keys.
//
// A joint's key is its sample in a frame when the sample holds any key flag (rotation, location,
// scale): a text file's row keys all three at once, a binary file keys rotations only, and a key
// edit takes or moves the whole sample. The figure's channels are the frames' end groups, each with
// its own flag: location x, y, z (0 to 2), rotation (3), groups 5 to 8 (4 to 7) and group 9 (8),
// numbered as ChannelSampler.h numbers them. Frame numbers are the viewer's (after its rebasing).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "geometry/Quaternion.h"
#include "model/SeqAnimation.h"

namespace kalivor {

inline constexpr int32_t kFigureLocationX = 0;
inline constexpr int32_t kFigureRotation = 3;
inline constexpr int32_t kFigureChannels = 9;

struct TKeyChannel {
  int32_t Joint = -1;   // a joint's position, or -1 for a figure channel
  int32_t Figure = -1;  // the figure channel when Joint is -1

  static TKeyChannel OfJoint(int32_t Joint) { return {Joint, -1}; }
  static TKeyChannel OfFigure(int32_t Channel) { return {-1, Channel}; }
  bool IsJoint() const { return Joint >= 0; }
  // Figure channels first (in their order), then joints.
  auto operator<=>(const TKeyChannel&) const = default;
};

// A key's value: a joint's sample (values and key flags), or a figure channel's value as the frame
// holds it (one number; w, x, y, z for the rotations).
struct TKeyValue {
  TSeqJoint Sample;
  std::array<float, 4> Figure{0, 0, 0, 0};
};

// Every key of Channel in frames First to Last.
struct TKeySpan {
  TKeyChannel Channel;
  int32_t First;
  int32_t Last;
};
using TKeySelection = std::vector<TKeySpan>;

// Every channel that Anim has (the nine figure channels, then every joint) in frames First to Last.
TKeySelection EveryChannel(const TSeqAnimation& Anim, int32_t First, int32_t Last);
// The joint's row over frames First to Last.
inline TKeySpan JointSpan(int32_t Joint, int32_t First, int32_t Last) { return {TKeyChannel::OfJoint(Joint), First, Last}; }

// Whether a channel of Anim exists (a joint in range, a figure channel 0 to 8).
bool HasChannel(const TSeqAnimation& Anim, const TKeyChannel& Channel);
// The frame numbers of Channel's keys in First to Last, ascending.
std::vector<int32_t> KeyFrames(const TSeqAnimation& Anim, const TKeyChannel& Channel, int32_t First, int32_t Last);
// The selected keys, channel by channel (each channel once, in channel order; spans of one channel
// may overlap), each with its frames ascending; channels without a key in the selection are left out.
std::vector<std::pair<TKeyChannel, std::vector<int32_t>>> SelectedKeys(const TSeqAnimation& Anim,
                                                                       const TKeySelection& Selection);
// The key of Channel in frame n, or nothing.
std::optional<TKeyValue> KeyAt(const TSeqAnimation& Anim, const TKeyChannel& Channel, int32_t n);

// Whether a sample or a frame's channel is a key.
bool IsJointKeySample(const TSeqJoint& Sample);
bool IsFigureKeyOf(const TSeqFrame& Frame, int32_t Channel);
// A frame's channel value and flag, and written back (the frame number stays).
std::array<float, 4> FigureValue(const TSeqFrame& Frame, int32_t Channel);
void SetFigureValue(TSeqFrame& Frame, int32_t Channel, const std::array<float, 4>& Value, bool Key);
// What a figure channel holds where it has no key: 0, or the identity for the rotations.
std::array<float, 4> FigureDefault(int32_t Channel);
// Whether the channel is one of the figure's rotations (3 and 8).
bool IsFigureRotation(int32_t Channel);

// Values between keys, exactly as the key index and the pose evaluation give them (KeyIndex.h):
// rotations along the shorter arc between the keys around T, normalised; numbers linear; the first
// key's value before it, the last's after it. Time in the samples between T and the keys around it.
// The joint's rotation at T (the identity without rotation keys).
TQuaternion JointRotationAt(const TSeqAnimation& Anim, int Joint, double T);
// A key of the joint at T made from its channels there: the rotation (always a key), and the
// location and scale with their values at T, keyed where the joint has keys of them (a location
// with the flags of its first location key).
TSeqJoint JointKeyAt(const TSeqAnimation& Anim, int Joint, double T);
// A figure channel's value at T (its default without keys), rotations w, x, y, z.
std::array<double, 4> FigureValueAt(const TSeqAnimation& Anim, int32_t Channel, double T);

}  // namespace kalivor

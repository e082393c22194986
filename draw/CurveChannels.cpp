/*
 * Maps each channel to its lane, short name, title and unit through fixed tables and switches, and
 * converts a channel set to and from the comma list of the command line. Group builds a set from a
 * row of kGroups, and HasAnyOf tests a set against such a row. GroupOf, ChannelShortName,
 * ChannelTitle and GroupUnit end with a case that breaks out to the return after the switch.
 * CurveChannelsText writes only single-channel names from kChannelNames, and the parser accepts
 * all of them besides the group names.
 */
#include "draw/CurveChannels.h"

#include <array>

namespace kalivor {

namespace {

// One lane's channels: only the first Count entries of Channels are used, and the rest stay
// zero-valued.
struct TGroupChannels {
  int Count;
  std::array<ECurveChannel, 4> Channels;
};

// Euler angles in the order the rotation applies them.
constexpr TGroupChannels kGroups[kCurveGroupCount] = {
    {4, {ECurveChannel::QuatX, ECurveChannel::QuatY, ECurveChannel::QuatZ, ECurveChannel::QuatW}},
    {1, {ECurveChannel::Angle}},
    {3, {ECurveChannel::EulerZ, ECurveChannel::EulerX, ECurveChannel::EulerY}},
    {3, {ECurveChannel::LocationX, ECurveChannel::LocationY, ECurveChannel::LocationZ}}};

// A name the parser accepts and the set it stands for; a group name stands for several bits.
struct TNamedChannels {
  std::string_view Name;
  TCurveChannels Channels;
};

// Strips only spaces and tabs from both ends, so " qx , ey" reads as "qx" and "ey"; a newline or
// other whitespace stays and makes the name unknown.
std::string_view Trimmed(std::string_view Text) {
  while (!Text.empty() && (Text.front() == ' ' || Text.front() == '\t')) Text.remove_prefix(1);
  while (!Text.empty() && (Text.back() == ' ' || Text.back() == '\t')) Text.remove_suffix(1);
  return Text;
}

}  // namespace

// Sets one bit per channel of the group's kGroups row; for example, Euler gives the EulerZ, EulerX
// and EulerY bits.
TCurveChannels TCurveChannels::Group(ECurveGroup Group) {
  TCurveChannels channels;
  for (int i = 0; i < GroupChannelCount(Group); ++i) channels.Set(GroupChannel(Group, i), true);
  return channels;
}

// True when the set shares at least one bit with the group's full set.
bool TCurveChannels::HasAnyOf(ECurveGroup Group) const { return (Bits & TCurveChannels::Group(Group).Bits) != 0; }

ECurveGroup GroupOf(ECurveChannel Channel) {
  switch (Channel) {
    case ECurveChannel::QuatX:
    case ECurveChannel::QuatY:
    case ECurveChannel::QuatZ:
    case ECurveChannel::QuatW: return ECurveGroup::Quaternion;
    case ECurveChannel::Angle: return ECurveGroup::Angle;
    case ECurveChannel::EulerX:
    case ECurveChannel::EulerY:
    case ECurveChannel::EulerZ: return ECurveGroup::Euler;
    case ECurveChannel::LocationX:
    case ECurveChannel::LocationY:
    case ECurveChannel::LocationZ: break;
  }
  // The three location channels break out of the switch to this return.
  return ECurveGroup::Location;
}

// Group indexes kGroups directly, so it must be one of the four enumerators. In GroupChannel, i
// must also be below GroupChannelCount(Group).
int GroupChannelCount(ECurveGroup Group) { return kGroups[static_cast<int>(Group)].Count; }

ECurveChannel GroupChannel(ECurveGroup Group, int i) {
  return kGroups[static_cast<int>(Group)].Channels[static_cast<size_t>(i)];
}

std::string_view ChannelShortName(ECurveChannel Channel) {
  switch (Channel) {
    case ECurveChannel::QuatX:
    case ECurveChannel::EulerX:
    case ECurveChannel::LocationX: return "x";
    case ECurveChannel::QuatY:
    case ECurveChannel::EulerY:
    case ECurveChannel::LocationY: return "y";
    case ECurveChannel::QuatZ:
    case ECurveChannel::EulerZ:
    case ECurveChannel::LocationZ: return "z";
    case ECurveChannel::QuatW: return "w";
    case ECurveChannel::Angle: break;
  }
  return "angle";
}

std::string_view ChannelTitle(ECurveChannel Channel) {
  switch (Channel) {
    case ECurveChannel::QuatX: return "quaternion x";
    case ECurveChannel::QuatY: return "quaternion y";
    case ECurveChannel::QuatZ: return "quaternion z";
    case ECurveChannel::QuatW: return "quaternion w";
    case ECurveChannel::Angle: return "angle";
    case ECurveChannel::EulerX: return "Euler x";
    case ECurveChannel::EulerY: return "Euler y";
    case ECurveChannel::EulerZ: return "Euler z";
    case ECurveChannel::LocationX: return "location x";
    case ECurveChannel::LocationY: return "location y";
    case ECurveChannel::LocationZ: break;
  }
  return "location z";
}

std::string_view GroupUnit(ECurveGroup Group) {
  switch (Group) {
    case ECurveGroup::Quaternion: return "quaternion";
    case ECurveGroup::Angle:
    case ECurveGroup::Euler: return "degrees";
    case ECurveGroup::Location: break;
  }
  return "metres";
}

namespace {

// Indexed by the ECurveChannel value, so this table must follow the enum's order.
constexpr std::string_view kChannelNames[kCurveChannelCount] = {"qx", "qy", "qz", "qw", "angle", "ex",
                                                                "ey", "ez", "lx", "ly", "lz"};

}  // namespace

// Walks the channels in enum order, not lane order. For example, the Euler group alone gives
// "ex,ey,ez", although its lane lists z first.
std::string CurveChannelsText(TCurveChannels Channels) {
  std::string text;
  for (int i = 0; i < kCurveChannelCount; ++i) {
    if (!Channels.Has(static_cast<ECurveChannel>(i))) continue;
    if (!text.empty()) text += ',';
    text += kChannelNames[i];
  }
  return text;
}

std::optional<TCurveChannels> ParseCurveChannels(std::string_view Text, std::string& Bad) {
  using C = ECurveChannel;
  const TNamedChannels names[] = {
      {"quat", TCurveChannels::Group(ECurveGroup::Quaternion)},
      {"angle", TCurveChannels::Group(ECurveGroup::Angle)},
      {"euler", TCurveChannels::Group(ECurveGroup::Euler)},
      {"location", TCurveChannels::Group(ECurveGroup::Location)},
      {"qx", TCurveChannels::Of(C::QuatX)},
      {"qy", TCurveChannels::Of(C::QuatY)},
      {"qz", TCurveChannels::Of(C::QuatZ)},
      {"qw", TCurveChannels::Of(C::QuatW)},
      {"ex", TCurveChannels::Of(C::EulerX)},
      {"ey", TCurveChannels::Of(C::EulerY)},
      {"ez", TCurveChannels::Of(C::EulerZ)},
      {"lx", TCurveChannels::Of(C::LocationX)},
      {"ly", TCurveChannels::Of(C::LocationY)},
      {"lz", TCurveChannels::Of(C::LocationZ)}};
  TCurveChannels channels;
  Bad.clear();
  size_t start = 0;
  for (;;) {
    const size_t comma = Text.find(',', start);
    // Takes the text up to the next comma. When no comma is left, npos as the length reads to the
    // end.
    const std::string_view name = Trimmed(Text.substr(start, comma == std::string_view::npos ? comma : comma - start));
    bool known = false;
    for (const TNamedChannels& entry : names)
      if (entry.Name == name) {
        channels = channels | entry.Channels;
        known = true;
      }
    // An empty piece matches no entry. So "", "qx,,qy" and a trailing comma all fail, with Bad
    // holding the empty name.
    if (!known) {
      Bad = std::string(name);
      return std::nullopt;
    }
    // Stops after the last piece; otherwise it resumes just past the comma.
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return channels;
}

}  // namespace kalivor

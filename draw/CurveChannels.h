#pragma once

// The channels that the curves can show: a joint rotation's quaternion components, its angle and
// its Euler angles, and the figure's location. Channels of different units go to different lanes
// (the groups); within a lane x is red, y green, z blue and w grey.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kalivor {

enum class ECurveChannel : uint8_t {
  QuatX,
  QuatY,
  QuatZ,
  QuatW,
  Angle,
  EulerX,
  EulerY,
  EulerZ,
  LocationX,
  LocationY,
  LocationZ
};
inline constexpr int kCurveChannelCount = 11;

// The lanes: a joint's quaternion (no unit, -1 to 1), its angle (degrees, 0 to 360), its Euler
// angles (degrees, unwrapped) and the figure's location (metres).
enum class ECurveGroup : uint8_t { Quaternion, Angle, Euler, Location };
inline constexpr int kCurveGroupCount = 4;

// A set of channels, one bit per channel.
class TCurveChannels {
 public:
  constexpr TCurveChannels() = default;
  static constexpr TCurveChannels None() { return TCurveChannels(); }
  static constexpr TCurveChannels Of(ECurveChannel Channel) { return TCurveChannels(Bit(Channel)); }
  static TCurveChannels Group(ECurveGroup Group);
  // The quaternion's four components: what the curves show at first.
  static TCurveChannels Default() { return Group(ECurveGroup::Quaternion); }
  static constexpr TCurveChannels All() { return TCurveChannels((1u << kCurveChannelCount) - 1); }

  bool Has(ECurveChannel Channel) const { return (Bits & Bit(Channel)) != 0; }
  bool HasAnyOf(ECurveGroup Group) const;
  bool Empty() const { return Bits == 0; }
  void Set(ECurveChannel Channel, bool On) { Bits = On ? Bits | Bit(Channel) : Bits & ~Bit(Channel); }
  TCurveChannels operator|(TCurveChannels Other) const { return TCurveChannels(Bits | Other.Bits); }
  bool operator==(const TCurveChannels&) const = default;

  // One bit per channel in the order of ECurveChannel, for the settings file.
  uint32_t Mask() const { return Bits; }
  static TCurveChannels FromMask(uint32_t Mask) { return TCurveChannels(Mask & ((1u << kCurveChannelCount) - 1)); }

 private:
  constexpr explicit TCurveChannels(uint32_t Mask) : Bits(Mask) {}
  static constexpr uint32_t Bit(ECurveChannel Channel) { return 1u << static_cast<unsigned>(Channel); }
  uint32_t Bits = 0;
};

ECurveGroup GroupOf(ECurveChannel Channel);
// The channels of a group in the order they are drawn and listed in the legend.
int GroupChannelCount(ECurveGroup Group);
ECurveChannel GroupChannel(ECurveGroup Group, int i);
// "x", "y", "z", "w" (quaternion, Euler and location alike) and "angle".
std::string_view ChannelShortName(ECurveChannel Channel);
// The channel's name in a lane's legend and in the value readout: "quaternion x" .. "quaternion w",
// "angle", "Euler z", "Euler x", "Euler y", "location x" .. "location z".
std::string_view ChannelTitle(ECurveChannel Channel);
// What a lane's value axis counts: "quaternion" (a component, no unit), "degrees" (the angle and
// the Euler angles) or "metres" (the figure's location).
std::string_view GroupUnit(ECurveGroup Group);

// A list of channels as the command line takes it: names separated by commas, each a group
// ("quat", "angle", "euler", "location") or one channel ("qx".."qw", "ex", "ey", "ez", "lx", "ly",
// "lz"). nullopt when a name is unknown or the list is empty; Bad then holds the first bad name.
std::optional<TCurveChannels> ParseCurveChannels(std::string_view Text, std::string& Bad);
// The channels of a set as ParseCurveChannels reads them back, one name per channel in the order
// of ECurveChannel ("qx,qy,qz,qw"); "" for none.
std::string CurveChannelsText(TCurveChannels Channels);

}  // namespace kalivor

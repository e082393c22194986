// The channel lists that the command line and the settings file hold: names of groups and of
// single channels, read and written back.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "draw/CurveChannels.h"

namespace kalivor {
namespace {

using C = ECurveChannel;

// Each case gives the text, the set expected (or nullopt when reading fails) and what Bad must
// hold afterwards. Bad holds the offending name, or stays empty on success and on empty items such
// as "" or a trailing comma.
TEST(CurveChannels, ListsOfNamesAreRead) {
  struct TCase {
    const char* Text;
    std::optional<TCurveChannels> Channels;
    const char* Bad;
  };
  const TCurveChannels quat = TCurveChannels::Default();
  const TCase cases[] = {
      {"quat", quat, ""},
      {"qx,qy,qz,qw", quat, ""},
      {"angle", TCurveChannels::Of(C::Angle), ""},
      {"euler", TCurveChannels::Of(C::EulerX) | TCurveChannels::Of(C::EulerY) | TCurveChannels::Of(C::EulerZ), ""},
      {"location", TCurveChannels::Of(C::LocationX) | TCurveChannels::Of(C::LocationY) | TCurveChannels::Of(C::LocationZ), ""},
      {"quat,angle,euler,location", TCurveChannels::All(), ""},
      {"qw, ez ,ly", TCurveChannels::Of(C::QuatW) | TCurveChannels::Of(C::EulerZ) | TCurveChannels::Of(C::LocationY), ""},
      {"qx,qx", TCurveChannels::Of(C::QuatX), ""},
      {"", std::nullopt, ""},
      {"quat,", std::nullopt, ""},
      {"quat,QX", std::nullopt, "QX"},
      {"qx,w", std::nullopt, "w"},
      {"quaternion", std::nullopt, "quaternion"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    // Bad is preset to a non-empty value, so each case proves the parser clears it instead of
    // leaving it untouched.
    std::string bad = "left over";
    const std::optional<TCurveChannels> read = ParseCurveChannels(c.Text, bad);
    EXPECT_EQ(read, c.Channels);
    EXPECT_EQ(bad, c.Bad);
  }
}

TEST(CurveChannels, EverySetIsWrittenAsItIsReadBack) {
  // The empty set writes as "", which the parser rejects, so the round-trip loop below starts at
  // mask 1.
  EXPECT_EQ(CurveChannelsText(TCurveChannels::None()), "");
  EXPECT_EQ(CurveChannelsText(TCurveChannels::All()), "qx,qy,qz,qw,angle,ex,ey,ez,lx,ly,lz");
  // Each mask from 1 up to all channel bits set is one distinct set, and each must survive a write
  // followed by a read.
  for (uint32_t mask = 1; mask < (1u << kCurveChannelCount); ++mask) {
    const TCurveChannels channels = TCurveChannels::FromMask(mask);
    std::string bad;
    ASSERT_EQ(ParseCurveChannels(CurveChannelsText(channels), bad), channels) << mask;
  }
}

}  // namespace
}  // namespace kalivor

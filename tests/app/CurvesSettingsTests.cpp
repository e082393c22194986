// What the settings file keeps of the curves: nothing for a window used as it came, the dock, the
// channels and the time axis's unit when they changed or the file had them, and nothing unreadable.

#include <gtest/gtest.h>

#include <string>

#include "app/curves/CurvesSettings.h"
#include "app/settings/IniFile.h"
#include "support/TestSupport.h"

namespace kalivor {
namespace {

using test::TTempDir;
using test::WriteText;

std::string Written(const TCurvesSettings& Settings, const std::string& Before = "") {
  TTempDir dir;
  WriteText(dir.File("k.ini"), Before);
  TIniFile ini(dir.File("k.ini"));
  Settings.Write(ini);
  return ini.Text();
}

TCurvesSettings ReadFrom(const std::string& Text) {
  TTempDir dir;
  WriteText(dir.File("k.ini"), Text);
  TCurvesSettings settings;
  settings.Read(TIniFile(dir.File("k.ini")));
  return settings;
}

TEST(CurvesSettings, ReadAndWrittenBack) {
  struct TCase {
    const char* Text;
    bool Visible;
    TCurveChannels Channels;
    const char* WrittenBack;
    ETimeUnit TimeUnit = ETimeUnit::Frames;
  };
  const TCurveChannels quat = TCurveChannels::Default();
  const TCurveChannels euler = TCurveChannels::Group(ECurveGroup::Euler);
  const TCase cases[] = {
      {"", false, quat, ""},
      {"[Curves]\nVisible=1\nChannels=ez,ex,ey\n", true, euler, "[Curves]\nVisible=1\nChannels=ex,ey,ez\n"},
      {"[Curves]\nChannels=euler,lx\n", false, euler | TCurveChannels::Of(ECurveChannel::LocationX),
       "[Curves]\nChannels=ex,ey,ez,lx\n"},
      // Keys once in the file stay, even at their defaults.
      {"[Curves]\nVisible=0\nChannels=qx,qy,qz,qw\nTimeAxis=frames\n", false, quat,
       "[Curves]\nVisible=0\nChannels=qx,qy,qz,qw\nTimeAxis=frames\n"},
      {"[Curves]\nChannels=\n", false, TCurveChannels::None(), "[Curves]\nChannels=\n"},
      {"[Curves]\nTimeAxis=seconds\n", false, quat, "[Curves]\nTimeAxis=seconds\n", ETimeUnit::Seconds},
      // Unreadable values are ignored; the key is written again with the value in force.
      {"[Curves]\nVisible=yes\nChannels=qx,bogus\nTimeAxis=minutes\n", false, quat,
       "[Curves]\nVisible=0\nChannels=qx,qy,qz,qw\nTimeAxis=frames\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    const TCurvesSettings read = ReadFrom(c.Text);
    EXPECT_EQ(read.Visible, c.Visible);
    EXPECT_EQ(read.Channels, c.Channels);
    EXPECT_EQ(read.TimeUnit, c.TimeUnit);
    EXPECT_EQ(Written(read), c.WrittenBack);
  }
}

TEST(CurvesSettings, ChangedValuesAreWrittenAndOtherSectionsKept) {
  TCurvesSettings changed;
  changed.Visible = true;
  changed.Channels = TCurveChannels::Of(ECurveChannel::Angle);
  changed.TimeUnit = ETimeUnit::Seconds;
  EXPECT_EQ(Written(changed, "[Preview]\nTurn=1\n"),
            "[Preview]\nTurn=1\n\n[Curves]\nVisible=1\nChannels=angle\nTimeAxis=seconds\n");
  const TCurvesSettings back = ReadFrom("[Curves]\nVisible=1\nChannels=angle\nTimeAxis=seconds\n");
  EXPECT_TRUE(back.Visible);
  EXPECT_EQ(back.Channels, changed.Channels);
  EXPECT_EQ(back.TimeUnit, ETimeUnit::Seconds);
}

}  // namespace
}  // namespace kalivor

// What the settings file keeps of the preview: nothing for a window used as it came, every changed
// value, every key that the file already had, and nothing unreadable.

#include <gtest/gtest.h>

#include <string>

#include "app/preview/PreviewSettings.h"
#include "app/settings/IniFile.h"
#include "support/TestSupport.h"

namespace kalivor {
namespace {

using test::TTempDir;
using test::WriteText;

// The baseline both helpers work from: a 1200x640 window and a 698-pixel inspector, with every
// other field left at the initial value TPreviewSettings gives it. Write gets it as the reference,
// so a value equal to it is written only when its key was already in the file.
TPreviewSettings Defaults() {
  TPreviewSettings defaults;
  defaults.WindowSize = QSize(1200, 640);
  defaults.InspectorWidth = 698;
  return defaults;
}

// Seeds the ini file with Before, writes Settings against Defaults(), and returns what ini.Text()
// gives afterwards. An empty Before means an empty file.
std::string Written(const TPreviewSettings& Settings, const std::string& Before = "") {
  TTempDir dir;
  WriteText(dir.File("k.ini"), Before);
  TIniFile ini(dir.File("k.ini"));
  Settings.Write(ini, Defaults());
  return ini.Text();
}

// Starts from Defaults() before reading. A key that is missing or rejected therefore leaves the
// default in place, and the case table below depends on that.
TPreviewSettings ReadFrom(const std::string& Text) {
  TTempDir dir;
  WriteText(dir.File("k.ini"), Text);
  TPreviewSettings settings = Defaults();
  settings.Read(TIniFile(dir.File("k.ini")));
  return settings;
}

TEST(PreviewSettings, AWindowUsedAsItCameWritesNothing) {
  EXPECT_EQ(Written(Defaults()), "");
  // A section that belongs to something else comes back byte for byte, and no [Preview] section is
  // added.
  EXPECT_EQ(Written(Defaults(), "[Settings]\nScaleX=2\n"), "[Settings]\nScaleX=2\n");
}

TEST(PreviewSettings, ChangedValuesAreWrittenAndReadBack) {
  TPreviewSettings changed = Defaults();
  changed.Visible = false;
  changed.WindowSize = QSize(1500, 900);
  changed.InspectorWidth = 750;
  // The chained assignment sets both flags to true.
  changed.MirrorZ = changed.NoFigureRotation = true;
  changed.SkeletonFile = QString::fromUtf8("/home/anna/sk\xC3\xA9leton, v2.txt");
  const std::string text = Written(changed);
  // The keys come out in a fixed order: Visible, MirrorZ, NoFigureRotation, WindowWidth,
  // WindowHeight, InspectorWidth, SkeletonFile. Turn is missing because it was not changed. The
  // path is written as it stands, with its comma, its space and its non-ASCII bytes, and no
  // quoting.
  EXPECT_EQ(text,
            "[Preview]\nVisible=0\nMirrorZ=1\nNoFigureRotation=1\nWindowWidth=1500\nWindowHeight=900\n"
            "InspectorWidth=750\nSkeletonFile=/home/anna/sk\xC3\xA9leton, v2.txt\n");
  const TPreviewSettings back = ReadFrom(text);
  EXPECT_EQ(back.Visible, false);
  EXPECT_EQ(back.WindowSize, QSize(1500, 900));
  EXPECT_EQ(back.InspectorWidth, 750);
  EXPECT_TRUE(back.MirrorZ);
  // Turn was never written, so it keeps its default, which is expected to be false.
  EXPECT_FALSE(back.Turn);
  EXPECT_TRUE(back.NoFigureRotation);
  EXPECT_EQ(back.SkeletonFile, changed.SkeletonFile);
}

TEST(PreviewSettings, KeysOnceInTheFileStayEvenAtTheirDefaults) {
  // Every key here equals its default, or is empty, yet all of them must be written back. Read
  // therefore has to remember which keys the file had.
  const TPreviewSettings back = ReadFrom("[Preview]\nTurn=0\nWindowWidth=1200\nWindowHeight=640\nSkeletonFile=\n");
  EXPECT_EQ(Written(back), "[Preview]\nTurn=0\nWindowWidth=1200\nWindowHeight=640\nSkeletonFile=\n");
}

TEST(PreviewSettings, UnreadableValuesAreIgnored) {
  struct TCase {
    const char* Text;
    QSize Size;
    int Inspector;
    bool Visible, MirrorZ;
  };
  const QSize size = Defaults().WindowSize;
  // Defaults are Visible true and MirrorZ false. Booleans are taken only as 0 or 1, so "yes" and
  // "2" are ignored. Width and height are used only as a pair: 800 alone is dropped. Each must be
  // a plain positive integer within range, so 800.5, 0, 1e9 and -800 discard the whole size. An
  // inspector width of "nan" or "9 00" is ignored.
  const TCase cases[] = {
      {"Visible=yes\nMirrorZ=2", size, 698, true, false},
      {"Visible=0\nMirrorZ=1", size, 698, false, true},
      {"WindowWidth=800\nWindowHeight=600", QSize(800, 600), 698, true, false},
      {"WindowWidth=800", size, 698, true, false},
      {"WindowWidth=800.5\nWindowHeight=600", size, 698, true, false},
      {"WindowWidth=0\nWindowHeight=600", size, 698, true, false},
      {"WindowWidth=1e9\nWindowHeight=600", size, 698, true, false},
      {"WindowWidth=-800\nWindowHeight=600\nInspectorWidth=nan", size, 698, true, false},
      {"InspectorWidth=900", size, 900, true, false},
      {"InspectorWidth=9 00", size, 698, true, false},
  };
  for (const TCase& c : cases) {
    // Each case is wrapped under a [Preview] header. Its text is streamed into every expectation,
    // so a failure names the case.
    const TPreviewSettings read = ReadFrom(std::string("[Preview]\n") + c.Text + "\n");
    EXPECT_EQ(read.WindowSize, c.Size) << c.Text;
    EXPECT_EQ(read.InspectorWidth, c.Inspector) << c.Text;
    EXPECT_EQ(read.Visible, c.Visible) << c.Text;
    EXPECT_EQ(read.MirrorZ, c.MirrorZ) << c.Text;
  }
}

}  // namespace
}  // namespace kalivor

// `render`: the PNG it writes, read back and checked for what matters; the bounds and errors.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CliRun.h"
#include "support/TestSupport.h"

namespace kalivor::test {
namespace {

namespace fs = std::filesystem;

bool IsRed(QColor c) { return c.red() > 150 && c.green() < 110 && c.blue() < 110; }
bool IsBlue(QColor c) { return c.blue() > 150 && c.red() < 110 && c.green() < 160; }
bool IsDark(QColor c) { return c.red() < 110 && c.green() < 110 && c.blue() < 110; }

struct TFound {
  int Count = 0;
  QRect Bounds;
  double MeanX = 0;
};

TFound Find(const QImage& Image, const QRect& Area, bool (*Match)(QColor)) {
  TFound found;
  double sum = 0;
  for (int y = Area.top(); y <= Area.bottom(); ++y)
    for (int x = Area.left(); x <= Area.right(); ++x)
      if (Match(Image.pixelColor(x, y))) {
        ++found.Count;
        sum += x;
        found.Bounds = found.Bounds.united(QRect(x, y, 1, 1));
      }
  if (found.Count > 0) found.MeanX = sum / found.Count;
  return found;
}

class CliRender : public ::testing::Test {
 protected:
  CliRender() { WriteText(Dir.File("bad.seq"), kNotSeqText); }
  TCliRun Run(const std::vector<std::string>& Args) { return RunCli(Args, Dir.Path().string()); }
  TTempDir Dir;
  const std::string Wave = ExampleFile("wave-binary.seq");
  // A wave of the arm alone whose right shoulder turns about z only (tests/data).
  const std::string ArmWave = TestDataFile("arm-wave.seq");
};

TEST_F(CliRender, OnePoseIsAReadablePngWithTheFigureInsideAndRightSideRed) {
  const TCliRun run = Run({"render", Wave, "-o", "one.png", "--frames", "10", "--view", "front", "--size", "320x240"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(run.Err, "");
  QImage image;
  ASSERT_TRUE(image.load(QString::fromStdString(Dir.File("one.png")), "PNG"));
  EXPECT_EQ(image.size(), QSize(320, 240));
  const TFound red = Find(image, image.rect(), IsRed);
  const TFound blue = Find(image, image.rect(), IsBlue);
  const TFound dark = Find(image, image.rect(), IsDark);
  ASSERT_GT(red.Count, 100);
  ASSERT_GT(blue.Count, 20);
  ASSERT_GT(dark.Count, 20);
  // The raised right arm is on the figure's right: the picture's left, seen from the front.
  EXPECT_LT(red.MeanX, dark.MeanX);
  EXPECT_GT(blue.MeanX, dark.MeanX);
  const QRect figure = red.Bounds.united(blue.Bounds).united(dark.Bounds);
  EXPECT_TRUE(image.rect().adjusted(3, 3, -3, -3).contains(figure)) << figure.x() << "," << figure.y() << " "
                                                                      << figure.width() << "x" << figure.height();
  // One pose has no caption: the top left corner is empty.
  EXPECT_EQ(Find(image, QRect(0, 0, 30, 20), IsDark).Count, 0);
}

TEST_F(CliRender, ContactSheetHasOneCellPerFrameAndCaptions) {
  struct TCase {
    std::string Frames;
    QSize Size;
    int Cells;
  };
  const TCase cases[] = {{"1:61:10", {300, 240}, 7}, {"1:4", {200, 160}, 4}, {"0:1:0.1", {400, 240}, 11},
                         {"5:5:1", {100, 80}, 1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Frames);
    const TCliRun run =
        Run({"render", Wave, "-o", "sheet.png", "--force", "--frames", c.Frames, "--size", "100x80"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(Dir.File("sheet.png")), "PNG"));
    EXPECT_EQ(image.size(), c.Size);
    for (int i = 0; i < c.Cells; ++i) {
      const int columns = c.Size.width() / 100;
      const QRect cell(i % columns * 100, i / columns * 80, 100, 80);
      EXPECT_GT(Find(image, cell, IsRed).Count, 10) << "cell " << i;
      EXPECT_GT(Find(image, QRect(cell.topLeft(), QSize(30, 18)), IsDark).Count, 3) << "caption of cell " << i;
    }
  }
}

TEST_F(CliRender, BadOptionsAreUsageErrorsAndWriteNothing) {
  struct TCase {
    std::vector<std::string> Options;
    std::string ErrStart;
  };
  const TCase cases[] = {
      {{"--size", "10x10"}, "--size: '10x10' is not WxH with W and H from 16 to 4096\n"},
      {{"--size", "5000x100"}, "--size: '5000x100' is not WxH"},
      {{"--size", "800*600"}, "--size: '800*600' is not WxH"},
      {{"--frames", "1:100000:1"}, "--frames: '1:100000:1' makes more than 400 pictures"},
      {{"--frames", "1:1e9:1e-300"}, "--frames: '1:1e9:1e-300' makes more than 400 pictures"},
      {{"--frames", "5:1:1"}, "--frames: '5:1:1' has B below A\n"},
      {{"--frames", "1:5:0"}, "--frames: '1:5:0' needs a STEP above 0\n"},
      {{"--frames", "1:5:-1"}, "--frames: '1:5:-1' needs a STEP above 0\n"},
      {{"--frames", "a:b"}, "--frames: 'a:b' is not F or A:B:STEP with decimal numbers\n"},
      {{"--frames", "1:2:3:4"}, "--frames: '1:2:3:4' is not F or A:B:STEP\n"},
      // Frame numbers beyond those of any animation: no picture would show a pose of the file.
      {{"--frames", "1e33:2e33:1e33"},
       "--frames: '1e33:2e33:1e33' has a frame number outside -2147483648 to 2147483647\n"},
      {{"--frames", "1e33"}, "--frames: '1e33' has a frame number outside -2147483648 to 2147483647\n"},
      {{"--frames", "-1e308:1:1e308"}, "--frames: '-1e308:1:1e308' has a frame number outside"},
      {{"--frames", "2147483647.5"}, "--frames: '2147483647.5' has a frame number outside"},
      {{"--view", "iso"}, "--view: 'iso' is not front, side, top or persp\n"},
      {{"--frames", "1:400:1", "--size", "4096x4096"},
       "the contact sheet would be 81920x81920 pixels; at most 16384 on a side and 64 million in all"},
      {{"--frames", "1:16:1", "--size", "4096x4096"}, "the contact sheet would be 16384x16384 pixels"},
  };
  for (const TCase& c : cases) {
    std::vector<std::string> args = {"render", "bad.seq", "-o", "out.png"};
    args.insert(args.end(), c.Options.begin(), c.Options.end());
    const TCliRun run = Run(args);
    SCOPED_TRACE(c.Options.back());
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Err.rfind(c.ErrStart, 0), 0u) << run.Err;
    EXPECT_FALSE(std::filesystem::exists(Dir.File("out.png")));
  }
  const TCliRun noOutput = Run({"render", Wave});
  EXPECT_EQ(noOutput.ExitCode, 2);
  EXPECT_NE(noOutput.Err.find("--output is required"), std::string::npos) << noOutput.Err;
}

TEST_F(CliRender, FilesThatFailExitWithOne) {
  TCliRun run = Run({"render", "bad.seq", "-o", "out.png"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err, std::string("bad.seq: ") + kNotSeqMessage + "\n");
  run = Run({"render", Wave, "-o", "nosuchfolder/out.png"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err.rfind("nosuchfolder/out.png: ", 0), 0u) << run.Err;
  EXPECT_EQ(Dir.Entries(), std::vector<std::string>{"bad.seq"});
  // An existing picture is replaced whole, when --force allows it.
  WriteText(Dir.File("old.png"), "not a picture");
  run = Run({"render", Wave, "-o", "old.png", "--size", "64x48", "--force"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  QImage image;
  EXPECT_TRUE(image.load(QString::fromStdString(Dir.File("old.png")), "PNG"));
  EXPECT_EQ(image.size(), QSize(64, 48));
}

TEST_F(CliRender, NeedsNoDisplay) {
  // No X server, no Wayland, and a platform that does not exist: render still draws offscreen.
  const char* display = std::getenv("DISPLAY");
  const std::string saved = display ? display : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  const TCliRun run = Run({"render", Wave, "-o", "headless.png", "--size", "64x48"});
  unsetenv("QT_QPA_PLATFORM");
  if (display) setenv("DISPLAY", saved.c_str(), 1);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  EXPECT_TRUE(std::filesystem::exists(Dir.File("headless.png")));
}

// Painting needs Qt, which costs every run that loads it; only `render` may load it (in the
// companion program that kalivor-cli hands the command to).
TEST_F(CliRender, OnlyRenderLoadsQt) {
  const auto loadsQt = [](const TCliRun& Run) { return Run.Err.find("libQt6") != std::string::npos; };
  const TCliRun info = RunProgram(CliExecutable(), {"info", Wave}, Dir.Path().string(), {"LD_DEBUG=libs"});
  ASSERT_EQ(info.ExitCode, 0) << info.Err;
  EXPECT_FALSE(loadsQt(info));
  const TCliRun render =
      RunProgram(CliExecutable(), {"render", Wave, "-o", "q.png", "--size", "64x64"}, Dir.Path().string(), {"LD_DEBUG=libs"});
  ASSERT_EQ(render.ExitCode, 0) << render.Err;
  EXPECT_TRUE(loadsQt(render));
  EXPECT_TRUE(std::filesystem::exists(Dir.File("q.png")));
}

TEST_F(CliRender, WithoutItsCompanionProgramRenderFailsClearly) {
  const std::string alone = Dir.File("kalivor-cli");
  std::filesystem::copy_file(CliExecutable(), alone);
  std::filesystem::permissions(alone, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
  const TCliRun run = RunProgram(alone, {"render", Wave, "-o", "none.png"}, Dir.Path().string());
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err, "render: cannot start " + Dir.File("kalivor-cli-render") + ": No such file or directory\n");
  EXPECT_FALSE(std::filesystem::exists(Dir.File("none.png")));
  // Bad usage is still found before the companion is needed.
  EXPECT_EQ(RunProgram(alone, {"render", Wave}, Dir.Path().string()).ExitCode, 2);
}

// A picture never replaces an input (the animation or the skeleton, by whatever path), --force or
// not; any other existing file only with --force.
TEST_F(CliRender, OutputThatIsAnInputOrExistsIsRefused) {
  fs::copy_file(Wave, Dir.File("w.seq"));
  fs::create_symlink("w.seq", Dir.File("link.seq"));
  WriteText(Dir.File("skeleton.txt"), "not read");
  WriteText(Dir.File("old.png"), "keep me");
  struct TCase {
    std::vector<std::string> Args;  // after "render w.seq"
    int ExitCode;
    std::string Err;
  };
  const TCase cases[] = {
      {{"-o", "w.seq"}, 2, "the picture would be written to w.seq, which is the input w.seq\n"},
      {{"-o", "w.seq", "--force"}, 2, "the picture would be written to w.seq, which is the input w.seq\n"},
      {{"-o", "./link.seq", "--force"}, 2, "the picture would be written to ./link.seq, which is the input w.seq\n"},
      {{"--curves", "rtelbow", "-o", "w.seq", "--force"}, 2,
       "the picture would be written to w.seq, which is the input w.seq\n"},
      {{"--skeleton", "skeleton.txt", "-o", "skeleton.txt", "--force"}, 2,
       "the picture would be written to skeleton.txt, which is the input skeleton.txt\n"},
      {{"-o", "old.png"}, 1, "w.seq: old.png exists already; --force replaces it\n"},
      {{"--curves", "rtelbow", "-o", "old.png"}, 1, "w.seq: old.png exists already; --force replaces it\n"},
  };
  const std::vector<uint8_t> wave = ReadBytes(Dir.File("w.seq"));
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Args));
    std::vector<std::string> args = {"render", "w.seq"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TCliRun run = Run(args);
    EXPECT_EQ(run.ExitCode, c.ExitCode);
    EXPECT_EQ(run.Err, c.ExitCode == 2 ? c.Err + "Run with --help for more information.\n" : c.Err);
    EXPECT_EQ(ReadBytes(Dir.File("w.seq")), wave);
    EXPECT_EQ(ReadText(Dir.File("skeleton.txt")), "not read");
    EXPECT_EQ(ReadText(Dir.File("old.png")), "keep me");
  }
  const TCliRun forced = Run({"render", "w.seq", "-o", "old.png", "--force", "--size", "64x48"});
  EXPECT_EQ(forced.ExitCode, 0) << forced.Err;
  QImage image;
  EXPECT_TRUE(image.load(QString::fromStdString(Dir.File("old.png")), "PNG"));
}

// kalivor-cli hands `render` only to a companion that proves to be one: a copy of kalivor-cli
// itself, a link to it, or another program under the companion's name is refused with a clear
// message (a copy of the tool would hand the command on to itself for ever).
TEST_F(CliRender, ACompanionThatIsNotOneIsRefused) {
  struct TCase {
    const char* Shape;
    std::function<void(const std::string& Companion)> Make;
  };
  const TCase cases[] = {
      {"a copy of kalivor-cli", [](const std::string& Companion) { fs::copy_file(CliExecutable(), Companion); }},
      {"a link to kalivor-cli beside it", [](const std::string& Companion) { fs::create_symlink("kalivor-cli", Companion); }},
      {"a script that says nothing", [](const std::string& Companion) { WriteText(Companion, "#!/bin/sh\nexit 0\n"); }},
      {"a script that echoes its arguments",
       [](const std::string& Companion) { WriteText(Companion, "#!/bin/sh\necho \"kalivor-cli-render $*\"\n"); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Shape);
    TTempDir dir;
    const std::string cli = dir.File("kalivor-cli"), companion = dir.File("kalivor-cli-render");
    fs::copy_file(CliExecutable(), cli);
    c.Make(companion);
    fs::permissions(companion, fs::perms::owner_exec, fs::perm_options::add);
    const TCliRun run = RunProgram(cli, {"render", Wave, "-o", "none.png"}, dir.Path().string());
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, "render: " + companion + " is not kalivor-cli's render companion (it did not answer as one)\n");
    EXPECT_FALSE(fs::exists(dir.File("none.png")));
  }
}

// The real companion is started once per picture: it proves itself at its start and then draws in
// the same process, even when something stands between (a wrapper that runs it).
TEST_F(CliRender, TheCompanionIsStartedOnceAndProvesItselfThroughAWrapper) {
  TTempDir dir;
  const std::string cli = dir.File("kalivor-cli"), log = dir.File("starts.log");
  fs::copy_file(CliExecutable(), cli);
  const std::string real = (fs::path(CliExecutable()).parent_path() / "kalivor-cli-render").string();
  WriteText(dir.File("kalivor-cli-render"), "#!/bin/sh\necho started >> '" + log + "'\nexec '" + real + "' \"$@\"\n");
  fs::permissions(dir.File("kalivor-cli-render"), fs::perms::owner_exec, fs::perm_options::add);
  const TCliRun run = RunProgram(cli, {"render", Wave, "-o", "one.png"}, dir.Path().string());
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_TRUE(fs::exists(dir.File("one.png")));
  EXPECT_EQ(ReadText(log), "started\n");
}


// The curves: the viewer's curves painter drawing a joint's channels over the whole animation.
bool Near(QColor c, QColor Wanted) {
  return std::abs(c.red() - Wanted.red()) < 40 && std::abs(c.green() - Wanted.green()) < 40 &&
         std::abs(c.blue() - Wanted.blue()) < 40;
}
bool IsCurveBlue(QColor c) { return Near(c, QColor(31, 95, 214)); }
bool IsCurveGrey(QColor c) { return Near(c, QColor(128, 128, 128)) && std::abs(c.red() - c.blue()) < 12; }
bool IsCurveRed(QColor c) { return Near(c, QColor(214, 40, 40)); }
bool IsCurveGreen(QColor c) { return Near(c, QColor(34, 150, 52)); }

TEST_F(CliRender, CurvesTakeALanePerJointAndChannelUnlessGivenASize) {
  struct TCase {
    std::vector<std::string> Options;
    QSize Size;
  };
  const TCase cases[] = {
      {{"--curves", "rtshoulder"}, {1200, 40 + 4 * 120}},
      {{"--curves", "RTSHOULDER"}, {1200, 40 + 4 * 120}},  // names as the viewer finds them, any case
      // Seven rotation channels of each joint, three of the figure's location.
      {{"--curves", "rtshoulder,rtelbow", "--channels", "quat,euler,location"}, {1200, 40 + 17 * 120}},
      {{"--curves", "rtshoulder,rtshoulder"}, {1200, 40 + 4 * 120}},  // a joint shown once
      {{"--curves", "rtshoulder", "--channels", "lx"}, {1200, 40 + 120}},
      {{"--curves", "rtshoulder", "--channels", "qw,angle"}, {1200, 40 + 2 * 120}},
      {{"--curves", "rtshoulder", "--size", "600x200"}, {600, 200}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Options[1] + (c.Options.size() > 2 ? " " + c.Options[3] : ""));
    std::vector<std::string> args = {"render", Wave, "-o", "curves.png", "--force"};
    args.insert(args.end(), c.Options.begin(), c.Options.end());
    const TCliRun run = Run(args);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "");
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(Dir.File("curves.png")), "PNG"));
    EXPECT_EQ(image.size(), c.Size);
  }
}

TEST_F(CliRender, CurvesShowTheJointsValuesWhereTheyLie) {
  // The right shoulder of the arm wave turns about z alone: x = y = 0 always, z and w move (w from 0.42
  // to 0.5). A lane per channel from the top, each framing its own values: the red x and the green
  // y are flat lines, the blue z and the grey w fill their lanes.
  const TCliRun run = Run({"render", ArmWave, "-o", "shoulder.png", "--curves", "rtshoulder"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  QImage image;
  ASSERT_TRUE(image.load(QString::fromStdString(Dir.File("shoulder.png")), "PNG"));
  ASSERT_EQ(image.height(), 40 + 4 * 120);
  // Right of the value labels and the legends, above the frame numbers.
  const QRect plot(320, 0, image.width() - 330, image.height() - 40);
  const TFound red = Find(image, plot, IsCurveRed), green = Find(image, plot, IsCurveGreen),
               blue = Find(image, plot, IsCurveBlue), grey = Find(image, plot, IsCurveGrey);
  for (const TFound* curve : {&red, &green, &blue, &grey}) ASSERT_GT(curve->Count, 300);
  EXPECT_LT(red.Bounds.bottom(), green.Bounds.top());
  EXPECT_LT(green.Bounds.bottom(), blue.Bounds.top());
  EXPECT_LT(blue.Bounds.bottom(), grey.Bounds.top());
  EXPECT_LE(red.Bounds.height(), 4);
  EXPECT_LE(green.Bounds.height(), 4);
  EXPECT_GT(blue.Bounds.height(), 60);
  EXPECT_GT(grey.Bounds.height(), 60);

  // --frames A:B shows those frames alone: over the animation w rises and falls, past its end it
  // holds the last key's value, a flat line.
  struct TRange {
    std::string Frames;
    bool Flat;
  };
  for (const TRange& range : {TRange{"1:61", false}, TRange{"20:40", false}, TRange{"100:200", true}}) {
    SCOPED_TRACE(range.Frames);
    const TCliRun ranged =
        Run({"render", ArmWave, "-o", "range.png", "--force", "--curves", "rtshoulder", "--frames", range.Frames});
    ASSERT_EQ(ranged.ExitCode, 0) << ranged.Err;
    QImage shown;
    ASSERT_TRUE(shown.load(QString::fromStdString(Dir.File("range.png")), "PNG"));
    // In w's lane, the last, the grey line and its antialiased edges, neither the light grid nor
    // the dark text.
    const TFound w = Find(shown, QRect(plot.left(), 386, plot.width(), 114), [](QColor c) {
      return std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) < 12 &&
             c.lightness() > 100 && c.lightness() < 200;
    });
    ASSERT_GT(w.Count, 500);
    EXPECT_EQ(w.Bounds.height() <= 4, range.Flat) << w.Bounds.height();
    EXPECT_GT(w.Bounds.width(), plot.width() - 20) << "the curve crosses the whole plot";
  }
}

TEST_F(CliRender, CurvesOfAJointThatTheFileLacksFailTheFile) {
  for (const std::string joints : {"nosuch", "rtshoulder,nosuch"}) {
    SCOPED_TRACE(joints);
    const TCliRun run = Run({"render", Wave, "-o", "none.png", "--curves", joints});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err.rfind(Wave + ": no joint 'nosuch' in the animation (its joints: pelvis, back, neck, ", 0), 0u)
        << run.Err;
    EXPECT_FALSE(std::filesystem::exists(Dir.File("none.png")));
  }
}

TEST_F(CliRender, CurvesOptionsThatDoNotFitAreUsageErrors) {
  struct TCase {
    std::vector<std::string> Options;
    std::string ErrStart;
  };
  const TCase cases[] = {
      {{"--curves", "rtshoulder,,neck"}, "--curves: 'rtshoulder,,neck' is not a list of joint names separated by commas\n"},
      {{"--curves", " "}, "--curves: ' ' is not a list of joint names"},
      {{"--curves", "neck", "--channels", "quat,bogus"}, "--channels: 'bogus' is not quat, angle, euler, location"},
      {{"--channels", "quat"}, "--channels: only the curves have channels; give --curves too\n"},
      {{"--curves", "neck", "--view", "front"}, "--view: the curves have no view; leave it out with --curves\n"},
      {{"--curves", "neck", "--frames", "5"}, "--frames: '5' is not A:B, the frames that the curves show\n"},
      {{"--curves", "neck", "--frames", "1:5:1"}, "--frames: '1:5:1' is not A:B"},
      {{"--curves", "neck", "--frames", "5:1"}, "--frames: '5:1' needs B above A\n"},
      {{"--curves", "neck", "--frames", "1:inf"}, "--frames: '1:inf' is not A:B"},
      {{"--curves", "neck", "--frames", "1e17:100000000000000032"},
       "--frames: '1e17:100000000000000032' has a frame number outside -2147483648 to 2147483647\n"},
      {{"--curves", "neck", "--frames", "-1e308:1e308"}, "--frames: '-1e308:1e308' has a frame number outside"},
      {{"--curves", "neck", "--size", "10x10"}, "--size: '10x10' is not WxH"},
      {{"--curves", "a,b,c,d,e,f,g,h,i", "--channels", "quat,angle"}, "--curves: 45 lanes would make the picture 5440 pixels high"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.ErrStart);
    std::vector<std::string> args = {"render", Wave, "-o", "out.png"};
    args.insert(args.end(), c.Options.begin(), c.Options.end());
    const TCliRun run = Run(args);
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Err.rfind(c.ErrStart, 0), 0u) << run.Err;
    EXPECT_FALSE(std::filesystem::exists(Dir.File("out.png")));
  }
  const TCliRun help = Run({"render", "--help"});
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_NE(help.Out.find("--curves JOINT[,JOINT]"), std::string::npos) << help.Out;
  EXPECT_NE(help.Out.find("--channels LIST"), std::string::npos) << help.Out;
}

}  // namespace
}  // namespace kalivor::test

#include "cli/CliRender.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "cli/CliConvert.h"
#include "cli/CliOutputs.h"
#include "cli/CliReport.h"
#include "draw/CurveCache.h"
#include "draw/CurveChannels.h"
#include "draw/CurvesPainter.h"
#include "draw/PoseSheet.h"
#include "draw/TimeAxis.h"
#include "model/AtomicFile.h"
#include "model/CodePage.h"
#include "model/NumberText.h"
#include "model/PlainText.h"

namespace kalivor::cli {

namespace {

// Qt speaks on standard error about fonts and platforms; the tool's error stream is for its own
// messages, so Qt's are dropped unless they are fatal.
void QuietQtMessages(QtMsgType Type, const QMessageLogContext&, const QString& Message) {
  if (Type == QtFatalMsg) {
    std::fprintf(stderr, "kalivor-cli: %s\n", Message.toLocal8Bit().constData());
    std::abort();
  }
}

// The Qt application that painting text needs, on the offscreen platform, for the time of one
// render: every other command runs without Qt.
class TOffscreenGui {
 public:
  TOffscreenGui() {
    if (QGuiApplication::instance()) return;
    qInstallMessageHandler(QuietQtMessages);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application = std::make_unique<QGuiApplication>(Argc, Argv);
    // Qt has set the C library's locale from the environment; numbers keep "." all the same.
    std::setlocale(LC_NUMERIC, "C");
  }

 private:
  int Argc = 1;
  char Name[12] = "kalivor-cli";
  char* Argv[2] = {Name, nullptr};
  std::unique_ptr<QGuiApplication> Application;
};

// Encodes Picture as PNG and writes it to Output atomically; 0, or 1 with the reason on Err.
int WritePng(const QImage& Picture, const std::string& Output, std::ostream& Err) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (Picture.isNull() || !Picture.save(&buffer, "PNG")) {
    TBatchReport(Err, false, 1).Fail(Output, "the picture could not be encoded as PNG");
    return 1;
  }
  try {
    TAtomicFile file(Output);
    file.Write(reinterpret_cast<const uint8_t*>(png.constData()), static_cast<size_t>(png.size()));
    file.Commit();
  } catch (const std::exception& e) {
    TBatchReport(Err, false, 1).Fail(Output, e.what());
    return 1;
  }
  return 0;
}

// Whether Options.Output may be written: an output that is the animation or the skeleton file is
// a usage error; an existing file without --force fails the file (false, the reason on Err).
bool MayWriteOutput(const TRenderOptions& Options, std::ostream& Err) {
  std::vector<std::string> inputs = {Options.Motion.File};
  if (!Options.Motion.SkeletonFile.empty()) inputs.push_back(Options.Motion.SkeletonFile);
  RefuseOutputThatIsAnInput("the picture", Options.Output, inputs);
  std::error_code error;
  if (!Options.Force && std::filesystem::exists(Options.Output, error)) {
    TBatchReport(Err, false, 1).Fail(Options.Motion.File, Options.Output + " exists already; --force replaces it");
    return false;
  }
  return true;
}

// "A:B" with B above A: the frames that the curves show.
TTimeRange ParseCurvesFrames(const std::string& Text) {
  const size_t colon = Text.find(':');
  double first = 0, last = 0;
  if (colon == std::string::npos || Text.find(':', colon + 1) != std::string::npos ||
      !ParseDecimal(TrimBlanks(Text.substr(0, colon)), first) || !ParseDecimal(TrimBlanks(Text.substr(colon + 1)), last) ||
      !std::isfinite(first) || !std::isfinite(last))
    throw EUsageError("--frames: '" + Text + "' is not A:B, the frames that the curves show");
  CheckFrameNumberInRange(Text, first);
  CheckFrameNumberInRange(Text, last);
  if (!(last > first)) throw EUsageError("--frames: '" + Text + "' needs B above A");
  return {first, last};
}

// The curves of Options.Curves, as the viewer's curves dock draws them.
int RenderCurves(const TRenderOptions& Options, std::ostream& Err) {
  const std::vector<std::string> joints = ParseJointList(Options.Curves);
  TCurveChannels channels = TCurveChannels::Default();
  if (!Options.Channels.empty()) {
    std::string bad;
    const std::optional<TCurveChannels> read = ParseCurveChannels(Options.Channels, bad);
    if (!read)
      throw EUsageError("--channels: '" + bad +
                        "' is not quat, angle, euler, location, qx, qy, qz, qw, ex, ey, ez, lx, ly or lz");
    channels = *read;
  }
  if (Options.ViewGiven) throw EUsageError("--view: the curves have no view; leave it out with --curves");
  std::optional<TTimeRange> shown;
  if (!Options.Frames.empty()) shown = ParseCurvesFrames(Options.Frames);
  TPictureSize size;
  if (Options.SizeGiven) {
    size = ParsePictureSize(Options.Size);
  } else {
    // A lane per joint and channel of its rotation, and one per channel of the figure's location.
    int rotation = 0, location = 0;
    for (int i = 0; i < kCurveChannelCount; ++i) {
      const auto channel = static_cast<ECurveChannel>(i);
      if (channels.Has(channel)) ++(GroupOf(channel) == ECurveGroup::Location ? location : rotation);
    }
    const int64_t lanes =
        std::max<int64_t>(1, static_cast<int64_t>(rotation) * static_cast<int64_t>(joints.size()) + location);
    const int64_t height = kCurvesAxisHeight + lanes * kCurvesLaneHeight;
    if (height > kMaxPictureSide)
      throw EUsageError("--curves: " + std::to_string(lanes) + " lanes would make the picture " + std::to_string(height) +
                        " pixels high, more than " + std::to_string(kMaxPictureSide) +
                        ": give --size, or fewer joints or channels");
    size = {kCurvesWidth, static_cast<int>(height)};
  }

  if (!MayWriteOutput(Options, Err)) return 1;
  TFigureMotion motion;
  if (!LoadMotion(Options.Motion, motion, Err)) return 1;
  const TKeyIndex& keys = motion.Keys();
  TCurvesScene scene;
  scene.Channels = channels;
  for (const std::string& name : joints) {
    std::string bytes;
    const int joint = Utf8ToCodePage(name, bytes) ? keys.JointIndex(bytes) : -1;
    if (joint < 0) {
      std::string known;
      for (const std::string& other : keys.JointNames()) known += (known.empty() ? "" : ", ") + CodePageToUtf8(other);
      TBatchReport(Err, false, 1)
          .Fail(Options.Motion.File, "no joint '" + name + "' in the animation (its joints: " +
                                         (known.empty() ? std::string("none") : known) + ")");
      return 1;
    }
    scene.Joints.push_back(joint);
  }
  // The first joint stands for the viewer's selected one.
  scene.HighlightedJoint = scene.Joints.front();
  const TTimeRange range = shown ? *shown : FittedTimeRange(motion.FirstFrame(), motion.LastFrame(), kLeastTimeSpan);

  const TOffscreenGui gui;
  QImage picture(size.Width, size.Height, QImage::Format_ARGB32_Premultiplied);
  picture.fill(TCurveColours::Background());
  {
    QPainter painter(&picture);
    TCurveCache cache(&keys);
    TCurvesPainter::Paint(painter, QRectF(picture.rect()), range.From, range.To, cache, scene);
  }
  return WritePng(picture, Options.Output, Err);
}

}  // namespace

int RunRender(const TRenderOptions& Options, std::ostream&, std::ostream& Err) {
  if (!Options.Curves.empty()) return RenderCurves(Options, Err);
  if (!Options.Channels.empty()) throw EUsageError("--channels: only the curves have channels; give --curves too");
  const TPictureSize cell = ParsePictureSize(Options.Size);
  const std::optional<EPreviewView> view = PreviewViewFromName(QString::fromStdString(Options.View));
  if (!view) throw EUsageError("--view: '" + Options.View + "' is not front, side, top or persp");
  TFrameSelection frames;
  if (!Options.Frames.empty()) frames = ParseFrameSelection(Options.Frames);
  const TSheetLayout layout = SheetLayoutFor(std::max<int>(1, static_cast<int>(frames.Times.size())));
  const int64_t sheetWidth = static_cast<int64_t>(layout.Columns) * cell.Width;
  const int64_t sheetHeight = static_cast<int64_t>(layout.Rows) * cell.Height;
  if (sheetWidth > kMaxSheetSide || sheetHeight > kMaxSheetSide || sheetWidth * sheetHeight > kMaxSheetPixels)
    throw EUsageError("the contact sheet would be " + std::to_string(sheetWidth) + "x" + std::to_string(sheetHeight) +
                      " pixels; at most " + std::to_string(kMaxSheetSide) + " on a side and " +
                      std::to_string(kMaxSheetPixels / 1'000'000) + " million in all: use a smaller --size or fewer --frames");

  if (!MayWriteOutput(Options, Err)) return 1;
  TFigureMotion motion;
  if (!LoadMotion(Options.Motion, motion, Err)) return 1;
  if (frames.Times.empty()) frames.Times.push_back(motion.FirstFrame());

  const TOffscreenGui gui;
  const QImage picture = RenderPoses(motion, frames.Times, Options.Motion.Conventions, *view,
                                     QSize(cell.Width, cell.Height), frames.Sheet);
  return WritePng(picture, Options.Output, Err);
}

}  // namespace kalivor::cli

#include "cli/CliRender.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>

#include <cmath>
#include <clocale>
#include <cstdlib>
#include <memory>

#include "app/preview/PoseSheet.h"
#include "cli/CliConvert.h"
#include "cli/CliReport.h"
#include "model/qzSeqAtomicFile.h"
#include "model/PlainText.h"
#include "model/qzSeqNumbers.h"

namespace kalivor::cli {

namespace {

std::vector<std::string> SplitAt(const std::string& Text, char Separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = Text.find(Separator, start);
    parts.push_back(Text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

[[noreturn]] void BadFrames(const std::string& Text, const std::string& Why) {
  throw EUsageError("--frames: '" + Text + "' " + Why);
}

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

}  // namespace

TFrameSelection ParseFrameSelection(const std::string& Text) {
  const std::vector<std::string> parts = SplitAt(Text, ':');
  if (parts.size() > 3) BadFrames(Text, "is not F or A:B:STEP");
  std::vector<double> numbers;
  for (const std::string& part : parts) {
    double value = 0;
    if (!ParseDecimal(TrimBlanks(part), value)) BadFrames(Text, "is not F or A:B:STEP with decimal numbers");
    numbers.push_back(value);
  }
  TFrameSelection selection;
  if (numbers.size() == 1) {
    selection.Times.push_back(numbers[0]);
    return selection;
  }
  const double first = numbers[0], last = numbers[1], step = numbers.size() == 3 ? numbers[2] : 1;
  if (!(step > 0)) BadFrames(Text, "needs a STEP above 0");
  if (last < first) BadFrames(Text, "has B below A");
  // A tiny allowance, so that 0:1:0.1 reaches 1 despite the rounding of 0.1.
  const double count = std::floor((last - first) / step * (1 + 1e-12) + 1e-9) + 1;
  if (!(count <= kMaxSheetPoses))
    BadFrames(Text, "makes more than " + std::to_string(kMaxSheetPoses) + " pictures, the most a contact sheet holds");
  selection.Sheet = true;
  for (int i = 0; i < static_cast<int>(count); ++i) selection.Times.push_back(first + i * step);
  return selection;
}

TPictureSize ParsePictureSize(const std::string& Text) {
  const std::vector<std::string> parts = SplitAt(Text, 'x');
  int32_t width = 0, height = 0;
  if (parts.size() != 2 || !ParseInt32(parts[0], width) || !ParseInt32(parts[1], height) || width < kMinPictureSide ||
      height < kMinPictureSide || width > kMaxPictureSide || height > kMaxPictureSide)
    throw EUsageError("--size: '" + Text + "' is not WxH with W and H from " + std::to_string(kMinPictureSide) +
                      " to " + std::to_string(kMaxPictureSide));
  return {width, height};
}

int RunRender(const TRenderOptions& Options, std::ostream&, std::ostream& Err) {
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

  TFigureMotion motion;
  if (!LoadMotion(Options.Motion, motion, Err)) return 1;
  if (frames.Times.empty()) frames.Times.push_back(motion.FirstFrame());

  const TOffscreenGui gui;
  const QImage picture = RenderPoses(motion, frames.Times, Options.Motion.Conventions, *view,
                                     QSize(cell.Width, cell.Height), frames.Sheet);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (picture.isNull() || !picture.save(&buffer, "PNG")) {
    TBatchReport(Err, false, 1).Fail(Options.Output, "the picture could not be encoded as PNG");
    return 1;
  }
  try {
    TAtomicFile file(Options.Output);
    file.Write(reinterpret_cast<const uint8_t*>(png.constData()), static_cast<size_t>(png.size()));
    file.Commit();
  } catch (const std::exception& e) {
    TBatchReport(Err, false, 1).Fail(Options.Output, e.what());
    return 1;
  }
  return 0;
}

}  // namespace kalivor::cli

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

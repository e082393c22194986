#include "cli/CliReport.h"

namespace kalivor::cli {

namespace {

// Carriage return, then erase to the end of the line: the line is redrawn in place.
constexpr const char* kEraseLine = "\r\x1b[K";

}  // namespace

void TBatchReport::Start(int Index, const std::string& File) {
  if (!ShowProgress) return;
  Err << kEraseLine << '[' << Index << '/' << Total << "] " << File << std::flush;
  ProgressShown = true;
}

void TBatchReport::Fail(const std::string& File, const std::string& Message) {
  ++Failed;
  Note(File, Message);
}

void TBatchReport::Note(const std::string& File, const std::string& Message) {
  ClearProgress();
  // The writers break their messages into lines with carriage returns, meant for a message box;
  // here every message stays on one line.
  std::string line = Message;
  for (char& c : line)
    if (c == '\r' || c == '\n') c = ' ';
  Err << File << ": " << line << '\n' << std::flush;
}

void TBatchReport::ClearProgress() {
  if (!ProgressShown) return;
  Err << kEraseLine << std::flush;
  ProgressShown = false;
}

}  // namespace kalivor::cli

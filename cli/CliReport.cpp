#include "cli/CliReport.h"

#include "model/CodePage.h"

namespace kalivor::cli {

namespace {

// Carriage return, then erase to the end of the line: the line is redrawn in place.
constexpr const char* kEraseLine = "\r\x1b[K";

}  // namespace

// A file name is the file system's bytes and a message may quote a joint's name, stored in
// Windows-1252; dump reads a file name that is not UTF-8 as Windows-1252 too.
std::string AsUtf8(const std::string& Text) { return IsValidUtf8(Text) ? Text : CodePageToUtf8(Text); }

void TBatchReport::Start(int Index, const std::string& File) {
  if (!ShowProgress) return;
  Err << kEraseLine << '[' << Index << '/' << Total << "] " << AsUtf8(File) << std::flush;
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
  Err << AsUtf8(File) << ": " << AsUtf8(line) << '\n' << std::flush;
}

void TBatchReport::Report(const std::string& File, const TFileReport& Lines) {
  for (const TFileReport::TLine& line : Lines.Lines) {
    if (line.Failure)
      Fail(File, line.Message);
    else
      Note(File, line.Message);
  }
  if (!Lines.Failed) Succeed();
}

void TBatchReport::ClearProgress() {
  if (!ProgressShown) return;
  Err << kEraseLine << std::flush;
  ProgressShown = false;
}

}  // namespace kalivor::cli

#pragma once

// The error stream of a command that works through several files: one "FILE: message" line per
// failure and, when the stream is a terminal, a progress line that those messages do not garble.

#include <ostream>
#include <string>

namespace kalivor::cli {

// Text for the error stream, which is UTF-8: as it is when it is UTF-8, read as Windows-1252 (the
// code page of the names in SEQ files) otherwise.
std::string AsUtf8(const std::string& Text);

class TBatchReport {
 public:
  // ShowProgress draws the progress line; callers set it only when Err is a terminal.
  TBatchReport(std::ostream& Err, bool ShowProgress, int Total)
      : Err(Err), ShowProgress(ShowProgress), Total(Total) {}
  ~TBatchReport() { ClearProgress(); }
  TBatchReport(const TBatchReport&) = delete;
  TBatchReport& operator=(const TBatchReport&) = delete;

  // Announces the work on the Index-th file (from 1).
  void Start(int Index, const std::string& File);
  void Succeed() { ++Succeeded; }
  // File and Message are written in UTF-8: text that is not UTF-8 is read as Windows-1252.
  void Fail(const std::string& File, const std::string& Message);
  // A "FILE: message" line that is no failure (what was done to the file).
  void Note(const std::string& File, const std::string& Message);
  // Removes the progress line; the terminal is left as it was before the first Start.
  void ClearProgress();

  int SucceededCount() const { return Succeeded; }
  int FailedCount() const { return Failed; }

 private:
  std::ostream& Err;
  bool ShowProgress;
  int Total;
  bool ProgressShown = false;
  int Succeeded = 0;
  int Failed = 0;
};

}  // namespace kalivor::cli

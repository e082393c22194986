#pragma once

// The error stream of a command that works through several files: one "FILE: message" line per
// failure and, when the stream is a terminal, a progress line that those messages do not garble.

#include <ostream>
#include <string>
#include <vector>

namespace kalivor::cli {

// Text for the error stream, which is UTF-8: as it is when it is UTF-8, read as Windows-1252 (the
// code page of the names in SEQ files) otherwise.
std::string AsUtf8(const std::string& Text);

// What the work on one file of a batch has to say on the error stream, kept until the file's turn
// to report (the files of a batch may be worked on at once; they report in their order).
class TFileReport {
 public:
  // As TBatchReport's Note and Fail.
  void Note(const std::string& Message) { Lines.push_back({Message, false}); }
  void Fail(const std::string& Message) {
    Lines.push_back({Message, true});
    Failed = true;
  }
  bool HasFailed() const { return Failed; }

 private:
  friend class TBatchReport;
  struct TLine {
    std::string Message;
    bool Failure;
  };
  std::vector<TLine> Lines;
  bool Failed = false;
};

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
  // What the work on File said, in the order it said it; the file counts as succeeded when it did
  // not fail.
  void Report(const std::string& File, const TFileReport& Lines);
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

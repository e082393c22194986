#include "cli/CliCheck.h"

#include <exception>
#include <sstream>
#include <utility>

#include "cli/BatchJobs.h"
#include "cli/CliLoad.h"
#include "cli/CliReport.h"
#include "cli/JsonWriter.h"
#include "model/CodePage.h"
#include "model/SeqAnimation.h"

namespace kalivor::cli {

namespace {

// A name as one word of the line: as it is, or in quotes when it would not read back as one.
std::string JointWord(const std::string& Utf8) {
  const bool plain = !Utf8.empty() && Utf8 != "-" && Utf8.find_first_of(" \t:\"") == std::string::npos;
  return plain ? Utf8 : JsonQuoted(Utf8);
}

void WriteLine(std::ostream& Out, const std::string& Path, const TCheckFinding& f) {
  Out << Path << ": " << SeverityName(f.Severity) << ' ' << f.Code << ' '
      << (f.Frame ? std::to_string(*f.Frame) : std::string("-")) << ' '
      << (f.JointName ? JointWord(CodePageToUtf8(*f.JointName)) : std::string("-")) << ": " << CodePageToUtf8(f.Message);
  if (f.Unlisted > 0) Out << " (" << UnlistedNote(f) << ')';
  Out << '\n';
}

void WriteJson(std::ostream& Out, const std::string& Path, const std::vector<TCheckFinding>& Findings) {
  TJsonWriter json(Out);
  json.BeginObject(true);
  // The path as given: the file system's UTF-8, unless the name says otherwise.
  json.Member("file", IsValidUtf8(Path) ? Path : CodePageToUtf8(Path));
  json.Key("findings");
  json.BeginArray(true);
  for (const TCheckFinding& f : Findings) {
    json.BeginObject(true);
    json.Member("code", f.Code);
    json.Member("severity", SeverityName(f.Severity));
    json.Member("message", CodePageToUtf8(f.Message));
    json.Key("frame");
    if (f.Frame)
      json.Integer(*f.Frame);
    else
      json.Null();
    json.Key("joint");
    if (f.JointName)
      json.String(CodePageToUtf8(*f.JointName));
    else
      json.Null();
    // Only on a finding that covers a run of frames, from "frame" to here.
    if (f.LastFrame) {
      json.Key("last_frame");
      json.Integer(*f.LastFrame);
    }
    // Only where the check left findings out, so that a short report reads as before.
    if (f.Unlisted > 0) {
      json.Key("unlisted");
      json.Integer(static_cast<int64_t>(f.Unlisted));
    }
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
  Out << '\n';
}

}  // namespace

int RunCheck(const std::vector<std::string>& Paths, bool Json, ECheckSeverity FailOn, int Jobs, bool ShowProgress,
             std::ostream& Out, std::ostream& Err) {
  const int total = static_cast<int>(Paths.size());
  const bool progress = ShowProgress && total > 1;
  TBatchReport report(Err, progress, total);
  // What one file prints, kept until its turn.
  struct TChecked {
    TFileReport Lines;
    std::string Out;
    bool Failing = false;
  };
  const auto check = [&](int i) {
    const std::string& path = Paths[static_cast<size_t>(i)];
    TChecked checked;
    TSeqAnimation anim;
    TCheckOptions options;
    try {
      options.FirstFrameAsRead = LoadAsViewer(anim, path, true).FirstFrameAsRead;
    } catch (const std::exception& e) {
      checked.Lines.Fail(e.what());
      return checked;
    }
    const std::vector<TCheckFinding> findings = CheckAnimation(anim, options);
    std::ostringstream out;
    if (Json)
      WriteJson(out, path, findings);
    else
      for (const TCheckFinding& f : findings) WriteLine(out, path, f);
    checked.Out = std::move(out).str();
    for (const TCheckFinding& f : findings) checked.Failing = checked.Failing || f.Severity >= FailOn;
    return checked;
  };
  bool failing = false;
  RunInFileOrder<TChecked>(
      total, Jobs, check, [&](int i) { report.Start(i + 1, Paths[static_cast<size_t>(i)]); },
      [&](int i, const TChecked& checked) {
        if (!checked.Out.empty()) {
          report.ClearProgress();
          Out << checked.Out;
          // On a terminal shared with the progress line, the findings stand before it is drawn again.
          if (progress) Out.flush();
        }
        report.Report(Paths[static_cast<size_t>(i)], checked.Lines);
        failing = failing || checked.Failing;
      });
  report.ClearProgress();
  return report.FailedCount() == 0 && !failing ? 0 : 1;
}

}  // namespace kalivor::cli

#include "cli/CliConvert.h"

#include <filesystem>
#include <system_error>

#include "cli/CliLoad.h"
#include "cli/CliReport.h"
#include "model/PlainText.h"

namespace kalivor::cli {

namespace fs = std::filesystem;

namespace {

std::string Quoted(std::string_view Name) { return "\"" + std::string(Name) + "\""; }

fs::path NormalPath(const std::string& Path) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(Path, ec);
  if (ec) return fs::path(Path).lexically_normal();
  fs::path normal = fs::weakly_canonical(absolute, ec);
  return ec ? absolute.lexically_normal() : normal;
}

// Whether two paths name one file: by identity when both exist (links included), else by their
// normalised absolute form.
bool SameFile(const std::string& A, const std::string& B) {
  std::error_code ec;
  if (fs::exists(A, ec) && fs::exists(B, ec)) {
    const bool same = fs::equivalent(A, B, ec);
    if (!ec) return same;
  }
  return NormalPath(A) == NormalPath(B);
}

std::vector<std::string> OutputPaths(const TConvertOptions& Options) {
  const size_t count = Options.Inputs.size();
  if (!Options.Output.empty() && !Options.OutputDir.empty())
    throw EUsageError("-o and --out-dir cannot be used together");
  if (!Options.Output.empty() && count > 1)
    throw EUsageError("-o names the output of one input; with several inputs use --out-dir");
  if (Options.Output.empty() && Options.OutputDir.empty())
    throw EUsageError(count > 1 ? "several inputs need --out-dir" : "an output is needed: -o OUT or --out-dir DIR");

  std::vector<std::string> outputs;
  for (const std::string& input : Options.Inputs)
    outputs.push_back(Options.Output.empty() ? (fs::path(Options.OutputDir) / fs::path(input).filename()).string()
                                             : Options.Output);
  for (size_t i = 0; i < count; ++i)
    for (size_t j = 0; j < i; ++j)
      if (SameFile(outputs[i], outputs[j]))
        throw EUsageError(Options.Inputs[j] + " and " + Options.Inputs[i] + " would both be written to " + outputs[i]);
  return outputs;
}

bool IsOneOfTheInputs(const std::string& Path, const std::vector<std::string>& Inputs) {
  for (const std::string& input : Inputs)
    if (SameFile(Path, input)) return true;
  return false;
}

void Save(TqzSeqAnim& Anim, const TConvertOptions& Options, const std::string& Output) {
  if (Options.To == EOutputKind::Text) {
    Anim.SaveText(Options.Walking, Options.TagLimit, Options.Stretch, Output);
    return;
  }
  const bool add = Options.AddEndGroups;
  Anim.OnIncompleteEndGroups = [add](bool& Add) { Add = add; };
  if (!Anim.SaveBinary(Output)) throw ESeqError("the animation has no frames: nothing to write");
}

}  // namespace

void ApplyEdit(TqzSeqAnim& Anim, const TEdit& Edit) {
  switch (Edit.Kind) {
    case EEditKind::InvertQuatXZ:
      Anim.InvertQuatXZ();
      return;
    case EEditKind::Rename: {
      const std::string newName = TrimBlanks(Edit.NewName);
      if (Anim.RenameJoint(Edit.Name, newName)) return;
      if (Anim.JointIndex(Edit.Name) < 0) throw ESeqError("--rename: no joint is named " + Quoted(Edit.Name));
      throw ESeqError("--rename: a joint named " + Quoted(newName) + " exists already");
    }
    case EEditKind::Delete:
      if (!Anim.DeleteJoint(Edit.Name)) throw ESeqError("--delete: no joint is named " + Quoted(Edit.Name));
      return;
    case EEditKind::Root:
      Anim.RootName = TrimBlanks(Edit.Name);
      return;
    case EEditKind::Rescale:
      Anim.Rescale(Edit.X, Edit.Y, Edit.Z);
      return;
    case EEditKind::SetFirstFrame:
      if (!Anim.SetFirstFrame()) throw ESeqError("--set-first-frame: the animation has no frames");
      return;
  }
}

int RunConvert(const TConvertOptions& Options, std::ostream& Out, std::ostream& Err, bool ShowProgress) {
  const std::vector<std::string> outputs = OutputPaths(Options);
  const int total = static_cast<int>(Options.Inputs.size());
  TBatchReport report(Err, ShowProgress && total > 1, total);
  for (int i = 0; i < total; ++i) {
    const std::string& input = Options.Inputs[static_cast<size_t>(i)];
    const std::string& output = outputs[static_cast<size_t>(i)];
    report.Start(i + 1, input);
    std::error_code ec;
    // Converting a file in place is always allowed: the writers replace it atomically.
    if (!Options.Force && fs::exists(output, ec) && !IsOneOfTheInputs(output, Options.Inputs)) {
      report.Fail(input, output + " exists already; --force replaces it");
      continue;
    }
    try {
      TqzSeqAnim anim;
      LoadAsViewer(anim, input, true);
      for (const TEdit& edit : Options.Edits) ApplyEdit(anim, edit);
      Save(anim, Options, output);
      report.Succeed();
    } catch (const std::exception& e) {
      report.Fail(input, e.what());
    }
  }
  report.ClearProgress();
  Out << report.SucceededCount() << " converted, " << report.FailedCount() << " failed\n";
  return report.FailedCount() == 0 ? 0 : 1;
}

}  // namespace kalivor::cli

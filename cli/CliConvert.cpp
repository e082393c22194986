/*
 * Converts a batch of animation files. Each input is loaded, either as the viewer opens a SEQ or
 * imported from a BVH or scene file, then has the command line's edits applied in the order given,
 * then is saved as the chosen output kind. RunConvert plans the outputs and loads the skeleton
 * once, then runs a per-file lambda through RunInFileOrder, and a TBatchReport prints each file's
 * lines in input order. ApplyEdit sends key edits to ApplyKeyEdit, calls the animation directly
 * for simple edits, and builds a TTimelineEdit for timeline edits, turning its refusal into an
 * ESeqError. An exception while converting one file is recorded in that file's TFileReport, so the
 * other files still run.
 */
#include "cli/CliConvert.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "cli/BatchJobs.h"
#include "cli/CliKeyEdits.h"
#include "cli/CliLoad.h"
#include "cli/CliOutputs.h"
#include "cli/CliReport.h"
#include "model/CodePage.h"
#include "model/PlainText.h"
#include "motion/BvhExport.h"
#include "motion/BvhImport.h"
#include "motion/BvhReader.h"
#include "motion/FigureMotion.h"
#include "motion/GltfExport.h"
#include "motion/SkeletonFile.h"
#include "motion/TimelineEdits.h"

namespace kalivor::cli {

namespace fs = std::filesystem;

namespace {

std::string Quoted(std::string_view Name) { return "\"" + std::string(Name) + "\""; }

std::string NoCodePageRoom(const std::string& Option, const std::string& Name) {
  return Option + ": " + Quoted(Name) + " holds a character that the names of a SEQ file (Windows-1252) cannot hold";
}

std::string JoinedNames(const std::vector<std::string>& Names) {
  std::string text;
  // The separator goes only between names: {"a", "b"} gives "a, b", and an empty list gives an
  // empty string.
  for (const std::string& name : Names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// What the import made of a BVH file: notes on the file.
std::vector<std::string> ImportNotes(const TBvhImportReport& Report) {
  // The buffer is shared by every call of the lambda; %g drops trailing zeros, so 30.0 shows as
  // "30" and 29.97 as "29.97".
  char number[64];
  auto shown = [&](double Value) {
    std::snprintf(number, sizeof number, "%g", Value);
    return std::string(number);
  };
  std::vector<std::string> notes;
  // Why the unit: the skeleton's own offsets, or the hip height.
  const std::string unitReason = Report.Unit == EBvhUnit::Given ? ""
                                 : Report.SkeletonOffsets      ? " (the skeleton's offsets)"
                                                               : " (hip height " + shown(Report.HipHeight) + ")";
  notes.push_back(std::string(BvhNamesText(Report.Names)) + " names" + (Report.NamesDetected ? " (detected)" : "") + ", " +
                  BvhUnitText(Report.Unit) + unitReason + ", " + std::to_string(Report.FramesRead) + " frames at " +
                  shown(Report.FrameRate) + " per second" +
                  (Report.Resampled ? " resampled to " + std::to_string(Report.FramesWritten) + " at " + shown(Report.ResampledRate)
                                    : "") +
                  ", " + std::to_string(Report.Joints.size()) + " joints");
  if (const std::optional<std::string> up = UpNote(Report)) notes.push_back(*up);
  if (!Report.Folded.empty()) notes.push_back("folded into their parents: " + JoinedNames(Report.Folded));
  return notes;
}

// Loads Input as the viewer opens it, or imports it when it is a BVH file; gives the import's notes.
std::vector<std::string> Load(TSeqAnimation& Anim, const TConvertOptions& Options, const TSkeleton& Skeleton,
                              const std::string& Input) {
  // Non-imported files go through the viewer's load with rebasing on; nothing it reports becomes a
  // note.
  if (!IsImportedFile(Input)) {
    LoadAsViewer(Anim, Input, true);
    return {};
  }
  TBvhImportOptions import;
  import.Names = Options.BvhNames;
  import.Scale = Options.BvhScale;
  // A text SEQ keeps the BVH's frames at their times; so does a glTF export, which keys them.
  import.Kind = Options.To == EOutputKind::Text || IsGltf(Options.To) ? 2 : 1;
  ApplyImportChoices(Options.Import, Skeleton, import);
  // Scene files produce their own notes through ImportSceneFile; every other imported file goes
  // through the BVH loader here.
  if (HasSceneExtension(Input)) return ImportSceneFile(Anim, Input, Options.Import, import, Skeleton);
  return ImportNotes(LoadBvhAnimation(Input, Skeleton, import, Anim));
}

void Save(TSeqAnimation& Anim, const TConvertOptions& Options, const TSkeleton& Skeleton, const std::string& Input,
          const std::string& Output) {
  if (IsGltf(Options.To)) {
    // The skeleton is set before Rebuild, so the motion is built on the skeleton chosen for the
    // run rather than on whatever the motion held before.
    TFigureMotion motion;
    motion.SetSkeleton(Skeleton);
    motion.Rebuild(Anim);
    TGltfExportOptions gltf;
    gltf.FramesPerSecond = Options.GltfFramesPerSecond;
    gltf.Conventions = Options.Conventions;
    gltf.Container = Options.To == EOutputKind::GltfText ? EGltfContainer::Text : EGltfContainer::Binary;
    // The glTF takes the input's file name without its extension as its name: "walk.seq" gives
    // "walk".
    gltf.Name = fs::path(Input).stem().string();
    SaveGltf(motion, gltf, Output);
    return;
  }
  if (Options.To == EOutputKind::Bvh) {
    TFigureMotion motion;
    motion.SetSkeleton(Skeleton);
    motion.Rebuild(Anim);
    TBvhExportOptions bvh;
    bvh.FramesPerSecond = Options.BvhFramesPerSecond;
    bvh.Conventions = Options.Conventions;
    SaveBvh(motion, bvh, Output);
    return;
  }
  if (Options.To == EOutputKind::Text) {
    try {
      Anim.SaveText(Options.Walking, Options.TagLimit, Options.Stretch, Output);
    } catch (const ESeqError& e) {
      // A name the text format cannot hold: say how to convert the file all the same.
      const int joint = Anim.FirstJointTextCannotCarry(Options.TagLimit);
      // The error is rethrown unchanged unless some joint cannot be carried and the message is
      // about a joint name; only that case gets the --rename hint.
      if (joint < 0 || !std::string_view(e.what()).starts_with("The joint name ")) throw;
      // In UTF-8, as the command line gives --rename the name back.
      throw ESeqError(CodePageToUtf8(e.what()) + "; --rename \"" + CodePageToUtf8(Anim.JointName(joint)) +
                      "\" NEW gives it a name that a text file can hold");
    }
    return;
  }
  const bool add = Options.AddEndGroups;
  // The callback stays stored in Anim, so it captures the flag by value; it answers the save's
  // question about incomplete end groups with --add-end-groups.
  Anim.OnIncompleteEndGroups = [add](bool& Add) { Add = add; };
  // A false return from SaveBinary is reported as an animation with no frames.
  if (!Anim.SaveBinary(Output)) throw ESeqError("the animation has no frames: nothing to write");
}

}  // namespace

// Text that is no UTF-8 is taken as it is: bytes of the code page already.
std::optional<std::string> StoredName(const std::string& Name) {
  // Valid UTF-8 is converted to the code page, and a character with no code-page byte gives
  // nothing; text that is not valid UTF-8 passes through unchanged.
  if (!IsValidUtf8(Name)) return Name;
  std::string bytes;
  if (!Utf8ToCodePage(Name, bytes)) return std::nullopt;
  return bytes;
}

std::vector<std::string> ApplyEdit(TSeqAnimation& Anim, const TEdit& Edit) {
  switch (Edit.Kind) {
    case EEditKind::SetKey:
    case EEditKind::DeleteKey:
    case EEditKind::InsertKey:
    case EEditKind::MoveKeys:
    case EEditKind::MirrorPose:
    case EEditKind::ReduceKeys:
      return ApplyKeyEdit(Anim, Edit);
    case EEditKind::InvertQuatXZ:
      Anim.InvertQuatXZ();
      return {};
    case EEditKind::Rename: {
      // Messages quote the names as they were given.
      const std::string newName = TrimBlanks(Edit.NewName);
      // Both names are converted before any check. An old name that cannot be converted can match
      // no joint, so it is reported as unknown rather than as unencodable.
      const std::optional<std::string> from = StoredName(Edit.Name), to = StoredName(newName);
      if (!from || Anim.JointIndex(*from) < 0) throw ESeqError("--rename: no joint is named " + Quoted(Edit.Name));
      if (!to) throw ESeqError(NoCodePageRoom("--rename", newName));
      // A false return from RenameJoint is reported as the new name already being taken.
      if (Anim.RenameJoint(*from, *to)) return {};
      throw ESeqError("--rename: a joint named " + Quoted(newName) + " exists already");
    }
    case EEditKind::Delete: {
      const std::optional<std::string> name = StoredName(Edit.Name);
      // A name the code page cannot hold is reported the same way as a name no joint has.
      if (!name || !Anim.DeleteJoint(*name)) throw ESeqError("--delete: no joint is named " + Quoted(Edit.Name));
      return {};
    }
    case EEditKind::Root: {
      // The root name is trimmed and stored as given, without checking that any joint carries it.
      const std::string root = TrimBlanks(Edit.Name);
      const std::optional<std::string> stored = StoredName(root);
      if (!stored) throw ESeqError(NoCodePageRoom("--root", root));
      Anim.RootName = *stored;
      return {};
    }
    case EEditKind::Rescale:
      Anim.Rescale(Edit.X, Edit.Y, Edit.Z);
      return {};
    case EEditKind::SetFirstFrame:
      if (!Anim.SetFirstFrame()) throw ESeqError("--set-first-frame: the animation has no frames");
      return {};
    // Edits not handled above are timeline edits and fall through to the second switch.
    default:
      break;
  }
  std::unique_ptr<TTimelineEdit> edit;
  switch (Edit.Kind) {
    case EEditKind::Crop: edit = std::make_unique<TCropEdit>(Edit.First, Edit.Last); break;
    case EEditKind::Reverse: edit = std::make_unique<TReverseEdit>(); break;
    case EEditKind::Mirror: edit = std::make_unique<TMirrorEdit>(); break;
    case EEditKind::Retime: edit = std::make_unique<TRetimeEdit>(Edit.Speed, Edit.Rate); break;
    case EEditKind::KnitLoop: edit = std::make_unique<TKnitLoopEdit>(Edit.Count); break;
    case EEditKind::Unflip: edit = std::make_unique<TUnflipEdit>(); break;
    case EEditKind::DropUntagged: edit = std::make_unique<TDropUntaggedEdit>(Edit.Count); break;
    default: return {};
  }
  // A refusal is prefixed with the option's name, for instance "--crop: " followed by the edit's
  // reason.
  if (!edit->Apply(Anim)) throw ESeqError(Edit.Option + ": " + edit->Refusal());
  return {};
}

int RunConvert(const TConvertOptions& Options, std::ostream& Out, std::ostream& Err, bool ShowProgress) {
  // PlanOutputs yields one output per input, in the same order, so index i selects both.
  const std::vector<TConvertOutput> outputs = PlanOutputs(Options.Inputs, Options.Output, Options.OutputDir, Options.To);
  const int total = static_cast<int>(Options.Inputs.size());
  TSkeleton skeleton = DefaultSkeleton();
  // An empty SkeletonFile keeps the built-in skeleton. A skeleton that fails to load stops the run
  // before any input is touched, and every input is counted as failed.
  if (!Options.SkeletonFile.empty()) {
    try {
      skeleton = LoadSkeletonFile(Options.SkeletonFile);
    } catch (const ESkeletonError& e) {
      TBatchReport(Err, false, 1).Fail(Options.SkeletonFile, e.what());
      Out << "0 converted, " << total << " failed\n";
      return 1;
    }
  }
  // The progress line is drawn only when there is more than one file.
  TBatchReport report(Err, ShowProgress && total > 1, total);
  // Each file on its own: the outputs are distinct and none is another file's input (PlanOutputs),
  // so files converted at once cannot meet.
  const auto convert = [&](int i) {
    const std::string& input = Options.Inputs[static_cast<size_t>(i)];
    const TConvertOutput& output = outputs[static_cast<size_t>(i)];
    TFileReport lines;
    std::error_code ec;
    // Converting a file in place is always allowed: the writers replace it atomically.
    if (!Options.Force && !output.InPlace && fs::exists(output.Path, ec)) {
      lines.Fail(output.Path + " exists already; --force replaces it");
      return lines;
    }
    // A non-empty Buffer is a second file this output writes; without --force it must not exist
    // either.
    if (!Options.Force && !output.Buffer.empty() && fs::exists(output.Buffer, ec)) {
      lines.Fail(output.Buffer + " exists already; --force replaces it");
      return lines;
    }
    try {
      TSeqAnimation anim;
      // Import notes come first, then each edit's notes in order. Save runs only after every edit
      // succeeds, and the first exception ends this file with its message.
      for (const std::string& note : Load(anim, Options, skeleton, input)) lines.Note(note);
      for (const TEdit& edit : Options.Edits)
        for (const std::string& note : ApplyEdit(anim, edit)) lines.Note(note);
      Save(anim, Options, skeleton, input, output.Path);
    } catch (const std::exception& e) {
      lines.Fail(e.what());
    }
    return lines;
  };
  RunInFileOrder<TFileReport>(
      total, Options.Jobs, convert, [&](int i) { report.Start(i + 1, Options.Inputs[static_cast<size_t>(i)]); },
      [&](int i, const TFileReport& lines) { report.Report(Options.Inputs[static_cast<size_t>(i)], lines); });
  report.ClearProgress();
  // The summary goes to Out, while the per-file lines and progress go to Err.
  Out << report.SucceededCount() << " converted, " << report.FailedCount() << " failed\n";
  return report.FailedCount() == 0 ? 0 : 1;
}

}  // namespace kalivor::cli

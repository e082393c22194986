/*
 * Runs `info` over each path in turn. Files with a scene extension go to WriteSceneInfo; every
 * other file is loaded as the viewer loads it, rebased, and summarised as text or as one JSON
 * line. A TBatchReport on Err counts the files that succeeded and failed. A failure is reported
 * with its path and the loop moves on, so the exit code is 1 when any file failed, yet the others
 * are still shown.
 */
#include "cli/CliInfo.h"

#include "cli/CliDump.h"
#include "cli/CliImport.h"
#include "cli/CliLoad.h"
#include "cli/CliReport.h"
#include "cli/JsonWriter.h"
#include "model/CodePage.h"
#include "model/PlainText.h"

namespace kalivor::cli {

namespace {

void WriteSummaryText(std::ostream& Out, const std::string& Path, const TSeqAnimation& Anim,
                      const TViewerLoad& Load) {
  // The message the viewer shows before it fills its panes.
  if (Load.RebasedFrom) {
    // FileKind 1 is binary, whose frames the viewer starts at 1. Any other kind gets the text
    // message, starting at 0.
    if (Anim.FileKind == 1)
      Out << "Correcting binary Frame offset from " << *Load.RebasedFrom << " to 1...\n";
    else
      Out << "Correcting text Frame offset from " << *Load.RebasedFrom << " to 0...\n";
  }
  Out << "File:  " << FileNameOf(Path) << '\n'
      << "Model:  " << CodePageToUtf8(Anim.ModelName) << '\n'
      << "Root:  " << CodePageToUtf8(Anim.RootName) << '\n'
      << "Header:  " << HexText(Anim.HeaderText()) << '\n'
      << "Total Joints:  " << Anim.JointCount() << '\n'
      << "Total Frames:  " << Anim.LastFrameNumber() << '\n'
      << "Key Frames:  " << Anim.FrameCount() << '\n'
      << "Kind:  " << (Anim.FileKind == 1 ? "BINARY" : "TEXT") << '\n';
}

void WriteSummaryJson(std::ostream& Out, const std::string& Path, const TSeqAnimation& Anim,
                      const TViewerLoad& Load) {
  TJsonWriter json(Out);
  json.BeginObject(true);
  WriteFileMembers(json, Path, Anim, Load);
  json.Member("total_joints", Anim.JointCount());
  json.Member("total_frames", Anim.LastFrameNumber());
  json.Member("key_frames", Anim.FrameCount());
  json.EndObject();
  Out << '\n';
}

}  // namespace

int RunInfo(const std::vector<std::string>& Paths, bool Json, std::ostream& Out, std::ostream& Err) {
  TBatchReport report(Err, false, static_cast<int>(Paths.size()));
  for (const std::string& path : Paths) {
    if (HasSceneExtension(path)) {
      try {
        // The separator is written before WriteSceneInfo runs, so a scene file that then throws
        // still leaves its blank line on Out.
        if (!Json && report.SucceededCount() > 0) Out << '\n';
        WriteSceneInfo(Out, path, Json);
        report.Succeed();
      } catch (const std::exception& e) {
        report.Fail(path, e.what());
      }
      continue;
    }
    TSeqAnimation anim;
    TViewerLoad load;
    try {
      // Rebase is on, so the counts below are those after the viewer's correction, and RebasedFrom
      // drives the correction message.
      load = LoadAsViewer(anim, path, true);
    } catch (const std::exception& e) {
      report.Fail(path, e.what());
      continue;
    }
    if (Json) {
      WriteSummaryJson(Out, path, anim, load);
    } else {
      // A blank line between the summaries of several files.
      if (report.SucceededCount() > 0) Out << '\n';
      WriteSummaryText(Out, path, anim, load);
    }
    report.Succeed();
  }
  return report.FailedCount() == 0 ? 0 : 1;
}

}  // namespace kalivor::cli

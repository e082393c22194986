/*
 * Supports imported animations: it tells BVH and scene files apart by extension, turns an import's
 * report into short notes, and lists a scene file's clips. ImportSceneFile copies the command-line
 * choices and the BVH options into scene options, loads the clip into the animation, and describes
 * the result in notes. UpNote is shared with the BVH path in CliConvert, and ApplyImportChoices
 * must run before either import so the name table and up axis take effect. WriteSceneInfo only
 * reads the scene and prints, as text or JSON, its skin joint count and each clip's length and
 * keyed nodes.
 */
#include "cli/CliImport.h"

#include <algorithm>
#include <cstdio>

#include "cli/CliLoad.h"
#include "cli/JsonWriter.h"
#include "motion/BvhReader.h"

namespace kalivor::cli {

namespace {

std::string Shown(double Value) {
  char number[64];
  std::snprintf(number, sizeof number, "%g", Value);
  return number;
}

std::string Joined(const std::vector<std::string>& Names) {
  std::string text;
  for (const std::string& name : Names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

std::string UnitText(const TSceneImportReport& Report) {
  const TBvhImportReport& r = Report.Import;
  if (r.Unit != EBvhUnit::File) return BvhUnitText(r.Unit);
  // The scale is compared exactly. Only 1 and 0.01 get a unit name; any other value, such as
  // 0.0254, shows as "the file's unit (0.0254 m)".
  if (r.Scale == 1) return "metres (the file's unit)";
  if (r.Scale == 0.01) return "centimetres (the file's unit)";
  return "the file's unit (" + Shown(r.Scale) + " m)";
}

// The span of a clip's keys, in seconds, and the nodes it keys.
struct TClipSpan {
  double First = 0, Last = 0;
  int Nodes = 0;
};

// Every channel set counts as a node, even one with no keys. Each time list's front and back are
// taken as its first and last keys. Example: translation keys from 0 to 1.5 and rotation keys from
// 0.5 to 2 give First 0 and Last 2. A clip with no keys stays at 0 to 0.
TClipSpan SpanOf(const TRigClip& Clip) {
  TClipSpan span;
  bool any = false;
  for (const TRigChannels& c : Clip.Channels) {
    ++span.Nodes;
    for (const std::vector<double>* times : {&c.Translation.Times, &c.Rotation.Times, &c.Scale.Times}) {
      if (times->empty()) continue;
      span.First = any ? std::min(span.First, times->front()) : times->front();
      span.Last = any ? std::max(span.Last, times->back()) : times->back();
      any = true;
    }
  }
  return span;
}

}  // namespace

bool IsImportedFile(const std::string& Path) { return HasBvhExtension(Path) || HasSceneExtension(Path); }

std::optional<std::string> UpNote(const TBvhImportReport& Report) {
  // The common case, +y found by detection, gives no note at all.
  if (!Report.UpGiven && Report.Up == EFileAxis::PlusY) return std::nullopt;
  std::string note = std::string("up ") + FileAxisText(Report.Up) +
                     (Report.UpGiven ? " (--bvh-up)" : " (detected: from the feet to the head)");
  // Any up axis other than +y is reported as turned so that the figure stands on +y.
  if (Report.Up != EFileAxis::PlusY) note += ", stood up to +y";
  if (Report.Facing) note += std::string("; the figure faces ") + FileAxisText(*Report.Facing);
  return note;
}

void ApplyImportChoices(const TImportChoices& Choices, const TSkeleton& Skeleton, TBvhImportOptions& Options) {
  // A name table is loaded only when a names file was given, while the up choice is always copied,
  // even when empty.
  if (!Choices.NamesFile.empty()) Options.NameTable = LoadJointNameTable(Choices.NamesFile, Skeleton);
  Options.Up = Choices.Up;
}

std::vector<std::string> ImportSceneFile(TSeqAnimation& Anim, const std::string& Input, const TImportChoices& Choices,
                                         const TBvhImportOptions& Options, const TSkeleton& Skeleton) {
  TSceneImportOptions scene;
  scene.Clip = Choices.Clip;
  scene.FramesPerSecond = Choices.FramesPerSecond;
  scene.Import = Options;
  const TSceneImportReport report = LoadSceneAnimation(Input, Skeleton, scene, Anim);
  const TBvhImportReport& r = report.Import;
  // --fps takes precedence; a rate the file supplied gets no remark, and any other rate is marked
  // as assumed.
  const std::string rate = Choices.FramesPerSecond > 0 ? " (--fps)" : report.RateFromFile ? "" : " (assumed)";
  std::vector<std::string> notes;
  notes.push_back(std::string(BvhNamesText(r.Names)) + " names" + (r.NamesDetected ? " (detected)" : "") + ", " +
                  UnitText(report) + ", clip \"" + report.Clip + "\" (1 of " + std::to_string(report.ClipCount) + "), " +
                  std::to_string(r.FramesRead) + " frames at " + Shown(r.FrameRate) + " per second" + rate +
                  (r.Resampled ? " resampled to " + std::to_string(r.FramesWritten) + " at " + Shown(r.ResampledRate) : "") +
                  ", " + std::to_string(r.Joints.size()) + " joints");
  if (const std::optional<std::string> up = UpNote(r)) notes.push_back(*up);
  if (!r.Folded.empty()) notes.push_back("folded into their parents: " + Joined(r.Folded));
  if (!report.Translated.empty())
    notes.push_back("moved from their rest offsets, which a SEQ joint cannot hold (ignored): " + Joined(report.Translated));
  if (!report.Scaled.empty()) notes.push_back("scaled, which a SEQ joint cannot hold (ignored): " + Joined(report.Scaled));
  return notes;
}

void WriteSceneInfo(std::ostream& Out, const std::string& Path, bool Json) {
  const TRigScene scene = LoadScene(Path);
  if (Json) {
    TJsonWriter json(Out);
    json.BeginObject(true);
    json.Member("file", FileNameOf(Path));
    json.Member("skin_joints", static_cast<int>(scene.SkinJoints.size()));
    json.Key("clips");
    json.BeginArray();
    for (const TRigClip& clip : scene.Clips) {
      const TClipSpan span = SpanOf(clip);
      json.BeginObject(false);
      json.Member("name", clip.Name);
      json.Member("seconds", span.Last - span.First);
      json.Member("nodes", span.Nodes);
      json.EndObject();
    }
    json.EndArray();
    json.EndObject();
    Out << '\n';
    return;
  }
  Out << "File:  " << FileNameOf(Path) << '\n'
      << "Skin Joints:  " << scene.SkinJoints.size() << '\n'
      << "Clips:  " << scene.Clips.size() << '\n';
  for (const TRigClip& clip : scene.Clips) {
    const TClipSpan span = SpanOf(clip);
    // Each clip becomes one line, such as "walk": 2 s, 24 nodes keyed.
    Out << "  \"" << clip.Name << "\": " << Shown(span.Last - span.First) << " s, " << span.Nodes << " nodes keyed\n";
  }
}

}  // namespace kalivor::cli

/*
 * Loads the motion, evaluates the pose at one frame under the conventions, and writes one JSON
 * object: the file name, the frame, and for each figure joint its name, parent, global position,
 * rotation and placed flag. A load failure returns 1 before anything reaches Out.
 */
#include "cli/CliPose.h"

#include "cli/CliLoad.h"
#include "cli/JsonWriter.h"
#include "model/CodePage.h"

namespace kalivor::cli {

namespace {

// As `dump` names the file: without its folder, and decoded from the code page when it is not
// UTF-8 already.
std::string FileNameAsUtf8(const std::string& Path) {
  const std::string name = FileNameOf(Path);
  // A name that is valid UTF-8 already is kept; any other is read as code-page bytes.
  return IsValidUtf8(name) ? name : CodePageToUtf8(name);
}

void WriteNumbers(TJsonWriter& Json, std::string_view Key, std::initializer_list<double> Values) {
  Json.Key(Key);
  Json.BeginArray(true);
  for (const double v : Values) Json.Number(v);
  Json.EndArray();
}

}  // namespace

int RunPose(const TMotionOptions& Options, double Frame, std::ostream& Out, std::ostream& Err) {
  TFigureMotion motion;
  if (!LoadMotion(Options, motion, Err)) return 1;
  TPose pose;
  motion.Evaluate(Frame, Options.Conventions, pose);
  const TFigure& figure = motion.Figure();

  TJsonWriter json(Out);
  json.BeginObject();
  json.Member("file", FileNameAsUtf8(Options.File));
  json.Member("frame", Frame);
  json.Key("joints");
  json.BeginArray();
  for (int i = 0; i < figure.Count(); ++i) {
    const TFigureJoint& joint = figure.Joint(i);
    const TJointPose& p = pose.Joints[static_cast<size_t>(i)];
    json.BeginObject(true);
    json.Member("name", CodePageToUtf8(joint.Name));
    json.Key("parent");
    // A root (Parent below 0) writes null as its parent. Any other parent is written by its name,
    // as the animation spells it, not by its index.
    if (joint.Parent < 0)
      json.Null();
    else
      json.String(CodePageToUtf8(figure.Joint(joint.Parent).Name));
    WriteNumbers(json, "position", {p.Position.x, p.Position.y, p.Position.z});
    WriteNumbers(json, "rotation_xyzw", {p.Rotation.x, p.Rotation.y, p.Rotation.z, p.Rotation.w});
    json.Member("placed", joint.Placed);
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
  Out << '\n';
  return 0;
}

}  // namespace kalivor::cli

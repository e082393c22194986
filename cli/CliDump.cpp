/*
 * Writes one SEQ animation as a single JSON object: the members that identify the file, the rate
 * and end-group count, the joint list, then every frame with its own channels and one sample per
 * joint. RunDump loads through LoadAsViewer; when the load fails it reports on Err and returns 1
 * before the writer is created, so Out receives nothing. The helpers each write a key followed by
 * an array or object, and every stored name is converted from the code page to UTF-8 on the way
 * out.
 */
#include "cli/CliDump.h"

#include "cli/CliReport.h"
#include "model/CodePage.h"
#include "model/PlainText.h"

namespace kalivor::cli {

namespace {

// Names in SEQ files are bytes of a single-byte code page; a path comes from the file system,
// which on this platform speaks UTF-8 unless the name says otherwise.
std::string PathAsUtf8(const std::string& Path) {
  // Only the file name goes into the JSON; the directory part of the path is dropped.
  const std::string name = FileNameOf(Path);
  return IsValidUtf8(name) ? name : CodePageToUtf8(name);
}

void WriteVector(TJsonWriter& Json, std::string_view Key, std::initializer_list<double> Values) {
  Json.Key(Key);
  Json.BeginArray(true);
  for (const double v : Values) Json.Number(v);
  Json.EndArray();
}

void WriteFlags(TJsonWriter& Json, std::string_view Key, std::initializer_list<bool> Values) {
  Json.Key(Key);
  Json.BeginArray(true);
  for (const bool v : Values) Json.Bool(v);
  Json.EndArray();
}

void WriteJoints(TJsonWriter& Json, const TSeqAnimation& Anim) {
  Json.Key("joints");
  Json.BeginArray();
  // The joint list follows the order in which Joints() iterates.
  for (const auto& [name, joint] : Anim.Joints()) {
    Json.BeginObject(true);
    Json.Member("name", CodePageToUtf8(name));
    Json.Member("has_rotation", joint.HasRotation);
    Json.Member("has_location", joint.HasLocation);
    Json.Member("has_scale", joint.HasScale);
    Json.EndObject();
  }
  Json.EndArray();
}

void WriteSample(TJsonWriter& Json, std::string_view Name, const TSeqJoint& s) {
  Json.BeginObject(true);
  Json.Member("joint", CodePageToUtf8(std::string(Name)));
  // The sample's rotation is written x, y, z, w, while the frame's own rotation below is written
  // w, x, y, z.
  WriteVector(Json, "rotation_xyzw", {s.Rotation.x, s.Rotation.y, s.Rotation.z, s.Rotation.w});
  Json.Member("has_rotation", s.HasRotation);
  WriteVector(Json, "location", {s.Location.x, s.Location.y, s.Location.z});
  Json.Member("has_location", s.HasLocation);
  WriteFlags(Json, "location_keys", {s.HasLocationX, s.HasLocationY, s.HasLocationZ});
  // The stored scale, not the getters' floor of 1e-6: a dump shows what the file held.
  WriteVector(Json, "scale", {s.Scale.x, s.Scale.y, s.Scale.z});
  Json.Member("has_scale", s.HasScale);
  Json.EndObject();
}

// The single-precision channels widen exactly to double, so their text reads back to the float.
void WriteFrame(TJsonWriter& Json, const TSeqAnimation& Anim, int Position, std::vector<TFrameSample>& Samples) {
  // Position is an index from 0 to FrameCount()-1, not the frame's FrameNumber. The pointer is
  // dereferenced unchecked, so callers keep it in range.
  const TSeqFrame& f = *Anim.FrameAt(Position);
  Json.BeginObject();
  Json.Member("frame", f.FrameNumber);
  WriteVector(Json, "location", {f.LocationX, f.LocationY, f.LocationZ});
  WriteFlags(Json, "location_keys", {f.HasLocationX, f.HasLocationY, f.HasLocationZ});
  WriteVector(Json, "rotation_wxyz", {f.RotationW, f.RotationX, f.RotationY, f.RotationZ});
  Json.Member("rotation_key", f.HasRotation);
  WriteVector(Json, "groups_5_8", {f.Group5, f.Group6, f.Group7, f.Group8});
  WriteFlags(Json, "groups_5_8_keys", {f.HasGroup5, f.HasGroup6, f.HasGroup7, f.HasGroup8});
  WriteVector(Json, "group9_wxyz", {f.Group9W, f.Group9X, f.Group9Y, f.Group9Z});
  Json.Member("group9_key", f.HasGroup9);
  Json.Key("samples");
  Json.BeginArray();
  // FrameSamples refills the caller's vector for this position, which lets RunDump reuse one
  // vector across all frames.
  Anim.FrameSamples(Position, Samples);
  for (const TFrameSample& s : Samples) WriteSample(Json, s.Name, s.Sample);
  Json.EndArray();
  Json.EndObject();
}

}  // namespace

void WriteFileMembers(TJsonWriter& Json, const std::string& Path, const TSeqAnimation& Anim,
                      const TViewerLoad& Load) {
  Json.Member("file", PathAsUtf8(Path));
  Json.Member("kind", KindName(Anim));
  // "rebased_from" is null when the load did not rebase the frames.
  Json.Key("rebased_from");
  if (Load.RebasedFrom)
    Json.Integer(*Load.RebasedFrom);
  else
    Json.Null();
  // The header is written as hex text, so every byte shows whatever it holds.
  Json.Member("header", HexText(Anim.HeaderText()));
  Json.Member("model", CodePageToUtf8(Anim.ModelName));
  Json.Member("root", CodePageToUtf8(Anim.RootName));
}

int RunDump(const std::string& Path, bool Rebase, std::ostream& Out, std::ostream& Err) {
  TSeqAnimation anim;
  TViewerLoad load;
  try {
    load = LoadAsViewer(anim, Path, Rebase);
  } catch (const std::exception& e) {
    TBatchReport(Err, false, 1).Fail(Path, e.what());
    return 1;
  }
  TJsonWriter json(Out);
  json.BeginObject();
  WriteFileMembers(json, Path, anim, load);
  json.Member("frames_per_second", anim.FramesPerSecond);
  json.Member("end_group_count", anim.EndGroupCount);
  WriteJoints(json, anim);
  json.Key("frames");
  json.BeginArray();
  std::vector<TFrameSample> samples;
  // Frames are written in stored order, by position.
  for (int i = 0; i < anim.FrameCount(); ++i) WriteFrame(json, anim, i, samples);
  json.EndArray();
  json.EndObject();
  Out << '\n';
  return 0;
}

}  // namespace kalivor::cli

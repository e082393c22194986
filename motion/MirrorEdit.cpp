#include <string>
#include <utility>
#include <vector>

#include "geometry/JointTags.h"
#include "motion/TimelineEdits.h"

namespace kalivor {

namespace {

// A zero keeps its sign: mirroring must not turn every 0 of a file into a "-0".
double Mirrored(double v) { return v == 0 ? v : -v; }
float Mirrored(float v) { return v == 0 ? v : -v; }

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
char ToLower(char c) { return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
char ToUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A name that no joint of Anim has, for a joint on its way to a name that another still holds.
std::string UnusedName(const TSeqAnimation& Anim, size_t Index) {
  std::string name = "\x01mirror " + std::to_string(Index);
  while (Anim.JointIndex(name) >= 0) name += '\x01';
  return name;
}

}  // namespace

std::string MirroredJointName(const std::string& Name) {
  if (Name.size() < 2 || !IsJointTagMember(Name, JointTagCount)) return Name;
  const char side[2] = {ToLower(Name[0]), ToLower(Name[1])};
  std::string partner;
  if (side[0] == 'r' && side[1] == 't')
    partner = "lf";
  else if (side[0] == 'l' && side[1] == 'f')
    partner = "rt";
  else
    return Name;
  partner += Name.substr(2);
  if (!IsJointTagMember(partner, JointTagCount)) return Name;
  for (size_t i = 0; i < 2; ++i) partner[i] = IsUpper(Name[i]) ? ToUpper(partner[i]) : partner[i];
  return partner;
}

TQuaternion MirroredJointRotation(const TQuaternion& q) { return {q.x, Mirrored(q.y), Mirrored(q.z), q.w}; }

TVec3 MirroredJointLocation(const TVec3& v) { return {Mirrored(v.x), v.y, v.z}; }

bool TMirrorEdit::Apply(TSeqAnimation& Anim) {
  Reason.clear();
  Differs = false;
  // Names: every joint whose partner's name differs moves to it through a name nobody has, so that
  // two partners can swap. A rename gives every sample of the joint its new name; the spellings of
  // other letter cases are put back mirrored.
  struct TMove {
    int Joint;
    std::string Name;
    std::vector<std::pair<int32_t, std::string>> Spellings;
  };
  std::vector<TMove> moves;
  for (int j = 0; j < Anim.JointCount(); ++j) {
    const std::string name = Anim.JointName(j);
    std::string mirrored = MirroredJointName(name);
    if (mirrored != name) moves.push_back({j, std::move(mirrored), Anim.OtherSpellings(j)});
  }
  for (size_t i = 0; i < moves.size(); ++i) Anim.RenameJoint(Anim.JointName(moves[i].Joint), UnusedName(Anim, i));
  for (const TMove& move : moves) {
    Anim.RenameJoint(Anim.JointName(move.Joint), move.Name);
    for (const auto& [frame, spelling] : move.Spellings)
      Anim.SetSampleSpelling(frame, move.Joint, MirroredJointName(spelling));
  }
  Differs = !moves.empty();

  for (int j = 0; j < Anim.JointCount(); ++j) {
    const TJointTimeline& samples = Anim.Timeline(j);
    for (int k = 0; k < samples.Count(); ++k) {
      TSeqJoint s = samples.Sample(k);
      const TQuaternion q = s.Rotation;
      const TVec3 l = s.Location;
      s.Rotation = MirroredJointRotation(q);
      s.Location = MirroredJointLocation(l);
      if (q.y == 0 && q.z == 0 && l.x == 0) continue;
      Anim.SetSample(samples.FramePosition(k), j, s);
      Differs = true;
    }
  }
  for (int p = 0; p < Anim.FrameCount(); ++p) {
    TSeqFrame& f = *Anim.FrameAt(p);
    if (f.RotationY == 0 && f.RotationZ == 0 && f.LocationX == 0) continue;
    f.RotationY = Mirrored(f.RotationY);
    f.RotationZ = Mirrored(f.RotationZ);
    f.LocationX = Mirrored(f.LocationX);
    Differs = true;
  }
  return true;
}

}  // namespace kalivor

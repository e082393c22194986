// Edits of whole joints across every frame: quaternion sign inversion, deletion and renaming.

#include "model/SeqAnimation.h"
#include "model/StoreAccess.h"

namespace kalivor {

int32_t TSeqAnimation::InvertQuatXZ() {
  int64_t count = 0;
  for (int d = 0; d < JointCount(); ++d) {
    TJointTimeline& column = Column(d);
    column.NegateRotationsXZ();
    count += column.Count();
  }
  return static_cast<int32_t>(count);
}

bool TSeqAnimation::DeleteJoint(std::string_view Name) {
  const int i = JointIndex(Name);
  if (i < 0) return false;
  TakeJoint(i);
  return true;
}

bool TSeqAnimation::RenameJoint(std::string_view Old, std::string_view New) {
  const bool same = SameJointName(Old, New);
  const int joint = JointIndex(Old);
  const bool taken = !same && JointIndex(New) >= 0;
  if (joint < 0 || taken) return false;
  JointDefs.RenameAt(joint, New);
  RebuildJointIndex();
  // Every sample of the joint takes the new name, whatever spelling a frame gave it.
  for (std::vector<TLayoutEntry>& entries : Layouts)
    for (TLayoutEntry& e : entries)
      if (e.Joint == joint) e.Spelling = -1;
  return true;
}

}  // namespace kalivor

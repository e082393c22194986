// Edits of whole joints across every frame: quaternion sign inversion, deletion and renaming.

#include "model/qzSeq.h"

namespace kalivor {

int32_t TqzSeqAnim::InvertQuatXZ() {
  int32_t count = 0;
  const int frames = FrameCount();
  for (int p = 0; p < frames; ++p) {
    TqzSeqFrame* frame = FrameAt(p);
    if (!frame) continue;
    // Only samples reached through a definition's name are flipped; the definition's position is
    // the usual position of its sample, so the lookup is constant time for regular files.
    for (int d = 0; d < JointDefs.Count(); ++d) {
      TqzSeqJoint* sample = frame->Joints.Find(JointDefs.Name(d), d);
      if (!sample) continue;
      ++count;
      sample->SetQuatX(-sample->GetQuatX());
      sample->SetQuatZ(-sample->GetQuatZ());
    }
  }
  return count;
}

bool TqzSeqAnim::DeleteJoint(std::string_view Name) {
  const int i = JointIndex(Name);
  if (i < 0) return false;
  // Name may refer to the definition's own text: keep a copy before it goes.
  const std::string name(Name);
  JointDefs.RemoveAt(i);
  RebuildJointIndex();
  const int frames = FrameCount();
  for (int p = 0; p < frames; ++p)
    if (TqzSeqFrame* frame = FrameAt(p)) frame->DeleteJoint(name);
  return true;
}

bool TqzSeqAnim::RenameJoint(std::string_view Old, std::string_view New) {
  const bool same = SameJointName(Old, New);
  const bool found = JointIndex(Old) >= 0;
  const bool taken = !same && JointIndex(New) >= 0;
  if (!found || taken) return false;
  const std::string oldName(Old), newName(New);
  for (int d = 0; d < JointDefs.Count(); ++d)
    if (SameJointName(JointDefs.Name(d), oldName)) JointDefs.RenameAt(d, newName);
  RebuildJointIndex();
  const int frames = FrameCount();
  for (int p = 0; p < frames; ++p)
    if (TqzSeqFrame* frame = FrameAt(p)) frame->RenameJoint(oldName, newName);
  return true;
}

}  // namespace kalivor

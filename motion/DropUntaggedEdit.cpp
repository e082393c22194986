#include <string>

#include "geometry/JointTags.h"
#include "motion/TimelineEdits.h"

namespace kalivor {

bool TDropUntaggedEdit::Apply(TSeqAnimation& Anim) {
  Reason.clear();
  Removed.clear();
  if (TagCount != TraditionalTagCount && TagCount != JointTagCount)
    return Refuse("the tag set must be 30 or 42, not " + std::to_string(TagCount));
  // From the last joint to the first, so that the positions kept in each are those that the
  // reverse order of putting them back finds.
  for (int j = Anim.JointCount() - 1; j >= 0; --j)
    if (!IsJointTagMember(Anim.JointName(j), TagCount)) Removed.push_back(Anim.TakeJoint(j));
  return true;
}

void TDropUntaggedEdit::Revert(TSeqAnimation& Anim) {
  for (auto joint = Removed.rbegin(); joint != Removed.rend(); ++joint) Anim.RestoreJoint(std::move(*joint));
  Removed = {};
}

}  // namespace kalivor

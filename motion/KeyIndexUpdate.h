#pragma once

// A key index brought up to date after an edit, in the parts the edit changed (EditScope.h): each
// joint it touched is indexed again from its samples, the figure's tracks and the frame numbers
// when they changed. A key edit on one joint of a long take then costs that joint's keys, not the
// whole index.

#include "model/EditScope.h"
#include "motion/KeyIndex.h"

namespace kalivor {

class TSeqAnimation;

// Makes Index what BuildKeyIndex(Anim) gives, where Index was built from the animation before an
// edit whose scope is Scope (the joints' names and order unchanged unless Scope is whole).
void UpdateKeyIndex(TKeyIndex& Index, const TSeqAnimation& Anim, const TEditScope& Scope);

}  // namespace kalivor

#pragma once

// A complete, exact text picture of an animation (every field, flag and sample, in list order,
// numbers as hexadecimal floats), for tests that check that an operation changed nothing or that
// two animations are equal.

#include <string>

#include "model/SeqAnimation.h"

namespace kalivor::test {

std::string DumpAnimation(const TSeqAnimation& Anim);

}  // namespace kalivor::test

#pragma once

// Everything an animation shows of itself: its dump (support/AnimDump.h) and the bytes of a binary
// and of a text save (or the save's error), for tests that check that edits gave it back exactly.

#include <ostream>
#include <string>

#include "model/SeqAnimation.h"

namespace kalivor::test {

struct TAnimPicture {
  std::string Dump, Binary, Text;
  bool operator==(const TAnimPicture&) const = default;
};

TAnimPicture PictureOf(TSeqAnimation& Anim);

// For a failure's message: the dump, and the saves' sizes (or errors).
void PrintTo(const TAnimPicture& Picture, std::ostream* Out);

}  // namespace kalivor::test

#pragma once

// `dump`: a whole animation as one JSON object.

#include <ostream>
#include <string>

#include "cli/CliLoad.h"
#include "cli/JsonWriter.h"
#include "model/SeqAnimation.h"

namespace kalivor::cli {

// The members that say which file was read and how, first in both `dump` and `info --json`:
// "file", "kind", "rebased_from", "header", "model", "root".
void WriteFileMembers(TJsonWriter& Json, const std::string& Path, const TSeqAnimation& Anim,
                      const TViewerLoad& Load);

// Writes the animation of Path to Out; on failure writes "Path: message" to Err and nothing to Out.
// Returns the exit code: 0 or 1.
int RunDump(const std::string& Path, bool Rebase, std::ostream& Out, std::ostream& Err);

}  // namespace kalivor::cli

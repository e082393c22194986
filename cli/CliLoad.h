#pragma once

// Opening a file the way the viewer opens it, and the texts of the viewer's summary pane.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/SeqAnimation.h"

namespace kalivor::cli {

// What the viewer's load procedure did to the frame numbers of a file it opened.
struct TViewerLoad {
  // The first frame number before the shift, when the viewer would have shown its correction
  // message ("Correcting binary Frame offset from %d to 1..."): -1 for an animation without frames.
  // Empty when no shift was needed or the shift was skipped.
  std::optional<int32_t> RebasedFrom;
  // The first frame number as the file has it (-1 without frames), shifted or not.
  int32_t FirstFrameAsRead = -1;
};

// Loads FileName into Anim with LoadFromFile, then, when Rebase is set, moves the first frame to 1
// (binary) or 0 (text) as the viewer does. Raises ESeqError with the reader's message on failure,
// leaving Anim cleared.
TViewerLoad LoadAsViewer(TSeqAnimation& Anim, const std::string& FileName, bool Rebase);

// The name of a path without its folder, as the viewer's file line shows it.
std::string FileNameOf(const std::string& Path);

// "binary", "text", or "" when nothing is loaded.
std::string_view KindName(const TSeqAnimation& Anim);

}  // namespace kalivor::cli

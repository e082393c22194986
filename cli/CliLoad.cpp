#include "cli/CliLoad.h"

#include <filesystem>

namespace kalivor::cli {

TViewerLoad LoadAsViewer(TqzSeqAnim& Anim, const std::string& FileName, bool Rebase) {
  Anim.LoadFromFile(FileName);
  TViewerLoad result;
  if (!Rebase) return result;
  // The viewer announces a correction exactly when the first frame is not where the kind of file
  // wants it; an animation without frames reports its FirstFrameNumber of -1.
  const int32_t first = Anim.FirstFrameNumber();
  const bool misplaced = (Anim.FileKind == 1 && first != 1) || (Anim.FileKind == 2 && first != 0);
  // Frames that would not fit 32 bits once moved keep their numbers: then nothing was rebased.
  if (misplaced && Anim.RebaseFrameNumbers()) result.RebasedFrom = first;
  return result;
}

std::string FileNameOf(const std::string& Path) {
  return std::filesystem::path(Path).filename().string();
}

std::string_view KindName(const TqzSeqAnim& Anim) {
  switch (Anim.FileKind) {
    case 1: return "binary";
    case 2: return "text";
    default: return "";
  }
}

}  // namespace kalivor::cli

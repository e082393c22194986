#include "cli/CliLoad.h"

#include <filesystem>

namespace kalivor::cli {

TViewerLoad LoadAsViewer(TSeqAnimation& Anim, const std::string& FileName, bool Rebase) {
  Anim.LoadFromFile(FileName);
  TViewerLoad result;
  // An animation without frames reports its FirstFrameNumber of -1.
  const int32_t first = Anim.FirstFrameNumber();
  result.FirstFrameAsRead = first;
  if (!Rebase) return result;
  // Frames that would not fit 32 bits once moved keep their numbers: then nothing was rebased.
  if (NeedsFrameOffsetCorrection(Anim.FileKind, first) && Anim.RebaseFrameNumbers()) result.RebasedFrom = first;
  return result;
}

std::string FileNameOf(const std::string& Path) {
  return std::filesystem::path(Path).filename().string();
}

std::string_view KindName(const TSeqAnimation& Anim) {
  switch (Anim.FileKind) {
    case 1: return "binary";
    case 2: return "text";
    default: return "";
  }
}

}  // namespace kalivor::cli

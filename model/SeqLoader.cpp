#include <exception>
#include <string>
#include <span>
#include <string_view>
#include <vector>

#include "model/FileRead.h"
#include "model/SeqAnimation.h"

namespace kalivor {

bool TSeqAnimation::LoadFromFile(const std::string& FileName) {
  // A file carries no marker to consult first: the variants are told apart by trying them, on
  // bytes read once.
  TFileBytes file;
  try {
    file = MapWholeFile(FileName);
  } catch (...) {
    Clear();
    throw;
  }
  const std::span<const uint8_t> data = file.Bytes();
  // What was read from a file that another program shortened meanwhile is not the file.
  const auto checkUnchanged = [&] {
    if (file.Changed()) throw ESeqError("Cannot read \"" + FileName + "\": the file changed while it was read");
  };
  try {
    if (LoadBinaryFromBuffer(data)) {
      checkUnchanged();
      return true;
    }
  } catch (const std::exception&) {
    // Whatever the binary reader objected to, the text reader has the last word.
  }
  try {
    checkUnchanged();
    if (LoadTextFromBuffer(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), FileName)) {
      checkUnchanged();
      return true;
    }
    throw ESeqError("This is not a valid Text SEQ file!");
  } catch (...) {
    Clear();
    throw;
  }
}

}  // namespace kalivor

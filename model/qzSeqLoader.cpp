#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "model/qzSeq.h"
#include "model/qzSeqFileRead.h"

namespace kalivor {

bool TqzSeqAnim::LoadFromFile(const std::string& FileName) {
  // A file carries no marker to consult first: the variants are told apart by trying them, on
  // bytes read once.
  std::vector<uint8_t> data;
  try {
    data = ReadWholeFile(FileName);
  } catch (...) {
    Clear();
    throw;
  }
  try {
    if (LoadBinaryFromBuffer(data)) return true;
  } catch (const std::exception&) {
    // Whatever the binary reader objected to, the text reader has the last word.
  }
  try {
    if (LoadTextFromBuffer(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), FileName))
      return true;
    throw ESeqError("This is not a valid Text SEQ file!");
  } catch (...) {
    Clear();
    throw;
  }
}

}  // namespace kalivor

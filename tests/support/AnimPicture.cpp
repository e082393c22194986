/*
 * Gathers three views of an animation into one comparable value: the dump, the bytes of a binary
 * save and the text of a text save. An exception from either save is turned into a string that
 * starts with "error: ", so a failing save still compares and prints instead of aborting the test.
 */
#include "support/AnimPicture.h"

#include <exception>

#include "support/AnimDump.h"

namespace kalivor::test {

namespace {

std::string BinarySave(TSeqAnimation& Anim) {
  struct TSink : TByteSink {
    std::string Bytes;
    void Write(const uint8_t* Data, size_t Size) override { Bytes.append(reinterpret_cast<const char*>(Data), Size); }
  } sink;
  try {
    // A false result from the save is recorded as the marker "no frames" in place of bytes.
    if (!Anim.SaveBinaryToSink(sink)) return "no frames";
  } catch (const std::exception& e) {
    return std::string("error: ") + e.what();
  }
  return sink.Bytes;
}

std::string TextSave(const TSeqAnimation& Anim) {
  try {
    return Anim.SaveTextToString(false, -1, 1.0);
  } catch (const std::exception& e) {
    return std::string("error: ") + e.what();
  }
}

}  // namespace

TAnimPicture PictureOf(TSeqAnimation& Anim) { return {DumpAnimation(Anim), BinarySave(Anim), TextSave(Anim)}; }

void PrintTo(const TAnimPicture& Picture, std::ostream* Out) {
  const auto save = [](const std::string& Bytes) {
    // The binary bytes are shown only by their count, unless they hold an error or the "no frames"
    // marker.
    return Bytes.starts_with("error: ") || Bytes == "no frames" ? Bytes : std::to_string(Bytes.size()) + " bytes";
  };
  *Out << "\n" << Picture.Dump << "binary save: " << save(Picture.Binary) << "\ntext save:\n" << Picture.Text;
}

}  // namespace kalivor::test

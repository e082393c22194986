// The work of one operation, counted instead of timed: run under callgrind with
// --toggle-collect='kalivor::bench::RunMeasured*', the count holds the instructions of one run of
// the operation on the input of that many frames and nothing else (the input is made, and the
// result freed, outside). Unlike a time, the count does not depend on what the processor's caches
// hold, so two sizes compare the work itself (bench/work-growth).
//   OperationWork OPERATION FRAMES

#include <charconv>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "bench/BenchInputs.h"
#include "model/SeqAnimation.h"
#include "motion/KeyIndexBuilder.h"

namespace kalivor::bench {

class TDiscardingSink : public TByteSink {
 public:
  void Write(const uint8_t*, size_t Size) override { Bytes += Size; }
  size_t Bytes = 0;
};

// The one function whose instructions are counted.
[[gnu::noinline]] void RunMeasured(const std::function<void()>& Operation) { Operation(); }

int Run(std::string_view Name, int Frames) {
  TSeqAnimation anim;
  TDiscardingSink sink;
  std::string text;
  TKeyIndex index;
  bool done = true;
  const std::map<std::string_view, std::function<void()>> operations = {
      {"LoadBinary", [&] { done = anim.LoadBinaryFromBuffer(BinaryInput(Frames)); }},
      {"LoadText", [&] { done = anim.LoadTextFromBuffer(TextInput(Frames), "bench.seq"); }},
      {"SaveBinary", [&] { done = anim.SaveBinaryToSink(sink); }},
      {"SaveText", [&] { text = anim.SaveTextToString(false, -1, 1.0); }},
      {"Normalise", [&] { done = anim.Normalise(); }},
      {"InvertQuatXZ", [&] { anim.InvertQuatXZ(); }},
      {"RenameJoint", [&] { done = anim.RenameJoint("head", "skull"); }},
      {"DeleteJoint", [&] { done = anim.DeleteJoint("head"); }},
      {"Assign", [&] { anim.Assign(LoadedAnim(Frames)); }},
      {"BuildKeyIndex", [&] { index = BuildKeyIndex(anim); }},
  };
  const auto it = operations.find(Name);
  if (it == operations.end()) {
    std::fprintf(stderr, "OperationWork: unknown operation %.*s\n", static_cast<int>(Name.size()), Name.data());
    return 2;
  }
  // The inputs are made first; every operation but the loads and the copy works on the loaded file.
  BinaryInput(Frames);
  if (Name == "LoadText") TextInput(Frames);
  if (Name != "LoadBinary" && Name != "LoadText" && Name != "Assign") anim.Assign(LoadedAnim(Frames));
  if (Name == "Assign") LoadedAnim(Frames);
  RunMeasured(it->second);
  if (!done) {
    std::fprintf(stderr, "OperationWork: %.*s failed\n", static_cast<int>(Name.size()), Name.data());
    return 1;
  }
  std::printf("%.*s %d frames: %d frames, %zu bytes written, %zu bytes of text\n", static_cast<int>(Name.size()),
              Name.data(), Frames, anim.FrameCount(), sink.Bytes, text.size());
  return 0;
}

}  // namespace kalivor::bench

int main(int argc, char** argv) {
  int frames = 0;
  if (argc != 3 || std::from_chars(argv[2], argv[2] + std::strlen(argv[2]), frames).ec != std::errc() || frames < 1) {
    std::fprintf(stderr, "usage: OperationWork OPERATION FRAMES\n");
    return 2;
  }
  return kalivor::bench::Run(argv[1], frames);
}

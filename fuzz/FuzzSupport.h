#pragma once

// Helpers shared by the fuzz targets: failing loudly, comparing values as the file stores them,
// capturing the binary writer's bytes and describing a whole animation for comparisons.

#include <cstdint>
#include <string>
#include <vector>

#include "model/SeqAnimation.h"

namespace kalivor::fuzz {

// The targets run under a 512 MiB memory limit; a binary file's samples cost about 150 bytes each,
// so the readers get a lower sample limit than the program's own.
inline constexpr int64_t kFuzzSampleLimit = 2'000'000;

// Reports a broken property on stderr and aborts, which libFuzzer and the replay both take as a
// crash (the input is then kept as an artifact).
[[noreturn]] void FuzzFail(const std::string& What);
inline void FuzzCheck(bool Holds, const std::string& What) {
  if (!Holds) FuzzFail(What);
}

// Equal once rounded to single precision, bit for bit; two NaNs are equal whatever their payload.
bool SameSingle(double A, double B);

// Collects everything the binary writer produces.
class TVectorSink : public TByteSink {
 public:
  void Write(const uint8_t* Data, size_t Size) override { Bytes.insert(Bytes.end(), Data, Data + Size); }
  std::vector<uint8_t> Bytes;
};

// Every field of the animation (names, flags, the bits of every number), one line per record, so
// that two animations compare as texts and a difference can be printed.
std::string DescribeAnim(const TSeqAnimation& Anim);

// A folder of this process's own under the system's temporary folder, made on the first call and
// removed at exit.
const std::string& FuzzTempDir();

}  // namespace kalivor::fuzz

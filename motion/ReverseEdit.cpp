#include <vector>

#include "motion/SampleChanges.h"
#include "motion/TimelineEdits.h"

namespace kalivor {

namespace {

// Whether the frames at positions A and B hold the same channels and the same samples, listed in
// the same order under the same spellings.
bool SameFrameContents(const TSeqAnimation& Anim, int A, int B, std::vector<TFrameSample>& SamplesA,
                       std::vector<TFrameSample>& SamplesB) {
  if (!SameFrameChannels(*Anim.FrameAt(A), *Anim.FrameAt(B))) return false;
  Anim.FrameSamples(A, SamplesA);
  Anim.FrameSamples(B, SamplesB);
  if (SamplesA.size() != SamplesB.size()) return false;
  for (size_t i = 0; i < SamplesA.size(); ++i)
    if (SamplesA[i].Joint != SamplesB[i].Joint || SamplesA[i].Name != SamplesB[i].Name ||
        !SameSample(SamplesA[i].Sample, SamplesB[i].Sample))
      return false;
  return true;
}

}  // namespace

bool TReverseEdit::Apply(TSeqAnimation& Anim) {
  Reason.clear();
  const int frames = Anim.FrameCount();
  const int64_t ends = int64_t{Anim.FirstFrameNumber()} + Anim.LastFrameNumber();
  std::vector<int32_t> numbers(static_cast<size_t>(frames));
  // n -> first + last - n stays between first and last: no overflow once the sum is 64-bit.
  for (int p = 0; p < frames; ++p) numbers[static_cast<size_t>(p)] = static_cast<int32_t>(ends - Anim.FrameNumber(p));
  // Nothing moves when the frames stand symmetrically and each holds what its mirror frame holds.
  Differs = false;
  std::vector<TFrameSample> a, b;
  for (int p = 0; p < frames / 2 && !Differs; ++p) {
    const int q = frames - 1 - p;
    Differs = numbers[static_cast<size_t>(p)] != Anim.FrameNumber(q) || !SameFrameContents(Anim, p, q, a, b);
  }
  if (Differs) Anim.RenumberFrames(numbers);
  return true;
}

void TReverseEdit::Revert(TSeqAnimation& Anim) {
  if (Differs) Apply(Anim);
}

}  // namespace kalivor

// Resampling an animation to full frames, as the text save does on its copy.

#include <benchmark/benchmark.h>

#include "bench/BenchCounters.h"
#include "bench/BenchInputs.h"
#include "model/SeqAnimation.h"

namespace kalivor::bench {

namespace {

// Each run resamples a fresh copy of the loaded animation; making the copy is not timed.
void Normalise(benchmark::State& State) {
  const int frames = FramesOf(State);
  const TSeqAnimation& source = LoadedAnim(frames);
  TSeqAnimation copy;
  for (auto _ : State) {
    State.PauseTiming();
    copy.Assign(source);
    State.ResumeTiming();
    benchmark::DoNotOptimize(copy.Normalise());
  }
  SetSampleCounters(State, frames);
}

}  // namespace

BENCHMARK(Normalise)->Apply(AtEveryFrameCount);

}  // namespace kalivor::bench

BENCHMARK_MAIN();

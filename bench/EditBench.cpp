// Edits of whole joints across every frame, and the deep copy that the text save starts with.

#include <benchmark/benchmark.h>

#include "bench/BenchCounters.h"
#include "bench/BenchInputs.h"
#include "model/SeqAnimation.h"

namespace kalivor::bench {

namespace {

// Runs in pairs leave the animation as it was: inverting twice restores every rotation.
void InvertQuatXZ(benchmark::State& State) {
  const int frames = FramesOf(State);
  TSeqAnimation anim;
  anim.Assign(LoadedAnim(frames));
  for (auto _ : State) benchmark::DoNotOptimize(anim.InvertQuatXZ());
  SetSampleCounters(State, frames);
}

// Renames a joint in the middle of the skeleton back and forth, one rename per run.
void RenameJoint(benchmark::State& State) {
  const int frames = FramesOf(State);
  TSeqAnimation anim;
  anim.Assign(LoadedAnim(frames));
  bool renamed = false;
  for (auto _ : State) {
    const bool done = renamed ? anim.RenameJoint("skull", "head") : anim.RenameJoint("head", "skull");
    if (!done) {
      State.SkipWithError("RenameJoint refused a valid rename");
      break;
    }
    renamed = !renamed;
  }
  SetSampleCounters(State, frames);
}

// Deletes a joint in the middle of the skeleton from a fresh copy; the copy is not timed.
void DeleteJoint(benchmark::State& State) {
  const int frames = FramesOf(State);
  const TSeqAnimation& source = LoadedAnim(frames);
  TSeqAnimation anim;
  for (auto _ : State) {
    State.PauseTiming();
    anim.Clear();
    anim.Assign(source);
    State.ResumeTiming();
    if (!anim.DeleteJoint("head")) {
      State.SkipWithError("DeleteJoint found no head joint");
      break;
    }
  }
  SetSampleCounters(State, frames);
}

// A deep copy into an empty animation; freeing the previous copy is not timed.
void Assign(benchmark::State& State) {
  const int frames = FramesOf(State);
  const TSeqAnimation& source = LoadedAnim(frames);
  TSeqAnimation copy;
  for (auto _ : State) {
    State.PauseTiming();
    copy.Clear();
    State.ResumeTiming();
    copy.Assign(source);
    benchmark::DoNotOptimize(copy.FrameCount());
  }
  SetSampleCounters(State, frames);
}

}  // namespace

BENCHMARK(InvertQuatXZ)->Apply(AtEveryFrameCount);
BENCHMARK(RenameJoint)->Apply(AtEveryFrameCount);
BENCHMARK(DeleteJoint)->Apply(AtEveryFrameCount);
BENCHMARK(Assign)->Apply(AtEveryFrameCount);

}  // namespace kalivor::bench

BENCHMARK_MAIN();

#pragma once

// The figures every benchmark reports besides its time: bytes per second of the file it reads or
// writes, and the time per joint sample, so that sizes and operations compare directly.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/BenchInputs.h"

namespace kalivor::bench {

// The frame count a benchmark registered with AtEveryFrameCount runs at.
inline int FramesOf(const benchmark::State& State) { return static_cast<int>(State.range(0)); }

// Sets "samples" and "ns_per_sample" (CPU time per joint sample) for a run over Frames frames.
inline void SetSampleCounters(benchmark::State& State, int Frames) {
  const double samples = static_cast<double>(SampleCount(Frames));
  State.counters["samples"] = benchmark::Counter(samples);
  // An inverted rate is seconds per unit; counting units of 1e-9 samples gives nanoseconds.
  State.counters["ns_per_sample"] =
      benchmark::Counter(samples * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Bytes per second of a file of FileBytes bytes handled once per iteration, plus the sample counters.
inline void SetFileCounters(benchmark::State& State, int Frames, int64_t FileBytes) {
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) * FileBytes);
  State.counters["file_bytes"] = benchmark::Counter(static_cast<double>(FileBytes));
  SetSampleCounters(State, Frames);
}

// For BENCHMARK(...)->Apply: runs at every frame count, the count as the argument "frames".
inline void AtEveryFrameCount(benchmark::internal::Benchmark* B) {
  B->ArgName("frames")->Unit(benchmark::kMillisecond);
  for (int frames : kBenchFrameCounts) B->Arg(frames);
}

}  // namespace kalivor::bench

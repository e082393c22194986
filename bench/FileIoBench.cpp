// Reading and writing both SEQ variants, from and to memory and files.

#include <benchmark/benchmark.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchCounters.h"
#include "bench/BenchInputs.h"
#include "model/SeqAnimation.h"

namespace kalivor::bench {

namespace {

class TVectorSink : public TByteSink {
 public:
  // Appends each write, so bytes accumulate across calls until the vector is cleared.
  void Write(const uint8_t* Data, size_t Size) override { Bytes.insert(Bytes.end(), Data, Data + Size); }
  std::vector<uint8_t> Bytes;
};

// Writes the cached binary input into the temp folder, overwriting any earlier copy, and returns
// its path; a failed write throws.
std::string InputFile(int Frames) {
  const std::string name = BenchTempDir() + "/input-" + std::to_string(Frames) + ".seq";
  const std::vector<uint8_t>& bytes = BinaryInput(Frames);
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // Checking after close also catches errors from the final flush.
  if (!out) throw std::runtime_error("cannot write " + name);
  return name;
}

// Frees the previous result outside the timed region, so that each run measures the load alone.
void ClearUntimed(benchmark::State& State, TSeqAnimation& Anim) {
  State.PauseTiming();
  Anim.Clear();
  State.ResumeTiming();
}

void LoadBinary(benchmark::State& State) {
  const int frames = FramesOf(State);
  const std::vector<uint8_t>& bytes = BinaryInput(frames);
  TSeqAnimation anim;
  for (auto _ : State) {
    ClearUntimed(State, anim);
    // Each iteration parses the same cached bytes into an emptied animation.
    benchmark::DoNotOptimize(anim.LoadBinaryFromBuffer(bytes));
  }
  SetFileCounters(State, frames, static_cast<int64_t>(bytes.size()));
}

void LoadBinaryFile(benchmark::State& State) {
  const int frames = FramesOf(State);
  // The file is written once before timing; the loop measures only reading it back.
  const std::string file = InputFile(frames);
  TSeqAnimation anim;
  for (auto _ : State) {
    ClearUntimed(State, anim);
    benchmark::DoNotOptimize(anim.LoadBinary(file));
  }
  // Bytes counted are the input size, as each run reads the whole file.
  SetFileCounters(State, frames, static_cast<int64_t>(BinaryInput(frames).size()));
}

void LoadText(benchmark::State& State) {
  const int frames = FramesOf(State);
  const std::string& text = TextInput(frames);
  TSeqAnimation anim;
  for (auto _ : State) {
    ClearUntimed(State, anim);
    benchmark::DoNotOptimize(anim.LoadTextFromBuffer(text, "bench.seq"));
  }
  // Checked once after the loop: a short load marks the run as an error rather than reporting a
  // rate for a partial parse.
  if (anim.FrameCount() != frames) State.SkipWithError("the text input did not load completely");
  SetFileCounters(State, frames, static_cast<int64_t>(text.size()));
}

void SaveBinary(benchmark::State& State) {
  const int frames = FramesOf(State);
  TSeqAnimation anim;
  anim.Assign(LoadedAnim(frames));
  TVectorSink sink;
  // Reserved once, so clear() between runs keeps the capacity and the loop does not time regrowth.
  sink.Bytes.reserve(BinaryInput(frames).size());
  for (auto _ : State) {
    sink.Bytes.clear();
    benchmark::DoNotOptimize(anim.SaveBinaryToSink(sink));
  }
  // The save must reproduce the generated bytes exactly, or the run is reported as an error.
  if (sink.Bytes != BinaryInput(frames)) State.SkipWithError("the binary output differs from its input");
  SetFileCounters(State, frames, static_cast<int64_t>(sink.Bytes.size()));
}

void SaveBinaryFile(benchmark::State& State) {
  const int frames = FramesOf(State);
  TSeqAnimation anim;
  anim.Assign(LoadedAnim(frames));
  const std::string file = BenchTempDir() + "/output-" + std::to_string(frames) + ".seq";
  // Every run overwrites the same output file.
  for (auto _ : State) benchmark::DoNotOptimize(anim.SaveBinary(file));
  SetFileCounters(State, frames, static_cast<int64_t>(BinaryInput(frames).size()));
}

// The whole text save without the file: the copy, its resampling and the formatting.
void SaveText(benchmark::State& State) {
  const int frames = FramesOf(State);
  const TSeqAnimation& anim = LoadedAnim(frames);
  size_t outputBytes = 0;
  for (auto _ : State) {
    // Each run formats a new string from the cached animation, which stays unchanged; the counters
    // use the last string's size.
    const std::string text = anim.SaveTextToString(false, -1, 1.0);
    outputBytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  SetFileCounters(State, frames, static_cast<int64_t>(outputBytes));
}

}  // namespace

// Each registration runs at 1000, 10000 and 100000 frames.
BENCHMARK(LoadBinary)->Apply(AtEveryFrameCount);
BENCHMARK(LoadBinaryFile)->Apply(AtEveryFrameCount);
BENCHMARK(LoadText)->Apply(AtEveryFrameCount);
BENCHMARK(SaveBinary)->Apply(AtEveryFrameCount);
BENCHMARK(SaveBinaryFile)->Apply(AtEveryFrameCount);
BENCHMARK(SaveText)->Apply(AtEveryFrameCount);

}  // namespace kalivor::bench

// Supplies main, which runs every benchmark registered in this program.
BENCHMARK_MAIN();

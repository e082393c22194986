// What this machine charges for memory that a process has not used before: the first write to
// every page of a fresh anonymous mapping. Every operation that allocates a large animation pays
// it once per page, so it bounds the figures of a process that loads a file once.

#include <benchmark/benchmark.h>
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace kalivor::bench {

namespace {

void FreshMemory(benchmark::State& State) {
  constexpr size_t kBytes = size_t{256} << 20;
  constexpr size_t kPage = 4096;
  for (auto _ : State) {
    void* mapping = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) {
      State.SkipWithError("mmap failed");
      break;
    }
    auto* bytes = static_cast<volatile uint8_t*>(mapping);
    for (size_t i = 0; i < kBytes; i += kPage) bytes[i] = 1;
    State.PauseTiming();
    munmap(mapping, kBytes);
    State.ResumeTiming();
  }
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) * static_cast<int64_t>(kBytes));
  State.counters["file_bytes"] = benchmark::Counter(static_cast<double>(kBytes));
}

}  // namespace

BENCHMARK(FreshMemory)->Unit(benchmark::kMillisecond);

}  // namespace kalivor::bench

BENCHMARK_MAIN();

#pragma once

// The files of a batch (convert, check) worked on by several threads at once, with the output of
// one: each file's work runs on whichever thread is free, and what it has to say reaches the
// calling thread in the order of the files, as soon as it and every file before it are done. So a
// batch prints exactly what it prints with one thread, only sooner.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace kalivor::cli {

// The most files worked on at once (--jobs). Every thread may be saving a file: the list of saves
// in progress that an interrupt cleans up (model/AtomicFile) has room for this many.
inline constexpr int kMaxJobs = 256;

// The number of processors this process may run on, from 1 to kMaxJobs: the default of --jobs.
int DefaultJobCount();

// Runs Work(i) for every i from 0 to Count - 1, on up to Jobs threads (the calling thread alone
// when Jobs or Count is 1), and on the calling thread, in the order of i: Waiting(i) before the
// result of i is awaited, then Deliver(i, Result). An exception that leaves Work(i) is raised again
// on the calling thread in place of Deliver(i, ...); files not yet started are then left alone and
// those under way are finished first. Work must be safe to run on several threads at once.
template <class TResult, class TWork, class TWaiting, class TDeliver>
void RunInFileOrder(int Count, int Jobs, TWork&& Work, TWaiting&& Waiting, TDeliver&& Deliver) {
  const int threads = std::clamp(std::min(Jobs, Count), 1, kMaxJobs);
  if (threads == 1) {
    for (int i = 0; i < Count; ++i) {
      Waiting(i);
      TResult result = Work(i);
      Deliver(i, result);
    }
    return;
  }

  struct TSlot {
    std::optional<TResult> Result;
    std::exception_ptr Error;
    bool Done = false;
  };
  std::vector<TSlot> slots(static_cast<size_t>(Count));
  std::mutex mutex;
  std::condition_variable finished;
  std::atomic<int> next{0};
  std::atomic<bool> stop{false};
  auto work = [&] {
    for (int i = next++; i < Count && !stop; i = next++) {
      TSlot slot;
      try {
        slot.Result.emplace(Work(i));
      } catch (...) {
        slot.Error = std::current_exception();
      }
      slot.Done = true;
      {
        const std::lock_guard<std::mutex> lock(mutex);
        slots[static_cast<size_t>(i)] = std::move(slot);
      }
      finished.notify_all();
    }
  };

  std::vector<std::jthread> pool;
  // Destroyed before the pool joins its threads: files not yet started are left alone.
  struct TStopOnLeave {
    std::atomic<bool>& Stop;
    ~TStopOnLeave() { Stop = true; }
  };
  try {
    for (int t = 0; t < threads; ++t) pool.emplace_back(work);
  } catch (const std::system_error&) {
    // The system gave fewer threads than asked: those it gave do the work.
    if (pool.empty()) throw;
  }
  const TStopOnLeave stopOnLeave{stop};
  for (int i = 0; i < Count; ++i) {
    Waiting(i);
    TSlot slot;
    {
      std::unique_lock<std::mutex> lock(mutex);
      finished.wait(lock, [&] { return slots[static_cast<size_t>(i)].Done; });
      slot = std::move(slots[static_cast<size_t>(i)]);
    }
    if (slot.Error) std::rethrow_exception(slot.Error);
    Deliver(i, *slot.Result);
  }
}

}  // namespace kalivor::cli

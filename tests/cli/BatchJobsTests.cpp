// The batch runner of convert and check: files worked on at once, their results handed over in the
// order of the files. Whether work runs at once is shown by work that can only finish when other
// work has started (a wait that one thread at a time would never end: the test's time-out), never
// by timing.

#include <gtest/gtest.h>

#include <latch>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "cli/BatchJobs.h"

namespace kalivor::cli {
namespace {

// Every file waits until all four have started, and the first finishes last: four threads run them
// at once, and the results still come in the files' order, each after its Waiting.
TEST(BatchJobs, RunsFilesAtOnceAndHandsThemOverInTheirOrder) {
  std::latch allStarted(4);
  std::latch othersDone(3);
  std::mutex mutex;
  std::vector<std::string> events;
  RunInFileOrder<int>(
      4, 4,
      [&](int i) {
        allStarted.arrive_and_wait();
        if (i == 0)
          othersDone.wait();
        else
          othersDone.count_down();
        return i * 10;
      },
      [&](int i) {
        const std::lock_guard<std::mutex> lock(mutex);
        events.push_back("waiting " + std::to_string(i));
      },
      [&](int i, int Result) {
        const std::lock_guard<std::mutex> lock(mutex);
        events.push_back("deliver " + std::to_string(i) + " " + std::to_string(Result));
      });
  const std::vector<std::string> expected = {"waiting 0", "deliver 0 0",  "waiting 1", "deliver 1 10",
                                             "waiting 2", "deliver 2 20", "waiting 3", "deliver 3 30"};
  EXPECT_EQ(events, expected);
}

// One job, or one file, works on the calling thread, one file after the other.
TEST(BatchJobs, OneJobWorksOnTheCallingThread) {
  for (const auto& [count, jobs] : {std::pair{3, 1}, std::pair{1, 8}}) {
    std::vector<std::thread::id> threads;
    std::vector<int> delivered;
    RunInFileOrder<int>(
        count, jobs,
        [&](int i) {
          threads.push_back(std::this_thread::get_id());
          return i;
        },
        [](int) {}, [&](int, int Result) { delivered.push_back(Result); });
    EXPECT_EQ(threads, std::vector<std::thread::id>(static_cast<size_t>(count), std::this_thread::get_id()));
    EXPECT_EQ(delivered.size(), static_cast<size_t>(count));
  }
}

// An exception that leaves a file's work is raised on the calling thread in that file's turn: the
// files before it are handed over, those after it are not.
TEST(BatchJobs, AFailureOfTheWorkIsRaisedInItsTurn) {
  for (const int jobs : {1, 3}) {
    std::vector<int> delivered;
    try {
      RunInFileOrder<int>(
          6, jobs,
          [](int i) {
            if (i == 2) throw std::runtime_error("file 2");
            return i;
          },
          [](int) {}, [&](int, int Result) { delivered.push_back(Result); });
      ADD_FAILURE() << "no exception with " << jobs << " jobs";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "file 2");
    }
    EXPECT_EQ(delivered, (std::vector<int>{0, 1})) << jobs << " jobs";
  }
}

TEST(BatchJobs, DefaultIsOneJobPerProcessorWithinTheBounds) {
  const int jobs = DefaultJobCount();
  EXPECT_GE(jobs, 1);
  EXPECT_LE(jobs, kMaxJobs);
  const unsigned processors = std::thread::hardware_concurrency();
  if (processors > 0) {
    EXPECT_LE(jobs, static_cast<int>(processors));
  }
}

}  // namespace
}  // namespace kalivor::cli

#include "cli/BatchJobs.h"

#include <sched.h>

namespace kalivor::cli {

int DefaultJobCount() {
  // The processors the process may run on (taskset, a container's share), not all of the machine's.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  int count = 0;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) count = CPU_COUNT(&allowed);
  if (count < 1) count = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(count, 1, kMaxJobs);
}

}  // namespace kalivor::cli

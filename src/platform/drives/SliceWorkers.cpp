#include "platform/drives/SliceWorkers.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace platform::drives {

namespace {

constexpr std::size_t kMaxThreads = 4;
constexpr std::size_t kSlicesPerThread = 16;
constexpr std::size_t kSmallestSlice = 64;

std::size_t UsableCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
  return static_cast<std::size_t>(std::max(1, CPU_COUNT(&cores)));
}

// Blocks every signal on the calling thread while it lives, so that the threads it starts
// meanwhile are born with all of them blocked; the mask comes back when it ends.
class AllSignalsBlocked {
 public:
  AllSignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    blocked_ = pthread_sigmask(SIG_SETMASK, &all, &previous_) == 0;
  }
  ~AllSignalsBlocked() {
    if (blocked_) pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  bool blocked() const { return blocked_; }
  AllSignalsBlocked(const AllSignalsBlocked&) = delete;
  AllSignalsBlocked& operator=(const AllSignalsBlocked&) = delete;

 private:
  sigset_t previous_;
  bool blocked_ = false;
};

}  // namespace

void RunInSlices(std::size_t count, std::size_t parallelFrom, const std::function<void(std::size_t, std::size_t)>& work) {
  const std::size_t threads = count < parallelFrom ? 1 : std::min({kMaxThreads, UsableCores(), count});
  if (threads <= 1) {
    if (count > 0) work(0, count);
    return;
  }
  // Slices are handed out in turn rather than one per thread, so that a thread the host
  // keeps waiting (its cores busy with other work) takes fewer and nobody waits for it.
  const std::size_t slice = std::max(kSmallestSlice, count / (threads * kSlicesPerThread));
  std::atomic<std::size_t> next{0};
  const auto takeSlices = [&] {
    for (;;) {
      const std::size_t begin = next.fetch_add(slice, std::memory_order_relaxed);
      if (begin >= count) return;
      work(begin, std::min(count, begin + slice));
    }
  };
  std::vector<std::thread> helpers;
  helpers.reserve(threads - 1);
  {
    AllSignalsBlocked quiet;
    for (std::size_t i = 1; quiet.blocked() && i < threads; ++i) {
      try {
        helpers.emplace_back(takeSlices);
      } catch (const std::system_error&) {
        break;
      }
    }
  }
  takeSlices();
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace platform::drives

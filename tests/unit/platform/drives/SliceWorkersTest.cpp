// Work shared among a few threads: every item done once, signals left to the caller.

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/drives/SliceWorkers.h"

namespace drivetest {
namespace {

using platform::drives::RunInSlices;

constexpr std::size_t kParallelFrom = 100;

// Each item is in exactly one slice, below, at and well above the size for threads (an
// odd count, so that the slices cannot all be alike).
TEST(SliceWorkers, EveryItemIsDoneOnce) {
  for (const std::size_t count : {std::size_t{0}, std::size_t{1}, kParallelFrom - 1, kParallelFrom, std::size_t{100'003}}) {
    std::vector<std::atomic<int>> done(count);
    RunInSlices(count, kParallelFrom, [&](std::size_t begin, std::size_t end) {
      ASSERT_LE(begin, end);
      ASSERT_LE(end, count);
      for (std::size_t i = begin; i < end; ++i) done[i].fetch_add(1);
    });
    std::size_t wrong = 0;
    for (const auto& times : done) wrong += times.load() != 1;
    EXPECT_EQ(wrong, 0u) << count << " items";
  }
}

// Below the size for threads everything runs on the caller.
TEST(SliceWorkers, ASmallCountStaysOnTheCallingThread) {
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<bool> elsewhere{false};
  RunInSlices(kParallelFrom - 1, kParallelFrom, [&](std::size_t, std::size_t) {
    if (std::this_thread::get_id() != caller) elsewhere = true;
  });
  EXPECT_FALSE(elsewhere);
}

// The helpers run with every signal blocked, so that a signal for the process reaches the
// calling thread; the caller's own mask is as it was afterwards.
TEST(SliceWorkers, HelpersBlockEverySignalAndTheCallersMaskStays) {
  sigset_t usr2;
  sigemptyset(&usr2);
  sigaddset(&usr2, SIGUSR2);
  sigset_t before;
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &usr2, &before), 0);
  const std::thread::id caller = std::this_thread::get_id();
  std::mutex guard;
  std::set<std::thread::id> helpers;
  std::atomic<int> open{0};
  RunInSlices(100'000, kParallelFrom, [&](std::size_t, std::size_t) {
    if (std::this_thread::get_id() == caller) {  // slow, so that the helpers take slices too
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return;
    }
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGCHLD, SIGTSTP, SIGCONT, SIGUSR1})
      if (!sigismember(&mask, sig)) ++open;
    std::lock_guard<std::mutex> lock(guard);
    helpers.insert(std::this_thread::get_id());
  });
  EXPECT_EQ(open.load(), 0);
  sigset_t after;
  ASSERT_EQ(pthread_sigmask(SIG_SETMASK, &before, &after), 0);
  for (const int sig : {SIGINT, SIGTERM, SIGUSR1, SIGUSR2})
    EXPECT_EQ(sigismember(&after, sig) == 1, sig == SIGUSR2 || sigismember(&before, sig) == 1) << sig;
  cpu_set_t cores;
  if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 1) {
    EXPECT_FALSE(helpers.empty());
  }
}

}  // namespace
}  // namespace drivetest

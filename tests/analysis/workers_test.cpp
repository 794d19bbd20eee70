#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "analysis/workers.hpp"

namespace tamos {
namespace {

// A job that shares out `items` pieces of work through a counter, as the factorization does.
struct SharedJob {
  std::atomic<int> next{0}, done{0};
  std::mutex m;
  std::multiset<int> indices;
  void operator()(int t, int items) {
    {
      const std::lock_guard lock(m);
      indices.insert(t);
    }
    while (next.fetch_add(1) < items) done.fetch_add(1);
  }
};

// The helpers are kept from call to call: counts up and down, each call does all its work, every
// call runs index 0 on the caller and no index twice or out of range.
TEST(RunWorkers, EveryCallDoesAllItsWorkWithDistinctIndicesWhateverTheCount) {
  for (int round = 0; round < 40; ++round)
    for (int count : {1, 2, 8, 3}) {
      SharedJob job;
      const std::thread::id caller = std::this_thread::get_id();
      std::atomic<bool> zeroOnCaller{false};
      runWorkers(count, [&](int t) {
        if (t == 0) zeroOnCaller = std::this_thread::get_id() == caller;
        job(t, 5000);
      });
      ASSERT_EQ(job.done.load(), 5000) << "count " << count;
      EXPECT_TRUE(zeroOnCaller);
      const std::set<int> distinct(job.indices.begin(), job.indices.end());
      EXPECT_EQ(distinct.size(), job.indices.size());
      EXPECT_EQ(*distinct.begin(), 0);
      EXPECT_LT(*distinct.rbegin(), count);
    }
}

// Two callers at once: the second does not wait for the first's helpers and both finish.
TEST(RunWorkers, CallsFromTwoThreadsAtOnceBothFinish) {
  SharedJob a, b;
  std::atomic<int> inside{0};
  std::thread other([&] {
    runWorkers(4, [&](int t) {
      if (t == 0) {
        ++inside;
        while (inside.load() < 2) std::this_thread::yield(); // both calls under way together
      }
      a(t, 20000);
    });
  });
  runWorkers(4, [&](int t) {
    if (t == 0) {
      ++inside;
      while (inside.load() < 2) std::this_thread::yield();
    }
    b(t, 20000);
  });
  other.join();
  EXPECT_EQ(a.done.load(), 20000);
  EXPECT_EQ(b.done.load(), 20000);
}

// A forked child (as a death test is) inherits the pool but not its threads: it must start its
// own rather than wait for helpers that are not there.
TEST(RunWorkersDeathTest, AForkedChildStartsHelpersOfItsOwn) {
  runWorkers(4, [](int) {}); // the parent's helpers exist
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        SharedJob job;
        runWorkers(4, [&](int t) { job(t, 1000); });
        std::_Exit(job.done.load() == 1000 ? 3 : 4);
      },
      ::testing::ExitedWithCode(3), "");
}

} // namespace
} // namespace tamos

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "common/workers.hpp"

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

// The helpers of a pool are kept from call to call: counts up and down, each call does all its
// work, every call runs index 0 on the caller and no index twice or out of range. Without a pool
// the helpers are started for the call. Pools made and dropped one after another join their
// helpers (a pool left with sleeping helpers would hang or leak here).
TEST(RunWorkers, EveryCallDoesAllItsWorkWithDistinctIndicesWhateverTheCount) {
  for (int pools = 0; pools < 3; ++pools) {
    Workers pool;
    for (Workers *workers : {&pool, static_cast<Workers *>(nullptr)})
      for (int round = 0; round < 20; ++round)
        for (int count : {1, 2, 8, 3}) {
          SharedJob job;
          const std::thread::id caller = std::this_thread::get_id();
          std::atomic<bool> zeroOnCaller{false};
          runWorkers(workers, count, [&](int t) {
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
}

// A room keeps its slots while they are large enough, adds slots when more workers come and
// replaces them all when a call needs larger ones.
TEST(WorkerRoom, KeepsSlotsLargeEnoughAndReplacesThemForLargerCalls) {
  WorkerRoom room;
  ASSERT_EQ(room.reserve(2, 100), 2);
  const double *first = room.slot(0).data();
  const double *second = room.slot(1).data();
  EXPECT_EQ(room.slot(1).size(), 100U);
  room.slot(1)[99] = 7.0;
  ASSERT_EQ(room.reserve(3, 60), 3); // smaller slots asked for: the old ones serve, one more
  EXPECT_EQ(room.slot(0).data(), first);
  EXPECT_EQ(room.slot(1).data(), second);
  EXPECT_EQ(room.slot(1)[99], 7.0);
  EXPECT_EQ(room.slot(2).size(), 100U);
  ASSERT_EQ(room.reserve(1, 100), 1);
  EXPECT_EQ(room.slot(0).data(), first);
  ASSERT_EQ(room.reserve(2, 101), 2); // larger: new slots of the new size
  EXPECT_EQ(room.slot(0).size(), 101U);
  EXPECT_EQ(room.slot(1).size(), 101U);
}

// The room a call gives back is the one the next call borrows; a call made while another holds
// it borrows a room of its own, and the pool then keeps one of the two. Without a pool every call
// has its own.
TEST(WorkerRoom, ABorrowedRoomComesBackForTheNextCallAndIsNeverShared) {
  Workers pool;
  const double *kept = nullptr;
  {
    const BorrowedRoom room(&pool);
    ASSERT_EQ(room->reserve(2, 50), 2);
    kept = room->slot(1).data();
  }
  const double *other = nullptr;
  {
    const BorrowedRoom room(&pool);
    ASSERT_EQ(room->reserve(2, 50), 2);
    EXPECT_EQ(room->slot(1).data(), kept);
    const BorrowedRoom during(&pool);
    ASSERT_EQ(during->reserve(2, 50), 2);
    other = during->slot(1).data();
    EXPECT_NE(other, kept);
    EXPECT_NE(during->slot(0).data(), room->slot(0).data());
  }
  {
    const BorrowedRoom room(&pool);
    ASSERT_EQ(room->reserve(2, 50), 2);
    EXPECT_TRUE(room->slot(1).data() == kept || room->slot(1).data() == other);
  }
  const BorrowedRoom own(nullptr);
  ASSERT_EQ(own->reserve(1, 10), 1);
  EXPECT_EQ(own->slot(0).size(), 10U);
}

// The threads of a large job: the processors less those that other programs keep busy, where
// the load average counts the process's own threads too (the caller at least) and they are taken
// out of it.
TEST(JobThreads, OtherProgramsTakeProcessorsTheRunsOwnThreadsDoNot) {
  struct Case {
    int processors;
    double load, own;
    int threads;
  };
  for (const Case c :
       {Case{8, 0.0, 0.0, 8}, Case{8, 1.0, 1.0, 8}, Case{8, 1.4, 0.0, 8}, Case{8, 2.0, 0.2, 7},
        Case{8, 3.2, 1.0, 6}, Case{8, 3.6, 1.0, 5}, Case{8, 20.0, 1.0, 1}, Case{8, 7.5, 7.4, 8},
        Case{8, 9.6, 6.0, 4}, Case{8, 2.0, 3.0, 8}, Case{1, 5.0, 0.0, 1}, Case{0, 0.0, 0.0, 1}})
    EXPECT_EQ(threadsLeft(c.processors, c.load, c.own), c.threads)
        << c.processors << " " << c.load << " " << c.own;
}

// A run that keeps 8 threads busy for two minutes on a machine with nothing else to do: the
// system's load average, folded in every 5 seconds, climbs to about 8 (1 - exp(-2)) = 6.9, and
// counted as other programs it would leave the run 2 threads. Its own share, damped in from its
// processor time call by call (every 1.5 s here), is the same figure, and the run keeps its 8;
// with 3 other programs busy besides, it takes 5.
TEST(JobThreads, ALongRunOnEveryProcessorKeepsThemAll) {
  for (const int others : {0, 3}) {
    const double step = std::exp(-5.0 / 60);
    double system = 0, own = 0;
    for (int s = 1; s <= 24; ++s) system = system * step + (8 + others) * (1 - step);
    for (int c = 1; c <= 80; ++c) own = own * loadDecay(1.5) + 8 * (1 - loadDecay(1.5));
    EXPECT_NEAR(own, 8 * (1 - std::exp(-2.0)), 1e-9);
    EXPECT_NEAR(system - own, others * (1 - std::exp(-2.0)), 1e-9);
    EXPECT_EQ(threadsLeft(8, system, 1.0), others == 0 ? 2 : 1);
    EXPECT_EQ(threadsLeft(8, system, own), others == 0 ? 8 : 5);
  }
}

// A pool's own load: the processor time of the process since the last call, damped in. One
// thread busy for 0.2 s after a first call adds at most 1 - exp(-dt / 60) and, on a processor of
// its own, close to that.
TEST(JobThreads, APoolCountsItsProcessesProcessorTime) {
  Workers pool;
  const double start = pool.ownLoad();
  EXPECT_GE(start, 0.0);
  const auto t0 = std::chrono::steady_clock::now();
  const double cpu0 = static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
  volatile double x = 0;
  while (static_cast<double>(std::clock()) / CLOCKS_PER_SEC - cpu0 < 0.2) x = x + 1;
  const double own = pool.ownLoad();
  const double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const double full = 1 - std::exp(-dt / 60);
  EXPECT_GT(own - start * std::exp(-dt / 60), 0.0);
  // The busy loop took 0.2 s of processor time in dt; other threads of the test program are asleep.
  EXPECT_LE(own, start + 1.05 * full);
  EXPECT_GE(own, start * std::exp(-dt / 60) + 0.2 / dt * 0.9 * full);
}

// Two callers of one pool at once: the second does not wait for the first's helpers and both
// finish.
TEST(RunWorkers, CallsFromTwoThreadsAtOnceBothFinish) {
  Workers pool;
  SharedJob a, b;
  std::atomic<int> inside{0};
  std::thread other([&] {
    pool.run(4, [&](int t) {
      if (t == 0) {
        ++inside;
        while (inside.load() < 2) std::this_thread::yield(); // both calls under way together
      }
      a(t, 20000);
    });
  });
  pool.run(4, [&](int t) {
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
// own rather than wait for helpers that are not there, and may drop the pool without joining
// them. The parent's helpers have each served two calls before the fork, so that none of them
// is still starting up (and holding some lock of the C library) when the process is copied.
// The child is given a minute: a child that hangs fails the test instead of stalling the suite.
TEST(RunWorkers, AForkedChildStartsHelpersOfItsOwn) {
  auto pool = std::make_unique<Workers>();
  for (int round = 0; round < 2; ++round) {
    std::atomic<int> in{0};
    pool->run(4, [&](int t) {
      ++in;
      if (t == 0)
        for (int spin = 0; in.load() < 4 && spin < 20'000'000; ++spin) std::this_thread::yield();
    });
    ASSERT_EQ(in.load(), 4) << "a helper of the parent did not wake";
  }
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    SharedJob job;
    pool->run(4, [&](int t) { job(t, 1000); });
    pool.reset();
    std::_Exit(job.done.load() == 1000 ? 3 : 4);
  }
  int status = 0;
  pid_t waited = 0;
  for (int tick = 0; tick < 6000 && waited == 0; ++tick) {
    waited = waitpid(child, &status, WNOHANG);
    if (waited == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (waited == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the forked child did not finish within a minute";
  }
  ASSERT_EQ(waited, child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3) << "the child's call did not do all its work";
}

} // namespace
} // namespace tamos

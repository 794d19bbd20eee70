#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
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

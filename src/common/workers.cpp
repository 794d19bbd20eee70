#include "common/workers.hpp"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

namespace tamos {

namespace {

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The processor time of the process, every thread of it, in seconds.
double processorSeconds() {
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// Calls job(t) for t = 1..count - 1 on threads started for this call alone (as many as start).
void runOnNewThreads(int count, const std::function<void(int)> &job) {
  std::vector<std::thread> helpers;
  for (int t = 1; t < count; ++t) {
    try {
      helpers.emplace_back(job, t);
    } catch (...) {
      break;
    }
  }
  job(0);
  for (std::thread &h : helpers) h.join();
}

} // namespace

class Workers::Pool {
public:
  Pool() : owner_(getpid()) {}
  Pool(const Pool &) = delete;
  Pool &operator=(const Pool &) = delete;
  ~Pool() {
    {
      const std::lock_guard lock(m_);
      quit_ = true;
    }
    wake_.notify_all();
    for (std::thread &t : threads_) t.join();
  }

  // The process that started the threads (a forked child has none of them).
  pid_t owner() const { return owner_; }

  void run(int count, const std::function<void(int)> &job) {
    std::unique_lock busy(busy_, std::try_to_lock);
    if (!busy.owns_lock()) {
      runOnNewThreads(count, job);
      return;
    }
    {
      const std::lock_guard lock(m_);
      while (static_cast<int>(threads_.size()) < count - 1) {
        try {
          threads_.emplace_back([this, seen = generation_]() mutable { serve(seen); });
        } catch (...) {
          break;
        }
      }
      job_ = &job;
      open_ = std::min<int>(count - 1, static_cast<int>(threads_.size()));
      taken_ = 0;
      running_ = 0;
      ++generation_;
    }
    wake_.notify_all();
    job(0);
    std::unique_lock lock(m_);
    open_ = taken_; // helpers still asleep stay out of this call
    done_.wait(lock, [this] { return running_ == 0; });
    job_ = nullptr;
  }

private:
  void serve(std::uint64_t seen) {
    std::unique_lock lock(m_);
    for (;;) {
      wake_.wait(lock, [&] { return quit_ || (generation_ != seen && taken_ < open_); });
      if (quit_) return;
      seen = generation_;
      const int t = ++taken_;
      ++running_;
      const std::function<void(int)> *job = job_;
      lock.unlock();
      (*job)(t);
      lock.lock();
      if (--running_ == 0) done_.notify_one();
    }
  }

  const pid_t owner_;
  std::mutex busy_; // held by the call the helpers serve
  std::mutex m_;
  std::condition_variable wake_, done_;
  std::vector<std::thread> threads_;
  const std::function<void(int)> *job_ = nullptr;
  std::uint64_t generation_ = 0;
  int open_ = 0;    // helpers the current call takes
  int taken_ = 0;   // helpers that joined it
  int running_ = 0; // helpers in it now
  bool quit_ = false;
};

Workers::Workers()
    : pool_(std::make_unique<Pool>()), ownSince_(steadySeconds()), ownCpuAt_(processorSeconds()) {}

Workers::~Workers() {
  // A forked child (a death test) inherits the pool but not its threads, which it could neither
  // wake nor join: it leaves them to the parent.
  if (pool_->owner() != getpid()) static_cast<void>(pool_.release());
}

void Workers::run(int count, const std::function<void(int)> &job) {
  if (count <= 1) {
    job(0);
    return;
  }
  if (pool_->owner() != getpid()) {
    runOnNewThreads(count, job);
    return;
  }
  pool_->run(count, job);
}

std::unique_ptr<WorkerRoom> Workers::takeRoom() {
  const std::lock_guard lock(roomLock_);
  return room_ != nullptr ? std::move(room_) : std::make_unique<WorkerRoom>();
}

void Workers::giveRoom(std::unique_ptr<WorkerRoom> room) {
  const std::lock_guard lock(roomLock_);
  if (room_ == nullptr) room_ = std::move(room);
}

int WorkerRoom::reserve(int count, std::size_t words) {
  if (words > words_) {
    slots_.clear(); // before the larger ones are made
    words_ = words;
  }
  while (static_cast<int>(slots_.size()) < count) {
    auto *p = static_cast<double *>(std::malloc(std::max<std::size_t>(words_, 1) * sizeof(double)));
    if (p == nullptr) break;
    slots_.emplace_back(p);
  }
  return std::min(count, static_cast<int>(slots_.size()));
}

double Workers::ownLoad() {
  const std::lock_guard lock(loadLock_);
  const double now = steadySeconds(), cpu = processorSeconds();
  const double dt = now - ownSince_;
  if (dt > 0) {
    const double e = loadDecay(dt);
    ownLoad_ = ownLoad_ * e + std::max(0.0, cpu - ownCpuAt_) / dt * (1 - e);
  }
  ownSince_ = now;
  ownCpuAt_ = cpu;
  return ownLoad_;
}

double loadDecay(double seconds) {
  return std::exp(-seconds / 60.0);
}

int threadsLeft(int processors, double load, double own) {
  // The caller is running now and counts as at least one of the process's own threads: a run
  // that has just started is not yet in the average, which still holds programs that have ended.
  const double others = std::max(0.0, load - std::max(own, 1.0));
  return static_cast<int>(
      std::clamp<std::int64_t>(std::llround(processors - others), 1, std::max(processors, 1)));
}

int jobThreads(Workers *workers, int requested, bool large) {
  if (requested > 0) return requested;
  if (workers != nullptr && workers->fixedThreads() > 0) return workers->fixedThreads();
  if (!large) return 1;
  std::int64_t t = std::thread::hardware_concurrency();
  double load[1];
  if (getloadavg(load, 1) == 1)
    t = threadsLeft(static_cast<int>(t), load[0], workers != nullptr ? workers->ownLoad() : 1.0);
  if (const char *cap = std::getenv("TAMOS_THREADS")) {
    const long c = std::strtol(cap, nullptr, 10);
    if (c > 0) t = std::min<std::int64_t>(t, c);
  }
  return static_cast<int>(std::max<std::int64_t>(t, 1));
}

void runWorkers(Workers *workers, int count, const std::function<void(int)> &job) {
  if (workers != nullptr) {
    workers->run(count, job);
    return;
  }
  if (count <= 1) {
    job(0);
    return;
  }
  runOnNewThreads(count, job);
}

} // namespace tamos

// Helper threads of the skyline solver, kept from one call to the next: starting a thread costs
// a good part of a millisecond (and more where its processor was asleep), a real share of a
// factorization that itself takes tens of milliseconds, and an analysis factorizes many times.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace tamos {

// Memory that the workers of a job keep from one call to the next: a slot of doubles for each
// worker. Fresh memory costs a system call to map and a page fault for every page its worker
// first touches, which on a factorization of some milliseconds is a real share when every call
// pays it again.
class WorkerRoom {
public:
  // Makes at least count slots of at least `words` doubles each, keeping the slots of earlier
  // calls where they are large enough; gives the number of slots there are, fewer than count
  // (maybe none) where memory ran out. What the slots held is left as it was.
  int reserve(int count, std::size_t words);
  // Slot t < reserve(...), of the size of the room's slots (at least the words asked for).
  std::span<double> slot(int t) const {
    return {slots_[static_cast<std::size_t>(t)].get(), words_};
  }

private:
  // From malloc, which fails quietly: the run's handler of a failed new stops the run, and a slot
  // that cannot be made only leaves its worker out.
  struct Free {
    void operator()(double *p) const { std::free(p); }
  };
  std::vector<std::unique_ptr<double[], Free>> slots_;
  std::size_t words_ = 0;
};

// A pool of helper threads. The helpers are started on first use, sleep between calls and are
// joined when the pool is destroyed; they hold nothing of the model. The run context owns the
// one pool of a run and hands it to the routines that factorize or clear the stiffness and to the
// passes over the elements.
class Workers {
public:
  Workers();
  ~Workers();
  Workers(const Workers &) = delete;
  Workers &operator=(const Workers &) = delete;

  // Runs job(t) on the calling thread (t = 0) and on up to count - 1 helpers (t = 1, 2, ...),
  // and returns when every call has returned. A helper that cannot be started, or that has not
  // yet woken when job(0) returns, does not take part: the job shares its work out itself, so
  // that any number of calls does it all. A call made while another one is under way (from
  // another thread), or in a forked child of the process that started the helpers, runs on
  // threads started for the time of the call.
  void run(int count, const std::function<void(int)> &job);

  // The room kept with the pool, taken for the time of one call and given back after it (see
  // BorrowedRoom). While a call holds it, another one is given an empty room of its own.
  std::unique_ptr<WorkerRoom> takeRoom();
  void giveRoom(std::unique_ptr<WorkerRoom> room);

  // Memory that another kind of job keeps with the pool from call to call: an object of a type
  // derived from Kept, one per type. take<T>() gives the kept one, or a new one when there is none
  // (or another call holds it); give() keeps it for the next call.
  struct Kept {
    virtual ~Kept() = default;
  };
  template <class T> std::unique_ptr<T> take() {
    const std::lock_guard lock(roomLock_);
    for (auto &k : kept_)
      if (auto *p = dynamic_cast<T *>(k.get())) {
        static_cast<void>(k.release());
        std::erase(kept_, nullptr);
        return std::unique_ptr<T>(p);
      }
    return std::make_unique<T>();
  }
  void give(std::unique_ptr<Kept> k) {
    const std::lock_guard lock(roomLock_);
    kept_.push_back(std::move(k));
  }

  // Every job of the pool on exactly n threads (n > 0), whatever its size and whatever other
  // programs run; 0, the default, lets each job choose (jobThreads). For tests and measurements.
  void fixThreads(int n) { fixed_ = n; }
  int fixedThreads() const { return fixed_; }

  // The process's own share of the load average of the last minute, brought up to now: the
  // processor time the process took since the last call, over the time passed, damped in as the
  // system damps the number of runnable threads into its load average.
  double ownLoad();

private:
  class Pool;
  std::unique_ptr<Pool> pool_;
  std::mutex roomLock_;
  std::unique_ptr<WorkerRoom> room_;
  std::vector<std::unique_ptr<Kept>> kept_;
  int fixed_ = 0;
  std::mutex loadLock_;
  double ownLoad_ = 0.0;
  double ownSince_; // seconds of the steady clock at the last call (the pool's start at first)
  double ownCpuAt_; // the process's processor seconds then
};

// The load average's damping of a mean over `seconds`: the system folds the number of runnable
// threads into its one-minute load average every few seconds as load * e + n * (1 - e), and over
// many such steps that is e = exp(-seconds / 60).
double loadDecay(double seconds);

// The threads of a large job on `processors` processors when the load average of the last minute
// is `load`, of which `own` is the process's own (Workers::ownLoad), taken as at least 1 (the
// caller): the processors that other programs keep busy are left to them (a worker that waits for
// a processor makes the others wait), the process's own threads are not counted against it. At
// least 1, at most processors.
int threadsLeft(int processors, double load, double own);

// The threads a job takes: `requested` when it is above 0; otherwise the fixed count of the
// pool, when it has one; otherwise 1 for a job that is not `large`, and for a large one a thread
// per processor, less the processors that other programs keep busy (threadsLeft: the load average
// of the last minute less the pool's process's own share of it), at most TAMOS_THREADS when that
// is set to a positive number. At least 1.
int jobThreads(Workers *workers, int requested, bool large);

// The room of a pool for the time of one call, given back when it goes out of scope; with no
// pool, a room for the call alone.
class BorrowedRoom {
public:
  explicit BorrowedRoom(Workers *workers)
      : workers_(workers),
        room_(workers != nullptr ? workers->takeRoom() : std::make_unique<WorkerRoom>()) {}
  ~BorrowedRoom() {
    if (workers_ != nullptr) workers_->giveRoom(std::move(room_));
  }
  BorrowedRoom(const BorrowedRoom &) = delete;
  BorrowedRoom &operator=(const BorrowedRoom &) = delete;
  WorkerRoom *operator->() const { return room_.get(); }

private:
  Workers *workers_;
  std::unique_ptr<WorkerRoom> room_;
};

// As Workers::run on workers; with no workers, on threads started for the time of the call.
void runWorkers(Workers *workers, int count, const std::function<void(int)> &job);

} // namespace tamos

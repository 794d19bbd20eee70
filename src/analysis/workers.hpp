// Helper threads of the skyline solver, kept from one call to the next: starting a thread costs
// a good part of a millisecond (and more where its processor was asleep), a real share of a
// factorization that itself takes tens of milliseconds, and an analysis factorizes many times.
#pragma once

#include <functional>
#include <memory>

namespace tamos {

// A pool of helper threads. The helpers are started on first use, sleep between calls and are
// joined when the pool is destroyed; they hold nothing of the model. The run context owns the
// one pool of a run and hands it to the routines that factorize or clear the stiffness.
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

private:
  class Pool;
  std::unique_ptr<Pool> pool_;
};

// As Workers::run on workers; with no workers, on threads started for the time of the call.
void runWorkers(Workers *workers, int count, const std::function<void(int)> &job);

} // namespace tamos

// Helper threads of the skyline solver, kept from one call to the next: starting a thread costs
// a good part of a millisecond (and more where its processor was asleep), a real share of a
// factorization that itself takes tens of milliseconds, and an analysis factorizes many times.
#pragma once

#include <functional>

namespace tamos {

// Runs job(t) on the calling thread (t = 0) and on up to count - 1 helper threads (t = 1, 2,
// ...), and returns when every call has returned. A helper that cannot be started, or that has
// not yet woken when job(0) returns, does not take part: the job shares its work out itself, so
// that any number of calls does it all. The helpers are started on first use, sleep between
// calls and are joined when the program ends; they hold nothing of the model. A call made while
// another one is under way (from another thread) starts helpers of its own for the time of the
// call.
void runWorkers(int count, const std::function<void(int)> &job);

} // namespace tamos

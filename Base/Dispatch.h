#pragma once
// The blocking parallel loop of tile- and row-parallel operations: runs
// fn(i) once for every i in 0..count-1, in parallel, and returns when every
// index has run. An exception thrown by fn, on any thread, stops the indices
// not yet begun and is thrown again on the caller once the running ones have
// ended, the first one only, so that the caller's catch holds. All loops share one pool of workers, one
// fewer than the usable cores (the caller works too), started when a loop
// wants them and ended after idling for a few seconds; a loop uses no more
// threads than tbb::global_control's max_allowed_parallelism allows, the
// limit benchmarks and tests set. A loop may run loops of its own.

#include <cstddef>
#include <functional>

namespace Dispatch {

void apply(size_t count, const std::function<void(size_t)>& fn);

// Wakes the workers that a loop of count indices about to be run would
// take, so that they wake while the caller still plans it; they wait for it,
// spinning, for a short while. For a caller whose planning takes about as
// long as waking them.
void prepare(size_t count);

// While one lives on a thread, apply() called on that thread runs its loop
// right there, one index after another. For work already spread one item a
// worker over every core (an export rendering a panel on each): a nested
// parallel loop there only adds hand-overs and workers spinning for work.
class SerialScope {
public:
    SerialScope();
    ~SerialScope();
    SerialScope(const SerialScope&) = delete;
    SerialScope& operator=(const SerialScope&) = delete;

private:
    bool m_outer;
};

// The same for jobs whose progress is shown: fn runs on worker threads while
// the calling thread calls finished(n) each time the number n of indices
// done has risen (n ends at count), and returns once every index has run.
// Suits jobs of a file each, where a step per job is worth reporting. An
// exception of fn ends the loop as apply's does: finished is called no more,
// and the first exception is thrown on the caller.
void applyWatched(size_t count, const std::function<void(size_t)>& fn, const std::function<void(size_t)>& finished);

} // namespace Dispatch

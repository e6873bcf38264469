#pragma once
// Parallel: the engine's worker pool. Passes over many independent items (crowd agents,
// animators, drawables) hand their loop to ParallelFor, which cuts [0, count) into chunks and
// runs them on the workers.
//
// Rules
// - A pass given to ParallelFor may write only what belongs to its own items (per-item state);
//   anything shared is merged afterwards on the calling thread, in item order. Done so, a pass
//   gives the same result, bit for bit, with any number of workers.
// - `worker` is the index of the thread running a chunk, 0 .. WorkerCount() - 1, for per-worker
//   scratch (query objects, buffers); never for deciding a result.
// - With one worker (or a count below the grain) everything runs on the calling thread, in order.
// - ParallelFor is called from the main thread only (not from inside another ParallelFor).

#include <cstddef>
#include <functional>

namespace vx {

// Threads the passes may use, the calling thread included (>= 1).
int WorkerCount();
// Sets the number of workers: 1 runs everything on the calling thread; 0 or less takes the
// VEXILLA_THREADS environment variable, or one per core when that is unset or invalid.
void SetWorkerCount(int workers);
// The count SetWorkerCount(0) would choose.
int DefaultWorkerCount();

// Runs fn(begin, end, worker) over chunks of [0, count) of at least `grain` items.
void ParallelFor(size_t count, size_t grain, const std::function<void(size_t begin, size_t end, int worker)>& fn);

}  // namespace vx

/*
 * Runs loops over index ranges on a TBB arena that is built on first use and rebuilt when the
 * worker count changes; small loops and single-worker setups stay on the calling thread.
 */
#include "engine/core/Parallel.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <thread>

namespace vx {

namespace {
int gWorkers = 0;                           // 0: not chosen yet
std::unique_ptr<tbb::task_arena> gArena;    // the pool of gWorkers threads (none for one worker)

void MakeArena() {
    gArena.reset();
    if (gWorkers > 1) gArena = std::make_unique<tbb::task_arena>(gWorkers);
}
}  // namespace

int DefaultWorkerCount() {
    if (const char* env = std::getenv("VEXILLA_THREADS")) {
        char* end = nullptr;
        const long n = std::strtol(env, &end, 10);
        // The whole text must be a number from 1 to 1024: "8" is taken, while "8x", "0" and an
        // empty value fall through to the core count.
        if (end != env && *end == '\0' && n >= 1 && n <= 1024) return static_cast<int>(n);
    }
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

int WorkerCount() {
    if (gWorkers <= 0) {
        gWorkers = DefaultWorkerCount();
        MakeArena();
    }
    return gWorkers;
}

void SetWorkerCount(int workers) {
    const int n = workers >= 1 ? workers : DefaultWorkerCount();
    if (n == gWorkers) return;
    gWorkers = n;
    MakeArena();
}

void ParallelFor(size_t count, size_t grain, const std::function<void(size_t, size_t, int)>& fn) {
    if (count == 0) return;
    grain = std::max<size_t>(grain, 1);
    // WorkerCount goes first because it creates the arena on first use.
    if (WorkerCount() <= 1 || count <= grain || !gArena) {
        fn(0, count, 0);
        return;
    }
    gArena->execute([&] {
        tbb::parallel_for(tbb::blocked_range<size_t>(0, count, grain), [&](const tbb::blocked_range<size_t>& r) {
            // The clamp keeps the index within per-worker scratch of gWorkers entries.
            const int worker = std::clamp(tbb::this_task_arena::current_thread_index(), 0, gWorkers - 1);
            fn(r.begin(), r.end(), worker);
        });
    });
}

}  // namespace vx

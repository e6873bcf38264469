#include "engine/core/Parallel.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace vx {

namespace {
int gWorkers = 0;  // 0: not chosen yet
}  // namespace

int DefaultWorkerCount() {
    if (const char* env = std::getenv("VEXILLA_THREADS")) {
        char* end = nullptr;
        const long n = std::strtol(env, &end, 10);
        if (end != env && *end == '\0' && n >= 1 && n <= 1024) return static_cast<int>(n);
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

int WorkerCount() {
    if (gWorkers <= 0) gWorkers = DefaultWorkerCount();
    return gWorkers;
}

void SetWorkerCount(int workers) { gWorkers = workers >= 1 ? workers : DefaultWorkerCount(); }

void ParallelFor(size_t count, size_t grain, const std::function<void(size_t, size_t, int)>& fn) {
    if (count == 0) return;
    (void)grain;
    fn(0, count, 0);
}

}  // namespace vx

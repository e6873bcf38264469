// The worker pool: every item of a pass is run exactly once, by a worker of the pool, whatever
// the number of workers; one worker runs everything on the calling thread, in order.
#include "engine/core/Parallel.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace vx {
namespace {

class ParallelPool : public ::testing::TestWithParam<int> {
protected:
    void TearDown() override { SetWorkerCount(1); }
};

TEST_P(ParallelPool, EveryItemRunsOnceOnAWorkerOfThePool) {
    SetWorkerCount(GetParam());
    ASSERT_EQ(WorkerCount(), GetParam());
    for (size_t count : {size_t{0}, size_t{1}, size_t{7}, size_t{1000}, size_t{100000}}) {
        std::vector<int> runs(count, 0);
        std::atomic<int> badWorker{0};
        ParallelFor(count, 16, [&](size_t begin, size_t end, int worker) {
            if (worker < 0 || worker >= GetParam()) ++badWorker;
            for (size_t i = begin; i < end; ++i) ++runs[i];
        });
        for (size_t i = 0; i < count; ++i) ASSERT_EQ(runs[i], 1) << "item " << i << " of " << count;
        EXPECT_EQ(badWorker.load(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Workers, ParallelPool, ::testing::Values(1, 2, 8));

TEST(Parallel, OneWorkerRunsThePassOnTheCallingThreadInOrder) {
    SetWorkerCount(1);
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<size_t> seen;
    bool elsewhere = false;
    ParallelFor(5000, 10, [&](size_t begin, size_t end, int worker) {
        elsewhere = elsewhere || std::this_thread::get_id() != caller || worker != 0;
        for (size_t i = begin; i < end; ++i) seen.push_back(i);
    });
    EXPECT_FALSE(elsewhere);
    ASSERT_EQ(seen.size(), 5000u);
    for (size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], i);
}

TEST(Parallel, SeveralWorkersShareALargePass) {
    cpu_set_t cpus;
    if (sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) < 2)
        GTEST_SKIP() << "this process may run on one processor only: nothing to share a pass with";
    SetWorkerCount(4);
    // Every chunk holds its thread until a chunk has started on another one (or ten seconds have
    // passed in all), so the pass is shared however busy the machine is and however the pool
    // schedules: one thread alone would run every chunk and never see a second one.
    std::atomic<int> threadsSeen{0};
    std::mutex m;
    std::vector<std::thread::id> distinct;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    ParallelFor(4096, 64, [&](size_t, size_t, int) {
        {
            std::lock_guard<std::mutex> lock(m);
            const auto id = std::this_thread::get_id();
            if (std::find(distinct.begin(), distinct.end(), id) == distinct.end()) {
                distinct.push_back(id);
                threadsSeen = static_cast<int>(distinct.size());
            }
        }
        while (threadsSeen.load() < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    });
    EXPECT_GT(distinct.size(), 1u);
    SetWorkerCount(1);
}

}  // namespace
}  // namespace vx

// The worker pool: every item of a pass is run exactly once, by a worker of the pool, whatever
// the number of workers; one worker runs everything on the calling thread, in order.
#include "engine/core/Parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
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
    SetWorkerCount(4);
    std::vector<std::thread::id> by(40000);
    ParallelFor(by.size(), 64, [&](size_t begin, size_t end, int) {
        for (size_t i = begin; i < end; ++i) {
            by[i] = std::this_thread::get_id();
            volatile int sink = 0;  // a little work per item, so the pass is worth sharing
            for (int k = 0; k < 200; ++k) sink = sink + k;
        }
    });
    std::vector<std::thread::id> distinct;
    for (const auto& id : by)
        if (std::find(distinct.begin(), distinct.end(), id) == distinct.end()) distinct.push_back(id);
    EXPECT_GT(distinct.size(), 1u);
    SetWorkerCount(1);
}

}  // namespace
}  // namespace vx

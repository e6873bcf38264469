// The indexed target search against the full scan: on many random layouts, orders, ranges and
// fight states, every search must choose the same target at the same distance and pair exactly
// the same enemies, in the same order, as the scan of the list does.

#include "game/battle/TargetGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

using battle::EntryState;
using battle::SearchResult;
using battle::TargetGrid;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// One side's list as the search sees it, plus what searches write into its soldiers.
struct SideModel {
    std::vector<vx::Vec3> pos;
    std::vector<uint8_t> alive;    // still in the list
    std::vector<uint8_t> gone;     // in the list but destroyed (its reference reads empty)
    std::vector<uint8_t> inFight;
    std::vector<int> partner;      // searcher that paired it last, -1 none
    std::vector<float> partnerDistance;

    size_t Size() const { return pos.size(); }
    void Add(vx::Vec3 p, bool fighting) {
        pos.push_back(p);
        alive.push_back(1);
        gone.push_back(0);
        inFight.push_back(fighting ? 1 : 0);
        partner.push_back(-1);
        partnerDistance.push_back(kInf);
    }
    EntryState State(size_t i) const {
        if (gone[i]) return EntryState::Gone;
        return inFight[i] ? EntryState::Engaged : EntryState::Free;
    }
    bool operator==(const SideModel&) const = default;
};

enum class Layout { Uniform, Formation, Lattice, SamePoint, Clusters, Ring };

const char* Name(Layout l) {
    switch (l) {
        case Layout::Uniform: return "uniform";
        case Layout::Formation: return "formation";
        case Layout::Lattice: return "lattice";
        case Layout::SamePoint: return "same point";
        case Layout::Clusters: return "clusters";
        case Layout::Ring: return "ring";
    }
    return "?";
}

vx::Vec3 RandomPoint(std::mt19937& rng, Layout layout, size_t i, size_t n) {
    std::uniform_real_distribution<float> u(-80.0f, 80.0f);
    std::uniform_int_distribution<int> lattice(-6, 6);
    std::uniform_real_distribution<float> h(0.0f, 3.0f);
    switch (layout) {
        case Layout::Uniform: return {u(rng), h(rng), u(rng)};
        case Layout::Formation: {
            // Rows of a block, in registration order, a little jitter.
            const size_t cols = std::max<size_t>(1, static_cast<size_t>(std::sqrt(2.0 * n)));
            std::uniform_real_distribution<float> j(-0.3f, 0.3f);
            return {static_cast<float>(i % cols) * 2.0f - static_cast<float>(cols) + j(rng), 0.5f,
                    20.0f + static_cast<float>(i / cols) * 2.0f + j(rng)};
        }
        case Layout::Lattice:  // whole numbers: many equal distances and exact duplicates
            return {static_cast<float>(lattice(rng)), 0.0f, static_cast<float>(lattice(rng))};
        case Layout::SamePoint: return {3.0f, 0.0f, 4.0f};
        case Layout::Clusters: {
            std::uniform_int_distribution<int> c(0, 3);
            std::normal_distribution<float> g(0.0f, 2.0f);
            const float cx = static_cast<float>(c(rng)) * 30.0f - 45.0f;
            return {cx + g(rng), 0.0f, g(rng)};
        }
        case Layout::Ring: {
            // Sixteen spokes, consecutive slots on one spoke, nearly equal distances from the
            // centre: bucket boxes are almost points, so their bounds are tested to the last digits.
            std::uniform_int_distribution<int> k(0, 20);
            const float r = 10.0f + static_cast<float>(k(rng)) * 2e-6f;
            const float t = static_cast<float>(i * 16 / std::max<size_t>(n, 1)) * 0.3926991f;
            return {r * std::cos(t), 0.0f, r * std::sin(t)};
        }
    }
    return {};
}

float RandomRange(std::mt19937& rng) {
    static const float kRanges[] = {0.0f, 0.5f, 3.0f, 10.0f, 10.00002f, 30.0f, 60.0f, 1000.0f, kInf};
    std::uniform_int_distribution<size_t> pick(0, std::size(kRanges) - 1);
    return kRanges[pick(rng)];
}

uint8_t Hint(const SideModel& s, size_t i) { return s.alive[i] && !s.gone[i] && !s.inFight[i] ? 1 : 0; }

void Rebuild(TargetGrid& grid, const SideModel& s) {
    std::vector<uint8_t> hint(s.Size());
    for (size_t i = 0; i < s.Size(); ++i) hint[i] = Hint(s, i);
    grid.Build(s.pos.data(), s.alive.data(), hint.data(), s.Size());
}

// Runs one search on both copies; returns false (with a message) at the first difference.
::testing::AssertionResult SearchBoth(SideModel& scanSide, SideModel& gridSide, TargetGrid& grid, int searcher,
                                      vx::Vec3 me, float range) {
    std::vector<size_t> scanPairs, gridPairs;
    const SearchResult a = battle::FullScanSearch(
        scanSide.pos.data(), scanSide.alive.data(), scanSide.Size(), me, range,
        [&](size_t i) { return scanSide.State(i); },
        [&](size_t i, float d) {
            scanPairs.push_back(i);
            scanSide.partner[i] = searcher;
            scanSide.partnerDistance[i] = d;
            scanSide.inFight[i] = 1;
        });
    const SearchResult b = grid.Search(
        me, range, [&](size_t i) { return gridSide.State(i); },
        [&](size_t i, float d) {
            gridPairs.push_back(i);
            gridSide.partner[i] = searcher;
            gridSide.partnerDistance[i] = d;
            gridSide.inFight[i] = 1;
        });
    if (!(a == b))
        return ::testing::AssertionFailure() << "target: scan slot " << a.slot << " at " << a.distance << " paired "
                                             << a.paired << ", grid slot " << b.slot << " at " << b.distance
                                             << " paired " << b.paired;
    if (scanPairs != gridPairs)
        return ::testing::AssertionFailure() << "pairings differ: scan " << scanPairs.size() << ", grid "
                                             << gridPairs.size();
    if (!(scanSide == gridSide)) return ::testing::AssertionFailure() << "soldier states differ";
    return ::testing::AssertionSuccess();
}

// A random battle's worth of searches over one side, with soldiers freed, engaged, dying and
// joining between them, and the index rebuilt now and then as a new frame would.
void RunScenario(uint32_t seed, Layout layout, size_t count) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", layout " + Name(layout) + ", " + std::to_string(count) +
                 " enemies");
    std::mt19937 rng(seed);
    std::bernoulli_distribution fighting(0.3);
    SideModel side;
    for (size_t i = 0; i < count; ++i) side.Add(RandomPoint(rng, layout, i, count), fighting(rng));
    SideModel gridSide = side;
    TargetGrid grid;
    Rebuild(grid, gridSide);

    std::uniform_int_distribution<int> event(0, 9);
    for (int step = 0; step < 120; ++step) {
        const size_t n = side.Size();
        std::uniform_int_distribution<size_t> any(0, n ? n - 1 : 0);
        switch (n ? event(rng) : 9) {
            case 0: {  // an enemy is freed (its target died, or its own search found nobody)
                const size_t j = any(rng);
                side.inFight[j] = gridSide.inFight[j] = 0;
                grid.SetFreeHint(j, true);
                break;
            }
            case 1: {  // an enemy's own search engaged it: no notice needed
                const size_t j = any(rng);
                side.inFight[j] = gridSide.inFight[j] = 1;
                break;
            }
            case 2: {  // an enemy leaves the list
                const size_t j = any(rng);
                side.alive[j] = gridSide.alive[j] = 0;
                grid.Remove(j);
                break;
            }
            case 3: {  // an enemy is destroyed but still listed: its reference reads empty
                const size_t j = any(rng);
                side.gone[j] = gridSide.gone[j] = 1;
                break;
            }
            case 4: {  // a new frame: everyone moved a little, someone joined
                std::normal_distribution<float> move(0.0f, 0.7f);
                for (size_t i = 0; i < n; ++i) {
                    const vx::Vec3 d(move(rng), 0.0f, move(rng));
                    side.pos[i] += d;
                    gridSide.pos[i] += d;
                }
                const vx::Vec3 p = RandomPoint(rng, layout, n, count + 1);
                side.Add(p, false);
                gridSide.Add(p, false);
                Rebuild(grid, gridSide);
                break;
            }
            default:
                break;
        }
        // The searcher stands among or near the enemies; sometimes exactly on one of them.
        vx::Vec3 me = layout == Layout::Ring ? vx::Vec3(0.0f)
                      : RandomPoint(rng, layout == Layout::Formation ? Layout::Uniform : layout, 0, count);
        if (n && event(rng) == 0) me = side.pos[any(rng)];
        const float range = RandomRange(rng);
        ASSERT_TRUE(SearchBoth(side, gridSide, grid, step, me, range)) << "step " << step << ", range " << range;
    }
}

TEST(TargetGrid, MatchesTheFullScanOnRandomLayouts) {
    const Layout layouts[] = {Layout::Uniform, Layout::Formation, Layout::Lattice, Layout::SamePoint,
                              Layout::Clusters, Layout::Ring};
    const size_t counts[] = {1, 7, 8, 9, 40, 257, 900};
    uint32_t seed = 1;
    for (Layout layout : layouts)
        for (size_t count : counts)
            for (int rep = 0; rep < 4; ++rep) RunScenario(seed++, layout, count);
}

TEST(TargetGrid, EmptyAndDegenerateSides) {
    TargetGrid grid;
    grid.Build(nullptr, nullptr, nullptr, 0);
    int pairs = 0;
    auto none = [](size_t) { return EntryState::Free; };
    auto count = [&](size_t, float) { ++pairs; };
    EXPECT_EQ(grid.Search({0, 0, 0}, 60.0f, none, count).slot, -1);

    // One enemy exactly at the searcher: distance 0 is in any positive range, not in range 0.
    const vx::Vec3 p{1.0f, 2.0f, 3.0f};
    const uint8_t yes = 1;
    grid.Build(&p, &yes, &yes, 1);
    EXPECT_EQ(grid.Search(p, 0.0f, none, count).slot, -1);
    const SearchResult r = grid.Search(p, 0.001f, none, count);
    EXPECT_EQ(r.slot, 0);
    EXPECT_EQ(r.distance, 0.0f);
    EXPECT_TRUE(r.paired);
    EXPECT_EQ(pairs, 1);
    // Paired now: the next search finds it only in the second pass, without pairing.
    const SearchResult again = grid.Search(p, 0.001f, [](size_t) { return EntryState::Engaged; }, count);
    EXPECT_EQ(again.slot, 0);
    EXPECT_FALSE(again.paired);
    EXPECT_EQ(pairs, 1);
}

TEST(TargetGrid, ANoticeOfFreedomIsNeededOnlyForFreedEntries) {
    // Two enemies; the nearer one was engaged when the index was built and is freed later.
    const vx::Vec3 pos[] = {{10, 0, 0}, {2, 0, 0}};
    const uint8_t alive[] = {1, 1};
    uint8_t fighting[] = {0, 1};
    const uint8_t hint[] = {1, 0};
    TargetGrid grid;
    grid.Build(pos, alive, hint, 2);
    auto state = [&](size_t i) { return fighting[i] ? EntryState::Engaged : EntryState::Free; };
    std::vector<size_t> paired;
    auto pair = [&](size_t i, float) { paired.push_back(i); };

    fighting[1] = 0;
    grid.SetFreeHint(1, true);
    const SearchResult r = grid.Search({0, 0, 0}, 60.0f, state, pair);
    EXPECT_EQ(r.slot, 1);
    EXPECT_EQ(paired, (std::vector<size_t>{0, 1}));  // both records of the list order
}

TEST(TargetGrid, SearchesInAFormationSkipMostOfTheSide) {
    // A block of 4000 in rows, searched from in front of it: the walk must stay near the answer.
    SideModel side;
    std::mt19937 rng(7);
    for (size_t i = 0; i < 4000; ++i) side.Add(RandomPoint(rng, Layout::Formation, i, 4000), false);
    TargetGrid grid;
    Rebuild(grid, side);
    const size_t buckets = (side.Size() + TargetGrid::kBucket - 1) / TargetGrid::kBucket;
    for (float x : {-60.0f, 0.0f, 35.0f}) {
        SideModel copy = side;
        const SearchResult r = grid.Search({x, 0.5f, 0.0f}, 60.0f, [&](size_t i) { return copy.State(i); },
                                           [&](size_t i, float) { copy.inFight[i] = 1; });
        EXPECT_GE(r.slot, 0);
        EXPECT_LT(grid.GetLastVisits(), buckets / 10) << "searcher at x " << x;
    }
}

}  // namespace

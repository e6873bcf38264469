// The battle's statistics on their own: start and end once, samples in time, the fallen by type.
#include "game/battle/BattleStatistics.h"

#include "game/core/Ranks.h"

#include <gtest/gtest.h>

namespace {

TEST(BattleStatisticsTest, SamplesFollowTheBattleFromItsStartToItsEndOnly) {
    BattleStatistics stats;
    stats.Sample(1.0, 9, 9);  // before the start: nothing
    EXPECT_TRUE(stats.Strength().empty());
    EXPECT_EQ(stats.Duration(5.0), 0.0);
    stats.Begin(2.0, 10, 8);
    stats.Begin(3.0, 1, 1);  // once only
    stats.Sample(3.0, 9, 8);
    stats.Sample(3.0, 9, 7);  // the same moment again replaces it
    // Measured from the first Begin at 2.0; had the second one counted, this would be 1.5.
    EXPECT_DOUBLE_EQ(stats.Duration(4.5), 2.5);
    // End adds a closing sample of its own at 6.0, the third entry below; the Sample at 7.0 and
    // the End at 8.0 leave no trace.
    stats.End(6.0, 5, 0);
    stats.Sample(7.0, 1, 1);
    stats.End(8.0, 1, 1);
    ASSERT_EQ(stats.Strength().size(), 3u);
    const StrengthSample expected[] = {{2.0, 10, 8}, {3.0, 9, 7}, {6.0, 5, 0}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(stats.Strength()[i].seconds, expected[i].seconds) << i;
        EXPECT_EQ(stats.Strength()[i].ally, expected[i].ally) << i;
        EXPECT_EQ(stats.Strength()[i].enemy, expected[i].enemy) << i;
    }
    // The end stopped the clock: 6.0 - 2.0 stays 4.0 however late the duration is asked for.
    EXPECT_DOUBLE_EQ(stats.Duration(100.0), 4.0);
}

TEST(BattleStatisticsTest, TheFallenAreCountedPerSideAndTypeInOrderOfTheFirstFallen) {
    Ranks legionary, archer;
    legionary._Name = "Legionary";
    archer._Name = "Archer";
    BattleStatistics stats;
    // The cast gives the null the same type as its neighbours; a bare nullptr would leave the
    // braced list without a single element type.
    for (const Ranks* r : {&archer, &legionary, &archer, static_cast<Ranks*>(nullptr)}) stats.NoteFallen(true, r);
    stats.NoteFallen(false, &legionary);
    ASSERT_EQ(stats.Fallen(true).size(), 3u);
    EXPECT_EQ(stats.Fallen(true)[0].record, &archer);
    EXPECT_EQ(stats.Fallen(true)[0].fallen, 2);
    EXPECT_EQ(stats.Fallen(true)[1].record, &legionary);
    EXPECT_EQ(stats.Fallen(true)[1].fallen, 1);
    // The fallen without a record get an entry of their own, so the total is 2 + 1 + 1 = 4.
    EXPECT_EQ(stats.Fallen(true)[2].record, nullptr);
    EXPECT_EQ(stats.FallenTotal(true), 4);
    EXPECT_EQ(stats.FallenTotal(false), 1);
}

}  // namespace

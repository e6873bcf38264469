// Deployment grid: slot layout, settling on the ground, the cannon footprint and its tints.
#include "DeploymentFixture.h"

namespace {

using deptest::Deployment;

// Auto-aligning is off here because settling would move the slots down to the ground and hide the
// positions the grid computed.
TEST_F(Deployment, GridLaysOutRowsAlongRightAndColumnsAlongUp) {
    BuildDeployment(5, 10, /*autoAlign=*/false);
    Run(0.05f);
    ASSERT_EQ(grid->_BuildSlotsGrid.size(), 5u);
    // The directions come from the grid's own transform, which the fixture turns 90 degrees about
    // X. That turn is what makes its up axis point along +Z.
    const vx::Vec3 right = grid->GetTransform().GetRight(), up = grid->GetTransform().GetUp();
    EXPECT_NEAR(right.x, 1.0f, 1e-5f);  // lying flat: rows towards +X, columns towards +Z
    EXPECT_NEAR(up.z, 1.0f, 1e-5f);
    int count = 0;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 10; ++c) {
            BuildSlot* s = grid->GetSlot(r, c);
            ASSERT_NE(s, nullptr) << r << "," << c;
            ++count;
            EXPECT_EQ(s->_Row, r);
            EXPECT_EQ(s->_Column, c);
            EXPECT_EQ(s->GetGameObject().GetName(), "BuildSlot_" + std::to_string(r) + "_" + std::to_string(c));
            EXPECT_EQ(s->GetTransform().GetParent(), &grid->GetTransform());
            // With a spacing of 2 and the origin (-10, 20, -8), slot (4, 9) belongs at (-10 + 8,
            // 20, -8 + 18) = (-2, 20, 10).
            const vx::Vec3 expected = gridOrigin + right * (2.0f * r) + up * (2.0f * c);
            EXPECT_NEAR(vx::Distance(s->GetTransform().GetPosition(), expected), 0.0f, 1e-4f) << r << "," << c;
            EXPECT_FALSE(s->_AutoAlligning);
        }
    EXPECT_EQ(count, 50);
    EXPECT_EQ(BuildArray::_I.Get(), grid);
}

TEST_F(Deployment, GridWithoutRowsBuildsNothing) {
    BuildDeployment(0, 10);
    Run(0.05f);
    EXPECT_TRUE(grid->_BuildSlotsGrid.empty());
    EXPECT_TRUE(scene->FindObjectsOfType<BuildSlot>().empty());
}

TEST_F(Deployment, SlotsSettleOnTheGroundFacingUp) {
    BuildDeployment(2, 3, /*autoAlign=*/true);
    Run(0.05f);
    const std::vector<BuildSlot*> slots = scene->FindObjectsOfType<BuildSlot>();
    ASSERT_EQ(slots.size(), 6u);  // every slot of the 2 x 3 grid
    for (BuildSlot* s : slots) {
        const vx::Vec3 p = s->GetTransform().GetPosition();
        // The grid itself hangs at y = 20, so a slot that missed the ground would be far from this
        // height.
        EXPECT_NEAR(p.y, 2.1f, 1e-3f);  // ground top at 0, raised by 2.1
        const vx::Vec3 f = s->GetTransform().GetForward();
        EXPECT_NEAR(f.y, 1.0f, 1e-4f);
    }
}

TEST_F(Deployment, BattleStartDeletesEverySlotFreeOrOccupied) {
    BuildDeployment(2, 3);
    StartWithMoney(100);
    // The tap leaves slot (0, 0) occupied and inactive, so both kinds of slot exist when the
    // battle starts.
    Tap(grid->GetSlot(0, 0));
    SavedValues::_IsTutorialEnded = 1;
    Run(0.1f);
    modes->StartBattle();
    Run(0.05f);
    // The argument true includes inactive objects; without it the occupied slot would be skipped
    // and the check would prove too little.
    EXPECT_TRUE(scene->FindObjectsOfType<BuildSlot>(true).empty());
    EXPECT_TRUE(grid->_BuildSlotsGrid.empty());
    EXPECT_EQ(AllySoldierCount(), 1u);  // the deployed soldier stays
}

// Footprint: rows r-3..r+1 and columns c-1..c+1 inside a 5 x 10 grid.
TEST_F(Deployment, CannonFootprintNeedsFifteenCellsInsideTheGrid) {
    // A cell qualifies when r >= 3, r + 2 <= rows, c >= 1 and c + 2 <= columns. With five rows
    // that leaves row 3, where slot (3, 1) covers rows 0 to 4 and columns 0 to 2.
    BuildDeployment(5, 10);
    Run(0.05f);
    struct Case {
        int row, column;
        bool possible;
    } cases[] = {
        {2, 1, false},  // row below 3
        {3, 1, true},   {3, 8, true},
        {4, 4, false},  // r + 2 > 5 rows
        {3, 0, false},  // column below 1
        {3, 9, false},  // c + 2 > 10 columns
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid->GetSlot(c.row, c.column)->IsPossibleInstantiateCannon(), c.possible) << c.row << "," << c.column;

    // A deactivated slot still counts; a destroyed one does not.
    grid->GetSlot(1, 2)->GetGameObject().SetActive(false);
    EXPECT_TRUE(grid->GetSlot(3, 2)->IsPossibleInstantiateCannon());
    // Slot (0, 2) lies in the footprint of (3, 2), which spans columns 1 to 3, but outside that of
    // (3, 5), which spans columns 4 to 6.
    scene->Destroy(&grid->GetSlot(0, 2)->GetGameObject());
    Run(0.02f);
    EXPECT_FALSE(grid->GetSlot(3, 2)->IsPossibleInstantiateCannon());
    EXPECT_TRUE(grid->GetSlot(3, 5)->IsPossibleInstantiateCannon());
}

TEST_F(Deployment, CannonTypeTintsItsFootprintAndPlacesNothing) {
    BuildDeployment(5, 10);
    StartWithMoney(1000);
    // The type is set directly because it is the seventh in the army and the fixture has six unit
    // buttons.
    controller->_ActivRank = army._AllRanks[6];  // the Cannon type
    BuildSlot* slot = grid->GetSlot(3, 1);
    vx::PointerEvent e;
    slot->OnPointerDown(e);
    int green = 0;
    for (BuildSlot* s : scene->FindObjectsOfType<BuildSlot>()) green += s->GetTint() == BuildSlot::kGreen;
    // Counting over the whole grid shows that no slot outside the footprint is tinted; the loop
    // below shows that the 15 are the right ones.
    EXPECT_EQ(green, 15);
    for (int r = 0; r <= 4; ++r)
        for (int c = 0; c <= 2; ++c) EXPECT_EQ(grid->GetSlot(r, c)->GetTint(), BuildSlot::kGreen) << r << "," << c;
    slot->OnPointerExit(e);
    for (BuildSlot* s : scene->FindObjectsOfType<BuildSlot>()) EXPECT_EQ(s->GetTint(), BuildSlot::kWhite);

    // The cannon costs 70 and there are 1000 coins, so a lack of money cannot be what stops the
    // placement.
    Tap(slot);
    slot->OnPointerExit(e);
    Run(0.05f);
    EXPECT_EQ(AllySoldierCount(), 0u);
    EXPECT_EQ(money->GetMoney(), 1000);

    // Row 2: no footprint, only the slot itself.
    grid->GetSlot(2, 1)->OnPointerDown(e);
    green = 0;
    for (BuildSlot* s : scene->FindObjectsOfType<BuildSlot>()) green += s->GetTint() == BuildSlot::kGreen;
    EXPECT_EQ(green, 1);
}

}  // namespace

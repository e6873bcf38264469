/*
 * Overwrites five static fields of SavedValues, calls the reset and compares the fields with
 * literal start values, among them three of the overwritten ones and an element inside each of two
 * overwritten lists.
 */
#include "game/core/SavedValues.h"

#include <gtest/gtest.h>

// After a reset every field holds its value at process start.
TEST(SavedValues, ResetRestoresInitialValues) {
    SavedValues::_Gold = 999;
    // Slot 5 starts at 0 and level 2 at 1, so these two writes show that the reset restores list
    // elements as well as plain numbers.
    SavedValues::_UsSlotUnits[5] = 3;
    SavedValues::_UkUnitLevels[2] = 4;
    SavedValues::_LoadSandboxScene = "x";
    SavedValues::_DifficultyMultiplier = 0.3f;
    SavedValues::ResetToInitialValues();

    EXPECT_EQ(SavedValues::_Gold, 0);
    EXPECT_EQ(SavedValues::_LevelUnlockedUs, 1);
    EXPECT_EQ(SavedValues::_LevelUnlockedUk, 1);
    EXPECT_EQ(SavedValues::_Faction, 1);
    EXPECT_FLOAT_EQ(SavedValues::_DifficultyMultiplier, 1.0f);
    EXPECT_EQ(SavedValues::_SlotUnits, (std::vector<int32_t>{0, 1, 2, 3, 4, 0}));
    EXPECT_EQ(SavedValues::_UsSlotUnits, (std::vector<int32_t>{1, 2, 3, 4, 0, 0}));
    EXPECT_EQ(SavedValues::_UkSlotUnits, (std::vector<int32_t>{1, 2, 3, 4, 0, 0}));
    EXPECT_EQ(SavedValues::_UsUnitsUnlocked, (std::array<int32_t, 8>{1, 1, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(SavedValues::_UkUnitLevels, (std::array<int32_t, 8>{1, 1, 1, 1, 1, 1, 1, 1}));
    // Checks for no value at all, which an optional keeps apart from an empty string.
    EXPECT_FALSE(SavedValues::_LoadSandboxScene.has_value());
    EXPECT_FALSE(SavedValues::_MenuToOpen.has_value());
    EXPECT_EQ(SavedValues::_LevelToLoad, "Level1");
    EXPECT_EQ(SavedValues::_LevelToGoFromRatedMenu, "Scene_Menu");
    EXPECT_EQ(SavedValues::_FpsSoldierIndex, -1);
    EXPECT_EQ(SavedValues::_SetArmy, nullptr);
}

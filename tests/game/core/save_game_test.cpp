#include "engine/platform/DataDirectory.h"
#include "engine/platform/Preferences.h"
#include "game/core/SaveGame.h"
#include "game/core/SavedValues.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include <cmath>
#include <map>
#include <string>

namespace {

struct Stored {
    vx::PrefKind kind;
    std::string text;
};

std::map<std::string, Stored> StoreContents() {
    std::map<std::string, Stored> out;
    vx::PlayerPrefs::Store().ForEach([&](const std::string& k, vx::PrefKind kind, const std::string& v) {
        out[k] = {kind, v};
    });
    return out;
}

class SaveGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        SavedValues::ResetToInitialValues();
        vx::PlayerPrefs::DeleteAll();
    }
    void TearDown() override {
        SavedValues::ResetToInitialValues();
        vx::PlayerPrefs::DeleteAll();
    }
};

}  // namespace

// Every key the save writes, in write order, with its kind and the stored text.
TEST_F(SaveGameTest, SaveWritesEveryKeyInOrderWithItsKindAndValue) {
    using S = SavedValues;
    S::_RunnedOnce = 1;
    S::_GamesWon = 6;
    S::_LevelUnlockedUs = 12;
    S::_LevelUnlockedUk = 3;
    S::_IsTutorialEnded = 1;
    S::_GameRated = 1;
    S::_Gold = 1234;
    S::_SoundVolume = 0;
    S::_QualityLevel = 4;
    S::_Difficulty = 2;
    S::_LookSensitivity = 0.45f;
    S::_DifficultyMultiplier = 0.3f;
    S::_SandboxAdTimer = 335;
    S::_Language = 13;
    S::_LanguageChoosed = 1;
    S::_Faction = 0;
    S::_UsSlotUnits = {4, 3, 2, 1, 6, 5};
    S::_UkSlotUnits = {1, 1, 2, 2, 0, 7};
    S::_UsUnitsUnlocked = {1, 1, 1, 1, 1, 0, 1, 0};
    S::_UkUnitsUnlocked = {1, 1, 1, 1, 0, 1, 0, 0};
    S::_UsUnitLevels = {2, 3, 4, 5, 6, 7, 8, 9};
    S::_UkUnitLevels = {9, 8, 7, 6, 5, 4, 3, 2};
    SaveGame::Save();

    struct Row {
        std::string key;
        vx::PrefKind kind;
        std::string text;
    };
    std::vector<Row> expected = {
        {"RunnedOnceKey", vx::PrefKind::Int, "1"},
        {"GamesWonKey", vx::PrefKind::Int, "6"},
        {"LevelUnlockedUsKey", vx::PrefKind::Int, "12"},
        {"LevelUnlockedUkKey", vx::PrefKind::Int, "3"},
        {"IsTutorialEndedKey", vx::PrefKind::Int, "1"},
        {"GameRatedKey", vx::PrefKind::Int, "1"},
        {"GoldKey", vx::PrefKind::Int, "1234"},
        {"SoundVolumeKey", vx::PrefKind::Int, "0"},
        {"QualityLevelKey", vx::PrefKind::Int, "4"},
        {"DifficultyKey", vx::PrefKind::Int, "2"},
        {"LookSensitivityKey", vx::PrefKind::Float, "0.45"},
        {"DifficultyMultiplierKey", vx::PrefKind::Float, "0.3"},
        {"SandboxAdTimerKey", vx::PrefKind::Int, "335"},
        {"_Language", vx::PrefKind::Int, "13"},
        {"_LanguageChoosed", vx::PrefKind::Int, "1"},
        {"FactionKey", vx::PrefKind::Int, "0"},
    };
    const int us[] = {4, 3, 2, 1, 6, 5}, uk[] = {1, 1, 2, 2, 0, 7};
    for (int i = 0; i < 6; ++i) {
        expected.push_back({"UsSlotUnitsKey" + std::to_string(i), vx::PrefKind::Int, std::to_string(us[i])});
        expected.push_back({"UkSlotUnitsKey" + std::to_string(i), vx::PrefKind::Int, std::to_string(uk[i])});
    }
    for (int i = 0; i < 8; ++i) {
        expected.push_back({"UsUnitsUnlockedKey" + std::to_string(i), vx::PrefKind::Int, std::to_string(S::_UsUnitsUnlocked[i])});
        expected.push_back({"UkUnitsUnlockedKey" + std::to_string(i), vx::PrefKind::Int, std::to_string(S::_UkUnitsUnlocked[i])});
        expected.push_back({"UsUnitLevelsKey" + std::to_string(i), vx::PrefKind::Int, std::to_string(2 + i)});
        expected.push_back({"UkUnitLevelsKey" + std::to_string(i), vx::PrefKind::Int, std::to_string(9 - i)});
    }

    // The store holds exactly these keys with these kinds and texts...
    const auto stored = StoreContents();
    ASSERT_EQ(stored.size(), expected.size());
    for (const Row& r : expected) {
        auto it = stored.find(r.key);
        ASSERT_NE(it, stored.end()) << r.key;
        EXPECT_EQ(it->second.kind, r.kind) << r.key;
        EXPECT_EQ(it->second.text, r.text) << r.key;
    }
    // ...written in table order: each key after the one before it.
    for (size_t i = 1; i < expected.size(); ++i)
        EXPECT_LT(vx::PlayerPrefs::Store().WriteSequence(expected[i - 1].key),
                  vx::PlayerPrefs::Store().WriteSequence(expected[i].key))
            << expected[i - 1].key << " before " << expected[i].key;
    // The table the save reports is the one it writes.
    const auto entries = SaveGame::Entries();
    ASSERT_EQ(entries.size(), expected.size());
    for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].key, expected[i].key) << i;
}

// First start: an empty store leaves every value at its start value; the counters, tutorial,
// rating and gold drop to 0 even when they held something else before the load.
TEST_F(SaveGameTest, LoadOfMissingKeysGivesTheDefaults) {
    using S = SavedValues;
    S::_RunnedOnce = 1;
    S::_GamesWon = 9;
    S::_IsTutorialEnded = 1;
    S::_GameRated = 1;
    S::_Gold = 700;
    S::_LevelUnlockedUs = 5;   // kept: its default is the current value
    S::_QualityLevel = 3;      // kept
    S::_DifficultyMultiplier = 0.45f;  // kept
    S::_UkUnitLevels[3] = 4;   // kept: a missing element leaves the element
    SaveGame::Load();

    EXPECT_EQ(S::_RunnedOnce, 0);
    EXPECT_EQ(S::_GamesWon, 0);
    EXPECT_EQ(S::_IsTutorialEnded, 0);
    EXPECT_EQ(S::_GameRated, 0);
    EXPECT_EQ(S::_Gold, 0);
    EXPECT_EQ(S::_LevelUnlockedUs, 5);
    EXPECT_EQ(S::_LevelUnlockedUk, 1);
    EXPECT_EQ(S::_QualityLevel, 3);
    EXPECT_EQ(S::_SoundVolume, 1);
    EXPECT_FLOAT_EQ(S::_DifficultyMultiplier, 0.45f);
    EXPECT_FLOAT_EQ(S::_LookSensitivity, 1.0f);
    EXPECT_EQ(S::_UkUnitLevels[3], 4);
    EXPECT_EQ(S::_UsUnitsUnlocked, (std::array<int32_t, 8>{1, 1, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(S::_UsSlotUnits, (std::vector<int32_t>{1, 2, 3, 4, 0, 0}));
}

// A save followed by a load in a fresh process (fresh values, store reopened from disk)
// restores exactly what was saved, floats bit for bit, and keeps the two sides apart.
TEST_F(SaveGameTest, RoundTripThroughTheFileKeepsExactValues) {
    const auto dir = std::filesystem::temp_directory_path() / ("vx_savegame_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    vx::DataDirectory data(dir);
    ASSERT_TRUE(data.EnsureRoot().ok());

    vx::PreferenceStore& store = vx::PlayerPrefs::Store();
    ASSERT_TRUE(store.Open(data));
    SavedValues::_Gold = 50;
    SavedValues::_DifficultyMultiplier = 1.0f - 0.3f + 0.15f;  // 0.85 as the battles leave it
    SavedValues::_LookSensitivity = 0.45f;
    SavedValues::_UsSlotUnits = {2, 0, 0, 0, 0, 1};
    SavedValues::_UkSlotUnits = {3, 3, 0, 0, 0, 0};
    SavedValues::_Faction = 0;  // the Romans, not the first start's side
    const float multiplier = SavedValues::_DifficultyMultiplier;
    SaveGame::Save();

    SavedValues::ResetToInitialValues();
    store.DeleteAll();
    ASSERT_TRUE(store.Open(data));
    SaveGame::Load();
    EXPECT_EQ(SavedValues::_Gold, 50);
    EXPECT_EQ(SavedValues::_DifficultyMultiplier, multiplier);
    EXPECT_EQ(SavedValues::_LookSensitivity, 0.45f);
    EXPECT_EQ(SavedValues::_UsSlotUnits, (std::vector<int32_t>{2, 0, 0, 0, 0, 1}));
    EXPECT_EQ(SavedValues::_UkSlotUnits, (std::vector<int32_t>{3, 3, 0, 0, 0, 0}));
    EXPECT_EQ(SavedValues::_Faction, 0);

    // Leave the process-wide store unbound for the other tests.
    store = vx::PreferenceStore();
    std::filesystem::remove_all(dir);
}

// A damaged or edited store cannot put values into the game that index outside its tables or
// break the difficulty: out-of-range entries are brought back into range on load.
TEST_F(SaveGameTest, LoadKeepsDamagedValuesInRange) {
    struct IntCase {
        const char* key;
        int32_t stored;
        const int32_t* field;
        int32_t expected;
    };
    using S = SavedValues;
    const IntCase ints[] = {
        {"_Language", 99, &S::_Language, 13},          {"_Language", -4, &S::_Language, 0},
        {"QualityLevelKey", 7, &S::_QualityLevel, 4}, {"DifficultyKey", -1, &S::_Difficulty, 0},
        {"SoundVolumeKey", 5, &S::_SoundVolume, 1},   {"LevelUnlockedUsKey", 0, &S::_LevelUnlockedUs, 1},
        {"UsSlotUnitsKey2", 42, &S::_UsSlotUnits[2], 0}, {"UkSlotUnitsKey0", -3, &S::_UkSlotUnits[0], 0},
        {"UkSlotUnitsKey1", 7, &S::_UkSlotUnits[1], 7},  // the last unit type of an army: valid
        {"FactionKey", 5, &S::_Faction, 1},              {"FactionKey", -1, &S::_Faction, 0},
        {"UsUnitLevelsKey4", 0, &S::_UsUnitLevels[4], 1}, {"UkUnitsUnlockedKey6", 9, &S::_UkUnitsUnlocked[6], 1},
    };
    for (const IntCase& c : ints) {
        SavedValues::ResetToInitialValues();
        vx::PlayerPrefs::DeleteAll();
        vx::PlayerPrefs::SetInt(c.key, c.stored);
        SaveGame::Load();
        EXPECT_EQ(*c.field, c.expected) << c.key << " stored as " << c.stored;
    }
    const float floats[][2] = {{5.0f, 1.0f}, {0.1f, 0.3f}, {std::nanf(""), 1.0f}, {0.45f, 0.45f}};
    for (const auto& f : floats) {
        vx::PlayerPrefs::SetFloat("DifficultyMultiplierKey", f[0]);
        SaveGame::Load();
        EXPECT_EQ(SavedValues::_DifficultyMultiplier, f[1]) << f[0];
    }
    vx::PlayerPrefs::SetFloat("LookSensitivityKey", -2.0f);
    SaveGame::Load();
    EXPECT_EQ(SavedValues::_LookSensitivity, 1.0f);
}

// A look sensitivity of 0 is a value the options can set; it comes back as saved.
TEST_F(SaveGameTest, ZeroLookSensitivityComesBackAsSaved) {
    SavedValues::_LookSensitivity = 0.0f;
    SaveGame::Save();
    SavedValues::_LookSensitivity = 0.8f;
    SaveGame::Load();
    EXPECT_EQ(SavedValues::_LookSensitivity, 0.0f);
}

#include "game/core/SaveGame.h"

#include "engine/platform/Preferences.h"
#include "game/core/GlobalEnums.h"
#include "game/core/SavedValues.h"

#include <climits>
#include <cmath>
#include <string>

namespace {

// What a missing key leaves in the field.
enum class Missing { Zero, Keep };

// The scalar table in write order. The two float entries sit between the integers, so the
// table is walked through one list of steps.
struct Scalar {
    const char* key;
    int32_t* intField;
    float* floatField;
    Missing missing;
};

const Scalar* Scalars(size_t& count) {
    using S = SavedValues;
    static const Scalar kScalars[] = {
        {"RunnedOnceKey", &S::_RunnedOnce, nullptr, Missing::Zero},
        {"GamesWonKey", &S::_GamesWon, nullptr, Missing::Zero},
        {"LevelUnlockedUsKey", &S::_LevelUnlockedUs, nullptr, Missing::Keep},
        {"LevelUnlockedUkKey", &S::_LevelUnlockedUk, nullptr, Missing::Keep},
        {"IsTutorialEndedKey", &S::_IsTutorialEnded, nullptr, Missing::Zero},
        {"GameRatedKey", &S::_GameRated, nullptr, Missing::Zero},
        {"GoldKey", &S::_Gold, nullptr, Missing::Zero},
        {"SoundVolumeKey", &S::_SoundVolume, nullptr, Missing::Keep},
        {"QualityLevelKey", &S::_QualityLevel, nullptr, Missing::Keep},
        {"DifficultyKey", &S::_Difficulty, nullptr, Missing::Keep},
        {"LookSensitivityKey", nullptr, &S::_LookSensitivity, Missing::Keep},
        {"DifficultyMultiplierKey", nullptr, &S::_DifficultyMultiplier, Missing::Keep},
        {"SandboxAdTimerKey", &S::_SandboxAdTimer, nullptr, Missing::Keep},
        {"_Language", &S::_Language, nullptr, Missing::Keep},
        {"_LanguageChoosed", &S::_LanguageChoosed, nullptr, Missing::Keep},
        // The campaign side last chosen, so a start without a choice carries on with it.
        {"FactionKey", &S::_Faction, nullptr, Missing::Keep},
    };
    count = sizeof(kScalars) / sizeof(kScalars[0]);
    return kScalars;
}

std::string Indexed(const char* prefix, size_t i) { return prefix + std::to_string(i); }

// Visits every (key, int field) of the lists and arrays in write order. A missing element
// key leaves the element unchanged.
template <class Fn>
void ForEachElement(Fn&& fn) {
    using S = SavedValues;
    const size_t slots = S::_UsSlotUnits.size();
    for (size_t i = 0; i < slots; ++i) {
        fn(Indexed("UsSlotUnitsKey", i), i < S::_UsSlotUnits.size() ? &S::_UsSlotUnits[i] : nullptr);
        fn(Indexed("UkSlotUnitsKey", i), i < S::_UkSlotUnits.size() ? &S::_UkSlotUnits[i] : nullptr);
    }
    const size_t types = S::_UsUnitsUnlocked.size();
    for (size_t i = 0; i < types; ++i) {
        fn(Indexed("UsUnitsUnlockedKey", i), &S::_UsUnitsUnlocked[i]);
        fn(Indexed("UkUnitsUnlockedKey", i), &S::_UkUnitsUnlocked[i]);
        fn(Indexed("UsUnitLevelsKey", i), &S::_UsUnitLevels[i]);
        fn(Indexed("UkUnitLevelsKey", i), &S::_UkUnitLevels[i]);
    }
}

}  // namespace

std::vector<SaveGame::Entry> SaveGame::Entries() {
    std::vector<Entry> out;
    size_t n = 0;
    const Scalar* scalars = Scalars(n);
    for (size_t i = 0; i < n; ++i) {
        Entry e;
        e.key = scalars[i].key;
        if (scalars[i].floatField) {
            e.isFloat = true;
            e.floatValue = *scalars[i].floatField;
        } else {
            e.intValue = *scalars[i].intField;
        }
        out.push_back(std::move(e));
    }
    // The Uk slot list is written for every index of the Us list; an element it lacks is 0.
    ForEachElement([&](std::string key, int32_t* field) {
        Entry e;
        e.key = std::move(key);
        e.intValue = field ? *field : 0;
        out.push_back(std::move(e));
    });
    return out;
}

void SaveGame::Save() {
    for (const Entry& e : Entries()) {
        if (e.isFloat)
            vx::PlayerPrefs::SetFloat(e.key, e.floatValue);
        else
            vx::PlayerPrefs::SetInt(e.key, e.intValue);
    }
    vx::PlayerPrefs::Save();
}

namespace {

// Values read from the store come from a file on the player's device. A damaged or edited file
// must not put values into the game that index outside its tables (languages, quality levels,
// unit types) or break the difficulty; every value the game itself writes passes unchanged.
void KeepInRange() {
    using S = SavedValues;
    auto clamp = [](int32_t& v, int32_t lo, int32_t hi) { v = v < lo ? lo : (v > hi ? hi : v); };
    clamp(S::_SoundVolume, 0, 1);
    clamp(S::_QualityLevel, 0, 4);
    clamp(S::_Difficulty, 0, 2);
    clamp(S::_Language, 0, 13);
    clamp(S::_LanguageChoosed, 0, 1);
    clamp(S::_Faction, 0, 1);
    clamp(S::_LevelUnlockedUs, 1, INT32_MAX);
    clamp(S::_LevelUnlockedUk, 1, INT32_MAX);
    clamp(S::_SandboxAdTimer, 0, INT32_MAX);
    if (!std::isfinite(S::_DifficultyMultiplier)) S::_DifficultyMultiplier = 1.0f;
    S::_DifficultyMultiplier = std::fmin(std::fmax(S::_DifficultyMultiplier, 0.3f), 1.0f);
    // A sensitivity of 0 (the slider's end) is a choice and stays; below it or not a number is damage.
    if (!std::isfinite(S::_LookSensitivity) || S::_LookSensitivity < 0.0f) S::_LookSensitivity = 1.0f;
    // Slot assignments are 0 (none) or 1 + an index into an army's unit types.
    for (auto* list : {&S::_UsSlotUnits, &S::_UkSlotUnits})
        for (int32_t& v : *list)
            if (v < 0 || v > GlobalEnums::kRankCount) v = 0;
    for (auto* a : {&S::_UsUnitsUnlocked, &S::_UkUnitsUnlocked}) for (int32_t& v : *a) clamp(v, 0, 1);
    for (auto* a : {&S::_UsUnitLevels, &S::_UkUnitLevels}) for (int32_t& v : *a) clamp(v, 1, INT32_MAX);
}

}  // namespace

void SaveGame::Load() {
    size_t n = 0;
    const Scalar* scalars = Scalars(n);
    for (size_t i = 0; i < n; ++i) {
        const Scalar& s = scalars[i];
        if (s.floatField) {
            *s.floatField = vx::PlayerPrefs::GetFloat(s.key, *s.floatField);
        } else {
            const int32_t def = s.missing == Missing::Zero ? 0 : *s.intField;
            *s.intField = vx::PlayerPrefs::GetInt(s.key, def);
        }
    }
    ForEachElement([](const std::string& key, int32_t* field) {
        if (field != nullptr) *field = vx::PlayerPrefs::GetInt(key, *field);
    });
    KeepInRange();
}

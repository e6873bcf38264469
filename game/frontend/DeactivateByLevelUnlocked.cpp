/*
 * Compares the saved unlocked level of each side with its own minimum when the object becomes
 * active; one unmet minimum is enough to hide it.
 */
#include "game/frontend/DeactivateByLevelUnlocked.h"

#include "engine/core/GameObject.h"
#include "game/core/SavedValues.h"

void DeactivateByLevelUnlocked::OnEnable() {
    const int32_t blue = _DeactivateIfBlueLevelUnlockedIsLowerThan, red = _DeactivateIfRedLevelUnlockedIsLowerThan;
    const bool blueShort = blue != 0 && SavedValues::_LevelUnlockedUs < blue;
    const bool redShort = red != 0 && SavedValues::_LevelUnlockedUk < red;
    if (blueShort || redShort) GetGameObject().SetActive(false);
}

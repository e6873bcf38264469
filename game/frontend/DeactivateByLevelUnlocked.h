#pragma once
// DeactivateByLevelUnlocked: hides its object until a side has come far enough. Each time the
// object becomes active it is deactivated again when _DeactivateIfBlueLevelUnlockedIsLowerThan
// is non-zero and _LevelUnlockedUs (the barbarians, blue) is below it, or likewise for
// _DeactivateIfRedLevelUnlockedIsLowerThan and _LevelUnlockedUk (the Romans, red).

#include "engine/core/Behaviour.h"

#include <cstdint>

class DeactivateByLevelUnlocked : public vx::Behaviour {
public:
    int32_t _DeactivateIfBlueLevelUnlockedIsLowerThan = 0;  // 0: no condition
    int32_t _DeactivateIfRedLevelUnlockedIsLowerThan = 0;   // 0: no condition

    void OnEnable() override;
};

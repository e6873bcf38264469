#pragma once
// CutsceneActivator: starts a level's cutscene. When it starts, and the level being played
// and the player's side are the cutscene's, it activates the cutscene's root object.

#include "engine/core/Behaviour.h"

#include <cstdint>

class CutsceneActivator : public vx::Behaviour {
public:
    enum class FACTION : int32_t { RED = 0, BLUE = 1 };

    vx::ObjectRef _CutsceneActivateObject;     // the cutscene's root
    int32_t _LevelNumber = 1;                  // campaign number of the level
    FACTION _CutsceneFaction = FACTION::BLUE;  // compared with _Faction by value
    int32_t _Chapter = 1;                      // not read

    void Start() override;
};

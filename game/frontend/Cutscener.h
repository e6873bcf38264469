#pragma once
// Cutscener: the phase switch at the end of a cutscene. When the cutscene ends (its flight
// reaches the last frame, or the player skips it) TriggerPhase turns on what the battle needs
// and turns off the cutscene. While it lives the music manager knows a cutscene plays.

#include "engine/core/Behaviour.h"

#include <vector>

class Cutscener : public vx::Behaviour {
    VX_OPERATIONS(Cutscener, vx::Behaviour, VX_OP(TriggerPhase))

    std::vector<vx::ObjectRef> _ObjectsToActivate;
    std::vector<vx::ObjectRef> _ObjectsToDeactivate;

    // Clears the music manager's cutscene flag, activates _ObjectsToActivate, then
    // deactivates _ObjectsToDeactivate.
    void TriggerPhase();

    // Whether a cutscene of the scene plays now (its cutscener's object is active). A look
    // through the cutsceners enabled now, not through the scene: asked every frame of a battle.
    static bool IsPlaying(const vx::Scene& scene);

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
};

/*
 * Switches a camera's post-processing by the stored quality level and passes it the level's bloom
 * colour; OnEnable and outside callers share the one method.
 */
#include "game/frontend/UpdatePostProcessing.h"

#include "engine/render/Camera.h"
#include "game/core/GameController.h"
#include "game/core/SavedValues.h"
#include "game/deployment/LevelSetup.h"

void UpdatePostProcessing::OnEnable() { UpdatePostProcesses(); }

void UpdatePostProcessing::UpdatePostProcesses() {
    // A camera found here is kept for later calls; on an object without one the method changes
    // nothing.
    if (!_Camera) _Camera = GetGameObject().GetComponent<vx::Camera>();
    vx::Camera* camera = _Camera.Get();
    if (camera == nullptr) return;
    if (SavedValues::_QualityLevel < kFirstQualityWithEffect) {
        camera->postProcessing.enabled = false;
        return;
    }
    camera->postProcessing.enabled = true;
    const GameController* hub = GameController::_I.Get();
    if (const LevelSetup* setup = hub != nullptr ? hub->_LevelSetup.Get() : nullptr)
        camera->postProcessing.bloomColor = setup->_LevelBloomColor;
}

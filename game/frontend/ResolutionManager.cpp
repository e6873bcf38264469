/*
 * Turns the stored quality into a render scale through a five-entry table.
 */
#include "game/frontend/ResolutionManager.h"

#include "engine/render/RenderSettings.h"
#include "game/core/SavedValues.h"

float ResolutionManager::ResolutionFactor(int32_t quality) {
    static constexpr float kFactors[5] = {0.7f, 0.75f, 0.8f, 0.9f, 1.0f};
    return quality >= 0 && quality <= 4 ? kFactors[quality] : 0.0f;
}

void ResolutionManager::SetGameResolution() {
    const float factor = ResolutionFactor(SavedValues::_QualityLevel);
    // Factor 0 stands for a quality outside the table, such as 5, and keeps the current
    // resolution.
    if (factor <= 0.0f) return;
    vx::QualitySettings::SetRenderResolution(0, 0);  // follow the window
    vx::QualitySettings::SetRenderScale(factor);
}

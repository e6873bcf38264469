/*
 * Writes the stored level index as decimal text whenever the component is enabled.
 */
#include "game/frontend/MissionText.h"

#include "engine/ui/Graphic.h"
#include "game/core/SavedValues.h"

#include <string>

void MissionText::OnEnable() {
    if (vx::Text* text = _MissionText.Get()) text->text = std::to_string(SavedValues::_ActualLevelPlayingIndex);
}

/*
 * Compares side and level once, in Start, so a later change of either value does not start the
 * cutscene.
 */
#include "game/frontend/CutsceneActivator.h"

#include "engine/core/GameObject.h"
#include "game/core/SavedValues.h"

void CutsceneActivator::Start() {
    if (static_cast<int32_t>(_CutsceneFaction) != SavedValues::_Faction) return;
    if (SavedValues::_ActualLevelPlayingIndex != _LevelNumber) return;
    if (vx::GameObject* root = _CutsceneActivateObject.Get()) root->SetActive(true);
}

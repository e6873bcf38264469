/*
 * Tests the saved chapter and side once, in Awake; a mismatch in either is enough to destroy the
 * object, and later changes have no effect.
 */
#include "game/frontend/ChapterConditionable.h"

#include "engine/core/Scene.h"
#include "game/core/SavedValues.h"

void ChapterConditionable::Awake() {
    vx::Scene& scene = GetScene();
    const bool wrongChapter = _KeepInChapter != 0 && _KeepInChapter != SavedValues::_Chapter;
    const bool wrongSide =
        _KeepInCampaign != Campaign::AnyCampaign && static_cast<int32_t>(_KeepInCampaign) != SavedValues::_Faction;
    if (wrongChapter || wrongSide) scene.Destroy(&GetGameObject());
    scene.Destroy(this);
}

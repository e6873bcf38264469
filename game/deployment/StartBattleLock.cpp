/*
 * Polls the number of missing soldiers after each frame's updates and restyles the button when
 * that number differs from the one shown. The authored colours are saved at start and written back
 * when the lock opens.
 */
#include "game/deployment/StartBattleLock.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "game/battle/ModeManager.h"
#include "game/core/GameController.h"
#include "game/frontend/Localization.h"

std::string StartBattleLock::HintFor(int32_t needed) {
    return WordTable::Plural("deploy.hint", needed);
}

// The colours must be read before LateUpdate runs, since its first Show may already grey them.
void StartBattleLock::Start() {
    if (const vx::UiImage* plate = _Plate.Get()) openPlateColor_ = plate->color;
    if (const vx::Text* caption = _Caption.Get()) openCaptionColor_ = caption->color;
    LateUpdate();
}

void StartBattleLock::LateUpdate() {
    const GameController* hub = GameController::_I.Get();
    const ModeManager* modes = hub ? hub->_ModeManager.Get() : nullptr;
    // With no hub or mode manager nothing counts as missing, so the button looks open.
    const int32_t needed = modes ? modes->SoldiersNeededToStart() : 0;
    if (needed != shownNeeded_) Show(needed);
}

void StartBattleLock::Show(int32_t needed) {
    shownNeeded_ = needed;
    const bool locked = needed > 0;
    if (vx::UiImage* plate = _Plate.Get()) plate->color = locked ? _LockedPlateColor : openPlateColor_;
    if (vx::Text* caption = _Caption.Get()) caption->color = locked ? _LockedCaptionColor : openCaptionColor_;
    if (vx::GameObject* mark = _LockMark.Get()) mark->SetActive(locked);
    if (vx::Text* hint = _HintText.Get()) hint->text = locked ? HintFor(needed) : std::string();
    if (vx::GameObject* hint = _Hint.Get()) hint->SetActive(locked);
}

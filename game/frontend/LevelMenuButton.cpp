/*
 * Draws one level button from two numbers: n, its campaign number for the shown chapter, and u,
 * the highest level the side has opened. Lock, marks and hint all follow from comparing the two.
 * Neither number is cached, so after a change of chapter or side UpdateButton must run again to
 * refresh the number and the lock.
 */
#include "game/frontend/LevelMenuButton.h"

#include "game/frontend/Localization.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Widgets.h"
#include "game/core/SavedValues.h"
#include "game/frontend/MenuChapterController.h"

namespace {
void Show(vx::Behaviour* element, bool shown) {
    if (element) element->GetGameObject().SetActive(shown);
}
}  // namespace

int32_t LevelMenuButton::SideUnlockedLevel() { return SavedValues::LevelUnlocked(); }

int32_t LevelMenuButton::CampaignNumber() const {
    // The third button of chapter 2 gives 3 + (2 - 1) * 27 = 30.
    return _LevelIndex + (SavedValues::_Chapter - 1) * MenuChapterController::kLevelsPerChapter;
}

void LevelMenuButton::UpdateButton() {
    // Starts out locked and is opened only when u reaches n: with u = 5, level 5 can be pressed
    // and level 6 cannot.
    Show(_LockedVisual.Get(), true);
    vx::Button* button = _Button.Get();
    if (button) button->interactable = false;
    const int32_t n = CampaignNumber();
    if (vx::Text* number = _LevelNumberText.Get()) number->text = std::to_string(n);
    if (SideUnlockedLevel() >= n) {
        Show(_LockedVisual.Get(), false);
        if (button) button->interactable = true;
    }
    UpdateMarks();
}

void LevelMenuButton::OnEnable() { UpdateMarks(); }

void LevelMenuButton::UpdateMarks() {
    Show(_BattleImage.Get(), false);
    // For another _Faction the battle mark is off by now and the crown stays as it was.
    if (SavedValues::_Faction != 0 && SavedValues::_Faction != 1) return;
    const int32_t u = SideUnlockedLevel();
    const int32_t n = CampaignNumber();
    // With u = 5, level 4 gets the crown, 5 the battle mark and 6 neither.
    if (n < u) {
        Show(_CrownImage.Get(), true);
    } else {
        Show(_CrownImage.Get(), false);
        if (n == u) Show(_BattleImage.Get(), true);
    }
}

std::string LevelMenuButton::Describe() const {
    const int32_t n = CampaignNumber();
    const int32_t u = SideUnlockedLevel();
    const std::string level = std::to_string(n);
    if (u < n) return WordTable::Format("level.locked", {level, std::to_string(n - 1)});
    if (n < u) return WordTable::Format("level.won", {level});
    return WordTable::Format("level.next", {level});
}

std::string LevelMenuButton::NextBattleLine() {
    const int32_t u = SideUnlockedLevel();
    const int32_t last = MenuChapterController::kLevelsPerChapter * MenuChapterController::kChapterCount;
    // The last level counts as won only once u has gone past it; while u equals last, it is still
    // named as the next battle.
    if (u > last) return WordTable::Word("level.all_won");
    return WordTable::Format("level.your_next", {std::to_string(u)});
}

void LevelMenuButton::ShowHint() const {
    if (vx::Text* hint = _HintText.Get()) hint->text = Describe();
}

void LevelMenuButton::OnPointerEnter(const vx::PointerEvent&) { ShowHint(); }

void LevelMenuButton::OnPointerDown(const vx::PointerEvent&) { ShowHint(); }

void LevelMenuButton::OnPointerExit(const vx::PointerEvent& e) {
    // A finger's hint stays after it lifts (a tap on a lock says why); the mouse moving away
    // gives the line back.
    if (e.pointerId != -1) return;
    if (vx::Text* hint = _HintText.Get()) hint->text = NextBattleLine();
}

/*
 * Fills the unit buttons from the barracks' assignment and keeps the selection that decides what a
 * tap in the deployment grid does. LoadIcons rewrites _SlotUnits as indices into the army's
 * _AllRanks, and SpawnSlotSoldier looks the pressed button up in that same array, so LoadIcons has
 * to run first. Both pick methods write _SelectedUnitButton on the hub and then let the registered
 * buttons redraw themselves from it. Picking the delete tool makes the ally's soldiers clickable,
 * and picking a unit turns that off again.
 */
#include "game/deployment/BuildingController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Graphic.h"
#include "game/battle/FactionController.h"
#include "game/battle/Soldier.h"
#include "game/core/Army.h"
#include "game/core/AudioManager.h"
#include "game/core/GameController.h"
#include "game/core/Ranks.h"
#include "game/core/SavedValues.h"
#include "game/deployment/ButtonConditionalFormating.h"
#include "game/deployment/LongClickButton.h"
#include "game/deployment/Pictures.h"
#include "game/frontend/Localization.h"
#include "game/frontend/TutorialController.h"

#include <string>

namespace {
constexpr int kTutorialPickStep = 3;

// Child elements of a unit button.
constexpr int kIconChild = 0;
constexpr int kNameChild = 1;
constexpr int kPriceChild = 3;

template <class T>
T* ChildComponent(vx::GameObject& button, int index) {
    vx::Transform& t = button.GetTransform();
    // A button with too few children yields nullptr here, and LoadIcons then skips that picture or
    // text.
    if (index >= t.GetChildCount()) return nullptr;
    return t.GetChild(index)->GetGameObject().GetComponent<T>();
}

void PlayClick(const vx::Transform& at) {
    GameController* hub = GameController::_I.Get();
    if (AudioManager* sounds = hub ? hub->_AudioManager.Get() : nullptr)
        AudioManager::PlayAt(sounds->_Click, at.GetPosition(), at.GetRotation());
}

// The army entry behind a button assignment, or nullptr for an empty or unknown one.
const Ranks* TypeOf(const Army* army, int32_t slotUnit) {
    // The sign is tested before the cast to size_t, where -1 would turn into a huge index. An
    // entry inside the range may itself be null, so callers test the result either way.
    if (army == nullptr || slotUnit < 0 || slotUnit >= int32_t(army->_AllRanks.size())) return nullptr;
    return army->_AllRanks[static_cast<size_t>(slotUnit)];
}
}  // namespace

void BuildingController::Awake() {
    // A duplicate removes itself and returns before it touches Instance, so the first controller
    // stays registered.
    if (Instance.Get() != nullptr && Instance.Get() != this) {
        GetScene().Destroy(this);
        return;
    }
    Instance = this;
    if (SavedValues::_SetArmy != nullptr) _Army = SavedValues::_SetArmy;
    // The army's first type is selected before a button is pressed, matching _ActivSlot, which
    // starts true. Without an army, or with an empty one, it is null.
    _ActivRank = (_Army && !_Army->_AllRanks.empty()) ? _Army->_AllRanks.front() : nullptr;
}

void BuildingController::Start() {
    // Counted from the controller's first frame, like the buttons' prices and the level's money.
    Invoke("LoadIcons", kLoadIconsDelay);
}

void BuildingController::OnDestroy() {
    // The comparison keeps a duplicate discarded in Awake from clearing the reference to the
    // controller that stayed.
    if (Instance.Get() == this) Instance = nullptr;
}

void BuildingController::LoadIcons() {
    const std::vector<int32_t>& side = SavedValues::_Faction != 0 ? SavedValues::_UsSlotUnits : SavedValues::_UkSlotUnits;
    // Stored assignments count from 1 and use 0 for empty, so a stored 3 becomes index 2 and 0
    // becomes -1, which TypeOf turns into nullptr. Entries beyond the end of the side's list also
    // become -1.
    for (size_t k = 0; k < SavedValues::_SlotUnits.size(); ++k)
        SavedValues::_SlotUnits[k] = (k < side.size() ? side[k] : 0) - 1;

    for (int i = 0; i < kButtonCount && i < int(_MenuList.size()); ++i) {
        vx::GameObject* button = _MenuList[static_cast<size_t>(i)].Get();
        if (button == nullptr) continue;
        const int32_t unit = i < int(SavedValues::_SlotUnits.size()) ? SavedValues::_SlotUnits[static_cast<size_t>(i)] : -1;
        const Ranks* t = TypeOf(_Army, unit);
        // An empty assignment hides its button; so does one the army has no type for, which a
        // damaged store could hold.
        if (t == nullptr) {
            button->SetActive(false);
            continue;
        }
        if (vx::UiImage* icon = ChildComponent<vx::UiImage>(*button, kIconChild)) pictures::Show(icon, t->_SmallIcon);
        if (vx::Text* name = ChildComponent<vx::Text>(*button, kNameChild)) name->text = LocalizedName(*t);
        if (vx::Text* price = ChildComponent<vx::Text>(*button, kPriceChild))
            price->text = std::to_string(t->_RecruitmentPrice);
        // ButtonConditionalFormating::UpdateButton takes its colour and grey icons from this
        // pointer; without it the icon no longer follows the money.
        if (LongClickButton* longPress = button->GetComponent<LongClickButton>()) longPress->_Ranks = t;
    }
}

void BuildingController::SpawnSlotSoldier(int pButtonIndex) {
    SetOwnSoldiersClickable(false);
    GameController* hub = GameController::_I.Get();
    if (hub) hub->_SelectedUnitButton = pButtonIndex;
    const int32_t unit = pButtonIndex >= 0 && pButtonIndex < int(SavedValues::_SlotUnits.size())
                             ? SavedValues::_SlotUnits[static_cast<size_t>(pButtonIndex)]
                             : -1;
    if (const Ranks* t = TypeOf(_Army, unit)) {
        _ActivSlot = true;
        _ActivRank = t;
        if (hub) TutorialController::Report(kTutorialPickStep);
        PlayClick(GetTransform());
    }
    UpdateAllButtons();
}

void BuildingController::DeleteSoldier() {
    SetOwnSoldiersClickable(true);
    GameController* hub = GameController::_I.Get();
    if (hub) hub->_SelectedUnitButton = kDeleteButton;
    // _ActivRank keeps the last type picked, so this flag alone marks delete mode.
    _ActivSlot = false;
    if (hub) TutorialController::Report(kTutorialPickStep);
    PlayClick(GetTransform());
    // Comes after _SelectedUnitButton is written, because each button compares its own number with
    // it to set the highlight.
    UpdateAllButtons();
}

void BuildingController::ResetBgImage() {
    GameController* hub = GameController::_I.Get();
    if (hub == nullptr) return;
    for (const vx::Ref<ButtonConditionalFormating>& ref : hub->_ButtonConditionalFormating)
        if (ButtonConditionalFormating* b = ref.Get()) pictures::Show(b->GetComponent<vx::UiImage>(), _BgImage);
}

void BuildingController::UpdateAllButtons() {
    GameController* hub = GameController::_I.Get();
    if (hub == nullptr) return;
    for (const vx::Ref<ButtonConditionalFormating>& ref : hub->_ButtonConditionalFormating)
        if (ButtonConditionalFormating* b = ref.Get()) b->UpdateButton();
}

void BuildingController::SetOwnSoldiersClickable(bool clickable) {
    GameController* hub = GameController::_I.Get();
    FactionController* ally = hub ? hub->_Ally.Get() : nullptr;
    if (ally == nullptr) return;
    // The loop walks a copy, so it stays valid even if a call changes the ally's list.
    const std::vector<vx::Ref<Soldier>> soldiers = ally->_FactionSoldiers;
    for (const vx::Ref<Soldier>& s : soldiers)
        if (Soldier* soldier = s.Get()) soldier->MakeSoldierClickable(clickable);
}

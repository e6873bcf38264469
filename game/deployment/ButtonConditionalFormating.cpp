/*
 * Redraws one deployment button from shared state: the hub's selected number drives the highlight,
 * and the money manager's coins, compared with a cached price, choose between coloured and grey
 * pictures. LateStart caches that price once BuildingController::LoadIcons has turned _SlotUnits
 * into army indices. UpdateButton is called from outside, for instance after each pick, and reads
 * the unit type LoadIcons left on the long-press component.
 */
#include "game/deployment/ButtonConditionalFormating.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "game/core/Army.h"
#include "game/core/GameController.h"
#include "game/core/Ranks.h"
#include "game/core/SavedValues.h"
#include "game/deployment/BuildingController.h"
#include "game/deployment/LongClickButton.h"
#include "game/deployment/MoneyManager.h"
#include "game/deployment/Pictures.h"

void ButtonConditionalFormating::Start() {
    if (LongClickButton* longPress = GetComponent<LongClickButton>()) _LongClickButton = longPress;
    Invoke("LateStart", kLateStartDelay);
}

void ButtonConditionalFormating::LateStart() {
    // LoadIcons has already hidden buttons without a type, so they leave here and keep the default
    // _Price.
    if (_NumberOfButton == BuildingController::kDeleteButton || !GetGameObject().IsActiveInHierarchy()) return;
    const BuildingController* controller = BuildingController::Instance.Get();
    const Army* army = controller ? controller->_Army : nullptr;
    if (army == nullptr || _NumberOfButton < 0 || _NumberOfButton >= int32_t(SavedValues::_SlotUnits.size())) return;
    const int32_t unit = SavedValues::_SlotUnits[static_cast<size_t>(_NumberOfButton)];
    if (unit < 0 || unit >= int32_t(army->_AllRanks.size()) || army->_AllRanks[static_cast<size_t>(unit)] == nullptr)
        return;
    _Price = army->_AllRanks[static_cast<size_t>(unit)]->_RecruitmentPrice;
}

void ButtonConditionalFormating::UpdateButton() {
    const GameController* hub = GameController::_I.Get();
    if (vx::UiImage* highlight = _HighlightImage.Get())
        highlight->GetGameObject().SetActive(hub != nullptr && hub->_SelectedUnitButton == _NumberOfButton);
    if (!_Icon.Get()) return;

    const MoneyManager* money = hub ? hub->_MoneyManager.Get() : nullptr;
    const int32_t coins = money ? money->GetMoney() : 0;
    const LongClickButton* longPress = _LongClickButton.Get();
    const Ranks* type = longPress ? longPress->_Ranks : nullptr;
    const BuildingController* controller = BuildingController::Instance.Get();
    // Having exactly the price is enough: at a price of 10, 10 coins give the coloured pictures
    // and 9 the grey ones. A missing money manager counts as 0 coins.
    if (coins < _Price) {
        if (type) pictures::Show(_Icon, type->_GrayscaleIcon);
        if (controller) pictures::Show(_CoinIcon, controller->_CoinIconGray);
    } else {
        if (type) pictures::Show(_Icon, type->_SmallIcon);
        if (controller) pictures::Show(_CoinIcon, controller->_CoinIcon);
    }
}

void ButtonConditionalFormating::OnPointerDown(const vx::PointerEvent&) {
    if (BuildingController* controller = BuildingController::Instance.Get()) controller->ResetBgImage();
}

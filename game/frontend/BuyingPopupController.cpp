/*
 * Runs a purchase in two steps that share _UnitBuyingIndex: opening stores the index and shows the
 * question, and the answer reads it back. Both steps compare the gold with the price, and the
 * panels are switched through one helper that leaves a single entry showing.
 */
#include "game/frontend/BuyingPopupController.h"

#include "engine/core/GameObject.h"
#include "game/core/AudioManager.h"
#include "game/core/SaveGame.h"
#include "game/core/SavedValues.h"
#include "game/frontend/BarracksMenuController.h"

int32_t BuyingPopupController::PriceOf(int32_t unitIndex) const {
    return unitIndex >= 0 && unitIndex < int32_t(_UnitPrices.size()) ? _UnitPrices[size_t(unitIndex)] : 0;
}

bool BuyingPopupController::IsQuestionOpen() const {
    const vx::GameObject* question = kQuestionPanel < _MenuTransforms.size() ? _MenuTransforms[kQuestionPanel].Get() : nullptr;
    return question != nullptr && question->IsActiveSelf();
}

void BuyingPopupController::ShowOnly(size_t entry) {
    for (const vx::ObjectRef& panel : _MenuTransforms)
        if (vx::GameObject* o = panel.Get()) o->SetActive(false);
    if (entry < _MenuTransforms.size())
        if (vx::GameObject* o = _MenuTransforms[entry].Get()) o->SetActive(true);
}

void BuyingPopupController::OpenBuyPopup(int pUnitIndex) {
    // The index is stored before the panel is shown, because BuyUnitPopupFiller reads it as soon
    // as the question is enabled.
    _UnitBuyingIndex = pUnitIndex;
    const int32_t price = PriceOf(pUnitIndex);
    if (SavedValues::_Gold < price) {
        BarracksMenuController::PlaySound(&AudioManager::_Pop);
        if (BarracksMenuController* barracks = _BarracksMenuController.Get()) barracks->ShowGoldShortage(price);
        return;
    }
    BarracksMenuController::PlaySound(&AudioManager::_Click);
    ShowOnly(kQuestionPanel);
}

void BuyingPopupController::PressYesBuyPopup() {
    BarracksMenuController::PlaySound(&AudioManager::_Click);
    auto& unlocked = SavedValues::UnitsUnlocked();
    const int32_t i = _UnitBuyingIndex;
    const int32_t price = PriceOf(i);
    const bool known = i >= 0 && i < int32_t(unlocked.size());
    // With a price of 500, 500 gold buys the type and leaves 0, while 499 buys nothing. After a
    // purchase the entry is 1, so a second yes takes no gold.
    const bool bought = known && unlocked[size_t(i)] == 0 && SavedValues::_Gold >= price;
    if (bought) {
        unlocked[size_t(i)] = 1;
        SavedValues::_Gold -= price;
        BarracksMenuController::PlaySound(&AudioManager::_DeleteSoldier);
    }
    SaveGame::Save();
    // Closing comes before the selection: it makes the filler bring back the previously selected
    // model, and SelectUnit then replaces that with the new type's.
    PressNoBuyPopup();
    // The new recruit steps forward, ready to be equipped.
    if (BarracksMenuController* barracks = _BarracksMenuController.Get()) {
        if (bought)
            barracks->SelectUnit(i);
        else
            barracks->UpdateTexts();
    }
}

void BuyingPopupController::PressNoBuyPopup() {
    BarracksMenuController::PlaySound(&AudioManager::_Click);
    ShowOnly(kBarracksPanel);
}

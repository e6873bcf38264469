/*
 * Holds the coin balance and pushes it to the screen. Each change writes _Money first and then
 * calls UpdateMoney, so buttons and text are refreshed from the new value.
 */
#include "game/deployment/MoneyManager.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "game/core/GameController.h"
#include "game/deployment/ButtonConditionalFormating.h"

#include <string>

void MoneyManager::SetMoney(int32_t pMoney) {
    _Money = pMoney;
    UpdateMoney();
}

void MoneyManager::IncreaseMoney(int32_t pMoney) {
    _Money += pMoney;
    UpdateMoney();
}

void MoneyManager::DecreaseMoney(int32_t pMoney) {
    _Money -= pMoney;
    UpdateMoney();
}

void MoneyManager::UpdateMoney() {
    // Without a hub just the buttons are skipped; the text is still written.
    if (GameController* hub = GameController::_I.Get()) {
        for (const vx::Ref<ButtonConditionalFormating>& ref : hub->_ButtonConditionalFormating) {
            ButtonConditionalFormating* button = ref.Get();
            if (button && button->GetGameObject().IsActiveInHierarchy()) button->UpdateButton();
        }
    }
    if (vx::Text* t = _MoneyText.Get()) t->text = std::to_string(_Money);
}

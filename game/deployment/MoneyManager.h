#pragma once
// MoneyManager: the coins left to spend in this deployment (the hub's _MoneyManager). Every
// change redraws the money text and recolours the unit buttons by affordability. Nothing
// clamps the value: a level budget below zero is shown as it is.

#include "engine/core/Behaviour.h"

#include <cstdint>

namespace vx {
class Text;
}

class MoneyManager : public vx::Behaviour {
    VX_OPERATIONS(MoneyManager, vx::Behaviour, VX_OP(UpdateMoney))

    vx::Ref<vx::Text> _MoneyText;  // shows _Money
    int32_t _Money = 0;            // coins left to spend

    void SetMoney(int32_t pMoney);
    void IncreaseMoney(int32_t pMoney);
    void DecreaseMoney(int32_t pMoney);
    int32_t GetMoney() const { return _Money; }
    // Updates every shown unit button of the hub, then writes _Money into the text.
    void UpdateMoney();
};

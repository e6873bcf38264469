#pragma once
// BuyingPopupController: the purchase of a locked unit type. Pressing a locked card asks the
// question when the gold can pay the price, and refuses visibly when it cannot; the answer yes
// checks the gold again, unlocks the type, takes the price and stores the progress.
//
// - _MenuTransforms: entry 0 the barracks screen, entry 1 the equip screen, entry 2 the
//   purchase question. Opening the question hides the others; closing it shows entry 0.
// - A type the side already owns is never sold twice.
// - Bound to buttons: OpenBuyPopup(i) on each lock, PressYesBuyPopup, PressNoBuyPopup.

#include "engine/core/Behaviour.h"

#include <cstdint>
#include <vector>

class BarracksMenuController;

class BuyingPopupController : public vx::Behaviour {
    VX_OPERATIONS(BuyingPopupController, vx::Behaviour, VX_OP_INT(OpenBuyPopup), VX_OP(PressYesBuyPopup),
                  VX_OP(PressNoBuyPopup))

    std::vector<int32_t> _UnitPrices = {0, 0, 0, 0, 500, 1000, 3000, 5000};  // gold per unit type
    int32_t _UnitBuyingIndex = -1;                   // the type being bought
    std::vector<vx::ObjectRef> _MenuTransforms;      // barracks screen, equip screen, question
    vx::Ref<::BarracksMenuController> _BarracksMenuController;

    static constexpr size_t kBarracksPanel = 0;
    static constexpr size_t kQuestionPanel = 2;

    // Asks whether to buy type pUnitIndex, or refuses when the gold is short.
    void OpenBuyPopup(int pUnitIndex);
    // Buys the type when the gold still pays for it; stores the progress; closes the question.
    void PressYesBuyPopup();
    // Closes the question: back to the barracks screen.
    void PressNoBuyPopup();

    int32_t GetBuyingUnitIndex() const { return _UnitBuyingIndex; }
    // The gold price of a type (0 outside the price list).
    int32_t PriceOf(int32_t unitIndex) const;
    // Whether the question is up.
    bool IsQuestionOpen() const;

private:
    void ShowOnly(size_t entry);
};

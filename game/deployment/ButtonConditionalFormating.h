#pragma once
// ButtonConditionalFormating (spelled so): the state shown on one unit button (0 to 5) or the
// delete button (100): the highlight while it is the selected button, and the unit's icon and
// coin in colour when the money covers the price or greyed when it does not.

#include "engine/core/Behaviour.h"

#include <cstdint>

namespace vx {
class UiImage;
}

class LongClickButton;

class ButtonConditionalFormating : public vx::Behaviour {
    VX_OPERATIONS(ButtonConditionalFormating, vx::Behaviour, VX_OP(LateStart), VX_OP(UpdateButton))

    int32_t _Price = 10;                     // price of the button's type, read at 0.15 s
    vx::Ref<vx::UiImage> _Icon;              // the type's icon or grey icon
    vx::Ref<vx::UiImage> _CoinIcon;          // the coin or grey coin
    vx::Ref<LongClickButton> _LongClickButton;  // carries the button's unit type
    int32_t _NumberOfButton = 0;             // 0..5, or 100 for the delete button
    vx::Ref<vx::UiImage> _HighlightImage;    // shown while this button is selected

    static constexpr float kLateStartDelay = 0.15f;

    // Reads the price of the button's unit type (not for the delete button or a hidden one).
    void LateStart();
    // Highlight and affordability colours.
    void UpdateButton();

    void Start() override;
    // A press on any unit button puts every button's background picture back.
    void OnPointerDown(const vx::PointerEvent& e) override;
};

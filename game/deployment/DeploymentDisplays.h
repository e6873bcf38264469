#pragma once
// Small display behaviours of the deployment and menu screens:
//   MoneyTextUpdate      the player's gold, refreshed every 0.5 s
//   SelectedUnitManager  one highlighted image among several (bound to a UI event)
//   ArmyIcons            an army picture removed when its side is the sandbox side

#include "engine/core/Behaviour.h"

#include <cstdint>
#include <vector>

namespace vx {
class Text;
class UiImage;
}  // namespace vx

class MoneyTextUpdate : public vx::Behaviour {
    VX_OPERATIONS(MoneyTextUpdate, vx::Behaviour, VX_OP(UpdateMoneyText))

    vx::Ref<vx::Text> _MoneyText;

    // Writes _Gold of SavedValues into the text.
    void UpdateMoneyText();

    void OnEnable() override;
    void Start() override;
};

class SelectedUnitManager : public vx::Behaviour {
    VX_OPERATIONS(SelectedUnitManager, vx::Behaviour, VX_OP(UpdateSelectedImage))

    std::vector<vx::Ref<vx::UiImage>> _SelectedSlotImages;
    int32_t _ActualSelectedSlot = 0;

    // Shows the image at _ActualSelectedSlot and hides the others.
    void UpdateSelectedImage();
};

class ArmyIcons : public vx::Behaviour {
public:
    int32_t _NumberOfFaction = 0;

    void Start() override;
};

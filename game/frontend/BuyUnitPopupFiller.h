#pragma once
// BuyUnitPopupFiller: fills the purchase question when it is shown - the name, benefits,
// picture, health and damage of the type being bought, its price and the gold at hand - and
// stands that type's model in the scene. When the question closes, the selected type's model
// returns.

#include "engine/core/Behaviour.h"

namespace vx {
class Text;
class UiImage;
}  // namespace vx

class BarracksMenuController;
class BuyingPopupController;

class BuyUnitPopupFiller : public vx::Behaviour {
public:
    vx::Ref<vx::Text> _UnitNameText;
    vx::Ref<vx::Text> _BenefitsText;
    vx::Ref<vx::Text> _CostText;              // the price
    vx::Ref<vx::UiImage> _UnitImage;
    vx::Ref<vx::Text> _StatsText;             // health and damage a soldier of the type starts with
    vx::Ref<vx::Text> _GoldAtHandText;        // the gold before the purchase
    vx::Ref<::BarracksMenuController> _BarracksMenuController;
    vx::Ref<::BuyingPopupController> _BuyingPopupController;

    // The texts and picture of the type being bought, and its model.
    void UpdateScreenInfo();

    void OnEnable() override;
    void OnDisable() override;
};

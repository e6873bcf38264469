/*
 * Fills the purchase question from two sources each time it becomes active: the shop supplies the
 * index and price, the barracks supplies the record, picture and model. Nothing here refreshes
 * while the question stays open, so the shop has to store the index before it activates the panel,
 * as OpenBuyPopup does.
 */
#include "game/frontend/BuyUnitPopupFiller.h"

#include "game/frontend/Localization.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "game/battle/SoldierRecord.h"
#include "game/core/Ranks.h"
#include "game/core/SavedValues.h"
#include "game/deployment/Pictures.h"
#include "game/frontend/BarracksMenuController.h"
#include "game/frontend/BuyingPopupController.h"

#include <string>

namespace {
void SetText(const vx::Ref<vx::Text>& ref, const std::string& text) {
    if (vx::Text* t = ref.Get()) t->text = text;
}
}  // namespace

void BuyUnitPopupFiller::UpdateScreenInfo() {
    BarracksMenuController* barracks = _BarracksMenuController.Get();
    const BuyingPopupController* shop = _BuyingPopupController.Get();
    if (barracks == nullptr || shop == nullptr) return;
    const int32_t i = shop->GetBuyingUnitIndex();
    // An index without a record leaves the name, benefits and stats as they were, while the
    // picture, price and gold below are still rewritten.
    if (const Ranks* r = barracks->RecordOf(i)) {
        SetText(_UnitNameText, LocalizedName(*r));
        SetText(_BenefitsText, LocalizedBenefits(*r));
        const SoldierNumbers n = NumbersOf(*r, UnitStrength::OfPlayer(*r));
        SetText(_StatsText, WordTable::Format("barracks.hp", {std::to_string(n.health)}) + "     " +
                                 WordTable::Format("barracks.dmg", {std::to_string(n.damage)}));
    }
    const auto& sprites = barracks->SideSprites();
    pictures::Show(_UnitImage, i >= 0 && i < int32_t(sprites.size()) ? sprites[size_t(i)] : std::string());
    SetText(_CostText, std::to_string(shop->PriceOf(i)));
    SetText(_GoldAtHandText, WordTable::Format("barracks.you_have", {std::to_string(SavedValues::_Gold)}));
    // Only the model changes here, not the selection, which lets UpdatePhysicalUnit find the
    // earlier type again when the question closes.
    barracks->ShowSpecificSoldier(i);
}

void BuyUnitPopupFiller::OnEnable() { UpdateScreenInfo(); }

void BuyUnitPopupFiller::OnDisable() {
    // Closing the question brings the selected type back; the scene ending brings nothing.
    BarracksMenuController* barracks = _BarracksMenuController.Get();
    if (barracks == nullptr || GetGameObject().IsBeingDestroyed() || barracks->IsBeingDestroyed()) return;
    barracks->UpdatePhysicalUnit();
}

/*
 * Writes the selected unit type into the side's saved slot list and animates the card on its way
 * there. OnEnable resets the screen and draws it through UpdateButtons; a press reaches
 * EquipUnitToButton, which saves, sets the destination and raises _SomeUnitButtonPressed; Update
 * then moves and fades things until the delayed InvokeExitEquipping hands back to
 * BarracksMenuController. The flag gates both further presses and the animation, and stays raised
 * until the next OnEnable. A slot entry holds the unit index plus one, so 0 can mean an empty
 * slot.
 */
#include "game/frontend/BarracksEquipManager.h"

#include "game/frontend/Localization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/core/AudioManager.h"
#include "game/core/Ranks.h"
#include "game/core/SaveGame.h"
#include "game/core/SavedValues.h"
#include "game/deployment/Pictures.h"
#include "game/frontend/BarracksMenuController.h"

#include <algorithm>
#include <string>

namespace {
void SetAlpha(vx::UiImage* image, float alpha) {
    if (image != nullptr) image->color.a = vx::Clamp01(alpha);
}
void ShowText(const vx::Ref<vx::Text>& ref, bool shown, const std::string& text = {}) {
    vx::Text* t = ref.Get();
    if (t == nullptr) return;
    if (shown) t->text = text;
    t->GetGameObject().SetActive(shown);
}

// Where `target`'s centre lies in the anchored positions of `card` (both laid out): the card's
// own position moved by the distance between their centres on the screen.
vx::Vec2 AnchoredPositionOver(const vx::RectTransform& card, const vx::RectTransform& target) {
    // Screen centres are usable after a layout pass; before one, the target's own anchored
    // position stands in.
    if (card.GetLayoutFrame() < 0 || target.GetLayoutFrame() < 0) return target.anchoredPosition;
    const vx::Canvas* canvas = card.GetGameObject().GetComponentInParent<vx::Canvas>();
    const float scale = canvas != nullptr && canvas->GetScale() > 0.0f ? canvas->GetScale() : 1.0f;
    // The centres are in screen pixels and anchored positions in canvas units, hence the division.
    // With scale 2, a card anchored at x 100 whose centre is 600 pixels left of the target gets
    // 100 + 600 / 2 = 400.
    return card.anchoredPosition + (target.GetScreenCenter() - card.GetScreenCenter()) / scale;
}
}  // namespace

std::string BarracksEquipManager::SpriteOf(int32_t unitIndex) const {
    const auto& sprites = SavedValues::_Faction != 0 ? _UnitsUSSprites : _UnitsUKSprites;
    return unitIndex >= 0 && unitIndex < int32_t(sprites.size()) ? sprites[size_t(unitIndex)] : std::string();
}

void BarracksEquipManager::OnEnable() {
    // The screen starts over every time it is shown: slots opaque, the card at home.
    for (const vx::Ref<vx::UiImage>& image : _ButtonImages) SetAlpha(image.Get(), 1.0f);
    _PriceTextCanvasGroups.clear();
    for (const vx::Ref<vx::Text>& price : _PriceTexts) {
        vx::CanvasGroup* group = price ? price->GetComponent<vx::CanvasGroup>() : nullptr;
        if (group != nullptr) group->alpha = 1.0f;
        // Null groups are added too, so that index i here stays the group of slot i, as Update
        // expects.
        _PriceTextCanvasGroups.emplace_back(group);
    }
    _SomeUnitButtonPressed = false;
    if (vx::RectTransform* card = _SelectedUnitCard.Get()) {
        card->anchoredPosition = _SelectedButtonStartPosition;
        card->GetTransform().SetLocalScale(_SelectedButtonStartScale);
    }
    _SelectedButtonDestination = _SelectedButtonStartPosition;
    if (vx::CanvasGroup* group = _DissapearCanvasGroup.Get()) group->alpha = 1.0f;
    SetAlpha(_DissapearButtonImage.Get(), 1.0f);
    UpdateButtons();
}

void BarracksEquipManager::UpdateButtons() {
    const BarracksMenuController* barracks = _BarracksMenuController.Get();
    const int32_t selected = barracks ? barracks->_SelectedUnit : 0;
    pictures::Show(_SelectedUnitButtonImage, SpriteOf(selected));
    if (const Ranks* r = barracks ? barracks->RecordOf(selected) : nullptr) {
        ShowText(_SelectedUnitPriceText, true, std::to_string(r->_RecruitmentPrice));
        ShowText(_SelectedUnitNameText, true, LocalizedName(*r));
    }

    const std::vector<int32_t>& slots = SavedValues::SideSlotUnits();
    for (size_t i = 0; i < _ButtonImages.size(); ++i) {
        // A button beyond the slot list is drawn as empty. Entry 3 stands for unit index 2, which
        // is why the lookups below subtract one.
        const int32_t entry = i < slots.size() ? slots[i] : 0;
        const Ranks* r = entry != 0 && barracks ? barracks->RecordOf(entry - 1) : nullptr;
        const vx::Ref<vx::Text> none;
        const vx::Ref<vx::Text>& price = i < _PriceTexts.size() ? _PriceTexts[i] : none;
        const vx::Ref<vx::Text>& name = i < _UnitNameTexts.size() ? _UnitNameTexts[i] : none;
        if (r != nullptr) {
            pictures::Show(_ButtonImages[i], SpriteOf(entry - 1));
            ShowText(price, true, std::to_string(r->_RecruitmentPrice));
            ShowText(name, true, LocalizedName(*r));
        } else {
            pictures::Show(_ButtonImages[i], _EmptySprite);
            ShowText(price, false);
            ShowText(name, false);
        }
    }
}

void BarracksEquipManager::EquipUnitToButton(int pButtonIndex) {
    if (_SomeUnitButtonPressed) return;
    std::vector<int32_t>& slots = SavedValues::SideSlotUnits();
    const int32_t index = pButtonIndex - 1;
    // Both lists limit the valid slots: with 6 buttons and 4 entries, button numbers 1 to 4 are
    // accepted and 5 is ignored, with nothing saved.
    const int32_t shown = int32_t(std::min(slots.size(), _ButtonImages.size()));
    if (index < 0 || index >= shown) return;
    const BarracksMenuController* barracks = _BarracksMenuController.Get();
    _ButtonPressedIndex = index;
    slots[size_t(index)] = (barracks ? barracks->_SelectedUnit : 0) + 1;
    SaveGame::Save();

    vx::RectTransform* card = _SelectedUnitCard.Get();
    // The card lands on the slot button that holds the picture.
    vx::UiImage* picture = _ButtonImages[size_t(index)].Get();
    const vx::Transform* button = picture ? picture->GetTransform().GetParent() : nullptr;
    const vx::RectTransform* target = button ? button->GetGameObject().GetComponent<vx::RectTransform>() : nullptr;
    if (target == nullptr && picture != nullptr) target = picture->GetComponent<vx::RectTransform>();
    // Without a card or target the destination keeps the home position OnEnable gave it, so a card
    // that exists just shrinks in place.
    if (card != nullptr && target != nullptr) _SelectedButtonDestination = AnchoredPositionOver(*card, *target);
    BarracksMenuController::PlaySound(&AudioManager::_StartBattle);
    // The delayed call goes by name, so this string has to change along with the method's name.
    Invoke("InvokeExitEquipping", kExitDelay);
    _SomeUnitButtonPressed = true;
}

// Uses the forced way out because LeaveEquipMenu returns early while _SomeUnitButtonPressed is
// set, and it is still set here.
void BarracksEquipManager::InvokeExitEquipping() {
    if (BarracksMenuController* barracks = _BarracksMenuController.Get()) barracks->ForceLeaveEquipMenu();
}

void BarracksEquipManager::Update() {
    if (!_SomeUnitButtonPressed) return;
    const float dt = vx::Time::DeltaTime();
    // The step is a share of the remaining distance, so the card starts fast and eases in. A frame
    // of 0.02 s covers 0.1 of the way left; one of 0.2 s or longer is clamped to 1 and lands
    // exactly, without overshooting.
    const float step = vx::Clamp01(dt * kFlightRate);
    if (vx::RectTransform* card = _SelectedUnitCard.Get()) {
        card->anchoredPosition += (_SelectedButtonDestination - card->anchoredPosition) * step;
        const vx::Vec3 scale = card->GetTransform().GetLocalScale();
        card->GetTransform().SetLocalScale(scale + (vx::Vec3(kLandedScale, kLandedScale, 1.0f) - scale) * step);
    }
    const size_t i = size_t(std::max(_ButtonPressedIndex, 0));
    // At 3 per second an opaque slot is gone after a third of a second, long before the 1.4 s
    // exit; SetAlpha stops it at 0.
    if (i < _ButtonImages.size())
        if (vx::UiImage* slot = _ButtonImages[i].Get()) SetAlpha(slot, slot->color.a - kFadeRate * dt);
    if (vx::UiImage* image = _DissapearButtonImage.Get()) SetAlpha(image, image->color.a - kFadeRate * dt);
    if (vx::CanvasGroup* group = _DissapearCanvasGroup.Get()) group->alpha = vx::Clamp01(group->alpha - kFadeRate * dt);
    if (i < _PriceTextCanvasGroups.size())
        if (vx::CanvasGroup* group = _PriceTextCanvasGroups[i].Get()) group->alpha = kFadeRate * dt;
}

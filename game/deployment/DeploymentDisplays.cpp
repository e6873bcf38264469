/*
 * Drives three small screen elements from stored values: a polled gold text, an image row showing
 * the selected index, and an army picture checked once at start.
 */
#include "game/deployment/DeploymentDisplays.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Graphic.h"
#include "game/core/SavedValues.h"

#include <string>

namespace {
constexpr float kGoldFirstUpdate = 0.2f;
constexpr float kGoldPeriod = 0.5f;
}  // namespace

void MoneyTextUpdate::UpdateMoneyText() { if (vx::Text* t = _MoneyText.Get()) t->text = std::to_string(SavedValues::_Gold); }

// Writes on enabling, so the text is current before the first repeat at 0.2 s.
void MoneyTextUpdate::OnEnable() { UpdateMoneyText(); }

void MoneyTextUpdate::Start() { InvokeRepeating("UpdateMoneyText", kGoldFirstUpdate, kGoldPeriod); }

void SelectedUnitManager::UpdateSelectedImage() {
    // An index outside the list, such as -1, hides every image.
    for (size_t i = 0; i < _SelectedSlotImages.size(); ++i)
        if (vx::UiImage* image = _SelectedSlotImages[i].Get())
            image->GetGameObject().SetActive(int32_t(i) == _ActualSelectedSlot);
}

void ArmyIcons::Start() {
    if (_NumberOfFaction == SavedValues::_FactionSandbox) GetScene().Destroy(&GetGameObject());
}

/*
 * Fills and shows the unit panel or the mode panel and holds the time scale at 0 meanwhile.
 * Opening by name looks the record up in _InfoBoxes and hands it to the overload for a record,
 * which does the showing. CloseLightBoxView hides everything through CloseBox and then restores
 * the time scale.
 */
#include "game/frontend/InfoController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "game/battle/ModeManager.h"
#include "game/core/AudioManager.h"
#include "game/core/GameController.h"
#include "game/core/Ranks.h"
#include "game/deployment/Pictures.h"
#include "game/frontend/InfoBox.h"
#include "game/frontend/Localization.h"
#include "game/frontend/PauseController.h"

namespace {

// An empty reference is skipped, so a panel may lack some of its elements.
void SetText(const vx::Ref<vx::Text>& text, const std::string& value) {
    if (vx::Text* t = text.Get()) t->text = value;
}

void SetShown(const vx::ObjectRef& object, bool shown) {
    if (vx::GameObject* o = object.Get()) o->SetActive(shown);
}

}  // namespace

void InfoController::LightBoxView(const Ranks& ranks) {
    SetShown(_Lightbox, true);
    vx::Time::SetTimeScale(0.0f);
    SetText(_RanksName, LocalizedName(ranks));
    SetText(_GoldNumber, std::to_string(ranks._RecruitmentPrice));
    const std::string benefits = LocalizedBenefits(ranks);
    // Set on every opening, because the panel is reused and the heading may still be as the unit
    // before left it.
    SetShown(_HeadOfBenefits, !benefits.empty());
    SetText(_BenefitsText, benefits);
    // Base value plus level bonus: health 100 with a bonus of 20 shows 120.
    SetText(_CellTextHealth, std::to_string(ranks._Health + ModeManager::HealthBonusOfUnitLevel(ranks)));
    SetText(_CellTextDamage, std::to_string(ranks._Damage + ModeManager::DamageBonusOfUnitLevel(ranks)));
    pictures::Show(_LightboxView, ranks._LightboxViewImage);
}

void InfoController::LightBoxView(const InfoBox& infobox) {
    SetShown(_InfoBox, true);
    vx::Time::SetTimeScale(0.0f);
    SetText(_Head, infobox._Head);
    SetText(_Content, infobox._Content);
    // All three go off first, since the box shown before may have left its own illustration on.
    SetShown(_Tab1, false);
    SetShown(_Tab2, false);
    SetShown(_Tab3, false);
    if (infobox._Name == "Build mode") SetShown(_Tab2, true);
    else if (infobox._Name == "Strategy mode") SetShown(_Tab1, true);
    else if (infobox._Name == "FPS mode") SetShown(_Tab3, true);
    PlayClick();
}

void InfoController::LightBoxView(const std::string& boxName) {
    // The first record with the name wins and null entries are skipped; without a match nothing
    // opens and time runs on.
    for (const InfoBox* box : _InfoBoxes)
        if (box != nullptr && box->_Name == boxName) {
            LightBoxView(*box);
            return;
        }
}

void InfoController::CloseLightBoxView() {
    CloseBox();
    // Time runs again at the speed the player chose (1x unless a speed button says otherwise).
    const GameController* hub = GameController::_I.Get();
    const PauseController* pause = hub ? hub->_PauseController.Get() : nullptr;
    vx::Time::SetTimeScale(pause ? pause->GetChosenTimeScale() : 1.0f);
    PlayClick();
}

void InfoController::CloseBox() {
    for (const vx::ObjectRef* panel : {&_Lightbox, &_InfoBox, &_Tab1, &_Tab2, &_Tab3}) SetShown(*panel, false);
}

bool InfoController::IsOpen() const {
    // A panel that is itself active but sits under an inactive parent counts as closed.
    for (const vx::ObjectRef* panel : {&_Lightbox, &_InfoBox})
        if (const vx::GameObject* o = panel->Get(); o && o->IsActiveInHierarchy()) return true;
    return false;
}

void InfoController::PlayClick() {
    if (const GameController* hub = GameController::_I.Get())
        if (const AudioManager* sounds = hub->_AudioManager.Get())
            AudioManager::PlayAt(sounds->_Click, GetTransform().GetPosition(), GetTransform().GetRotation());
}

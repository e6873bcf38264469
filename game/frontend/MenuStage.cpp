/*
 * Arrange derives the whole stage from the stored faction and the choice panels, once in Start and
 * again in each LateUpdate, so no other code has to announce a change. The only state kept is the
 * place each figure last took, which stops the repeated calls from undoing a turn made by the
 * player.
 */
#include "game/frontend/MenuStage.h"

#include "engine/core/GameObject.h"
#include "game/core/SavedValues.h"

bool MenuStage::IsChoosingSide() const {
    for (const vx::ObjectRef& panel : _ChoicePanels)
        if (const vx::GameObject* o = panel.Get(); o && o->IsActiveInHierarchy()) return true;
    return false;
}

void MenuStage::Start() { Arrange(); }

void MenuStage::LateUpdate() { Arrange(); }

void MenuStage::Arrange() {
    const bool choosing = IsChoosingSide();
    const bool uk = SavedValues::_Faction == 0;
    Place(_UkFigure, choosing || uk, choosing ? _UkChoicePlace : _SoloPlace);
    Place(_UsFigure, choosing || !uk, choosing ? _UsChoicePlace : _SoloPlace);
    for (const vx::ObjectRef& o : _UkObjects)
        if (vx::GameObject* g = o.Get(); g && g->IsActiveSelf() != uk) g->SetActive(uk);
    for (const vx::ObjectRef& o : _UsObjects)
        if (vx::GameObject* g = o.Get(); g && g->IsActiveSelf() == uk) g->SetActive(!uk);
}

void MenuStage::Place(const vx::ObjectRef& figure, bool shown, const vx::ObjectRef& place) {
    vx::GameObject* f = figure.Get();
    if (f == nullptr) return;
    if (f->IsActiveSelf() != shown) f->SetActive(shown);
    vx::GameObject* at = place.Get();
    // The slot is chosen by the argument's address, so callers must pass the member _UkFigure
    // itself, not a copy.
    vx::ObjectRef& last = placedAt_[&figure == &_UkFigure ? 0 : 1];
    if (!shown || at == nullptr || at == last.Get()) return;
    last = at;
    f->GetTransform().SetPositionAndRotation(at->GetTransform().GetPosition(), at->GetTransform().GetRotation());
}

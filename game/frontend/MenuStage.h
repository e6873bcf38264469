#pragma once
// MenuStage: the menu's 3D stage follows the side and the panel shown. The chosen side's
// figure stands on the stage's own place, the other side's is away; while a panel that chooses
// between the sides is up, both stand side by side, each over its side's choice. Objects of a
// side (its banners and camp) show only while that side is chosen (_Faction 0: the Uk side,
// the Romans; otherwise the Us side, the barbarians).
//
// A figure takes a place's position and rotation when it moves there; in between, the player
// may turn it (MenuCharacterRotate).

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"

#include <vector>

class MenuStage : public vx::Behaviour {
public:
    vx::ObjectRef _UkFigure;
    vx::ObjectRef _UsFigure;
    vx::ObjectRef _SoloPlace;       // where the chosen side's figure stands
    vx::ObjectRef _UkChoicePlace;   // where each stands while the sides are chosen between
    vx::ObjectRef _UsChoicePlace;
    std::vector<vx::ObjectRef> _ChoicePanels;  // panels that choose between the sides
    std::vector<vx::ObjectRef> _UkObjects;
    std::vector<vx::ObjectRef> _UsObjects;

    // True while one of _ChoicePanels is shown.
    bool IsChoosingSide() const;
    // Places the figures and shows the side's objects for the current side and panel.
    void Arrange();

    void Start() override;
    void LateUpdate() override;

private:
    void Place(const vx::ObjectRef& figure, bool shown, const vx::ObjectRef& place);
    vx::ObjectRef placedAt_[2];  // per figure (Uk, Us): the place it last took
};

#pragma once
// BuildSlot: one cell of a deployment grid. When it starts it settles on the ground below it
// (2.1 units above the hit, facing along the ground's normal leaned towards vertical). It
// tints green under the pointer and white when left, buys and places one soldier of the
// selected unit type when tapped, and - once a finger has been held more than 0.55 s - places
// one on every slot the single finger leaves (the paint gesture). A slot with a soldier is
// deactivated; deleting the soldier shows it again.
//
// A tap is a release over the slot on which the press began while exactly one finger is on
// the screen (the lifting one; the mouse's button counts as a finger where the strategy camera
// has switched that on). A mouse release with no touch places nothing.

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"

#include <cstdint>

namespace vx {
class MeshRenderer;
}

class BuildSlot : public vx::Behaviour {
    VX_OPERATIONS(BuildSlot, vx::Behaviour, VX_OP(CreateSoldier))

    vx::Ref<vx::MeshRenderer> _SlotPicture;  // the flat picture that is tinted
    int32_t _Column = 0;                     // set by the grid
    int32_t _Row = 0;
    uint32_t _CreateSurfacesLayermask = 0;   // physics layers the slot settles on
    bool _AutoAlligning = true;              // settle on the ground when starting

    static constexpr float kSettleRayLength = 100.0f;  // world units straight down
    static constexpr float kSettleLift = 2.1f;         // above the hit point
    static constexpr float kUprightLean = 0.45f;       // normal moved this far towards vertical
    static constexpr float kPaintPressTime = 0.55f;    // seconds of a press before painting
    static inline const vx::Color kGreen{0.0f, 1.0f, 0.0f, 1.0f};
    static inline const vx::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

    // True when the 15 cells of rows r-3..r+1 and columns c-1..c+1 of the current grid (_I)
    // lie inside it and all their slot objects exist (deactivated ones count).
    bool IsPossibleInstantiateCannon() const;
    // Buys one soldier of the selected unit type onto this slot when the money allows.
    void CreateSoldier();
    // Tints the slot's picture.
    void SetTint(vx::Color color);
    vx::Color GetTint() const;

    void Start() override;
    void Update() override;
    void OnPointerDown(const vx::PointerEvent& e) override;
    void OnPointerEnter(const vx::PointerEvent& e) override;
    void OnPointerExit(const vx::PointerEvent& e) override;
    void OnPointerUp(const vx::PointerEvent& e) override;
    void OnPointerClick(const vx::PointerEvent& e) override;

private:
    void Settle();
    void Highlight();
    void TintFootprint(vx::Color color) const;
    bool ActiveTypeIsCannon() const;
};

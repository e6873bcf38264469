#pragma once
// BarracksEquipManager: the equip screen of the barracks. It shows the deployment's unit
// buttons as the side's slot list fills them, and the card of the selected unit type; pressing
// a slot button puts the type there (stored at once) and the card flies into that slot while
// the rest of the screen fades, then the barracks screen returns.
//
// - Slot buttons are numbered from 1 (EquipUnitToButton(1) fills slot entry 0); the screen
//   shows as many slots as it has buttons, at most the length of the slot lists.
// - The card flies in canvas units of its parent: each frame it covers clamp(5 x frame time)
//   of the distance left and shrinks toward 0.86 by the same fraction.
// - During the 1.4 s of the flight further slot presses and the way back are ignored.

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vx {
class CanvasGroup;
class RectTransform;
class Text;
class UiImage;
}  // namespace vx

class BarracksMenuController;

class BarracksEquipManager : public vx::Behaviour {
    VX_OPERATIONS(BarracksEquipManager, vx::Behaviour, VX_OP_INT(EquipUnitToButton), VX_OP(InvokeExitEquipping))

    // ---- the slot buttons -------------------------------------------------------------------
    std::vector<vx::Ref<vx::UiImage>> _ButtonImages;        // the picture of each slot button
    std::vector<vx::Ref<vx::Text>> _PriceTexts;             // price under each slot (the name is its child)
    std::vector<vx::Ref<vx::Text>> _UnitNameTexts;          // name under each slot
    std::vector<vx::Ref<vx::CanvasGroup>> _PriceTextCanvasGroups;  // the price texts' fade groups

    // ---- the card -----------------------------------------------------------------------------
    vx::Ref<vx::UiImage> _SelectedUnitButtonImage;          // picture of the selected type
    vx::Ref<vx::Text> _SelectedUnitPriceText;
    vx::Ref<vx::Text> _SelectedUnitNameText;
    vx::Ref<vx::RectTransform> _SelectedUnitCard;           // the card that flies
    vx::Vec2 _SelectedButtonStartPosition{0.0f, 0.0f};      // its home, canvas units
    vx::Vec3 _SelectedButtonStartScale{1.0f, 1.0f, 1.0f};   // its home scale
    vx::Vec2 _SelectedButtonDestination{0.0f, 0.0f};        // where it flies to

    // ---- pictures and the fading parts ---------------------------------------------------------
    std::vector<std::string> _UnitsUSSprites;               // unit pictures of the Us side
    std::vector<std::string> _UnitsUKSprites;               // of the Uk side
    std::string _EmptySprite;                               // picture of an empty slot
    vx::Ref<vx::CanvasGroup> _DissapearCanvasGroup;         // fades out while the card flies
    vx::Ref<vx::UiImage> _DissapearButtonImage;             // likewise

    // ---- state --------------------------------------------------------------------------------
    bool _SomeUnitButtonPressed = false;                    // the card is flying
    int32_t _ButtonPressedIndex = 0;                        // slot index of the flight
    vx::Ref<::BarracksMenuController> _BarracksMenuController;

    static constexpr float kExitDelay = 1.4f;     // seconds from the press to the barracks screen
    static constexpr float kFlightRate = 5.0f;    // fraction of the way per second
    static constexpr float kLandedScale = 0.86f;  // the card's scale in the slot
    static constexpr float kFadeRate = 3.0f;      // opacity lost per second

    // Bound to slot button pButtonIndex (1..): puts the selected type into that slot.
    void EquipUnitToButton(int pButtonIndex);
    // The end of the flight: back to the barracks screen.
    void InvokeExitEquipping();
    // The card and every slot button from the side's slot list.
    void UpdateButtons();

    // The unit picture of a type of the side ("" outside the list).
    std::string SpriteOf(int32_t unitIndex) const;

    void OnEnable() override;
    void Update() override;
};

#pragma once
// BarracksKeyboard: the barracks by keyboard. Keys press the same buttons a finger or the
// mouse presses (a button that is hidden or not interactable ignores its key), so the screens
// behave the same whichever way they are used.
//
//   barracks screen   Up/Down (W/S) walk the unit cards, selecting each owned type; Enter or
//                     Space buys a locked type or opens the equip screen; U upgrades; E equips;
//                     Escape or Backspace leaves the barracks
//   equip screen      Left/Right (A/D) walk the slot buttons, Enter or Space fills the one in
//                     focus, 1..6 fill that slot; Escape or Backspace goes back
//   purchase question Enter, Space or Y buys; Escape, Backspace or N declines
//
// A focus frame marks the card or slot the keys act on; it appears with the first key and
// hides again when the pointer is used.

#include "engine/core/Behaviour.h"

#include <cstdint>
#include <vector>

namespace vx {
class Button;
class Text;
}  // namespace vx

class BarracksMenuController;
class BuyingPopupController;
class BarracksEquipManager;

class BarracksKeyboard : public vx::Behaviour {
public:
    vx::Ref<::BarracksMenuController> _BarracksMenuController;
    vx::Ref<::BuyingPopupController> _BuyingPopupController;
    vx::Ref<::BarracksEquipManager> _BarracksEquipManager;

    std::vector<vx::Ref<vx::Button>> _CardButtons;    // SelectUnitButton<i>
    std::vector<vx::Ref<vx::Button>> _BuyButtons;     // OpenBuyPopupButton<i>
    std::vector<vx::ObjectRef> _CardFocusFrames;
    std::vector<vx::Ref<vx::Button>> _SlotButtons;    // EquipUnitToButtonButton<i>, from 1
    std::vector<vx::ObjectRef> _SlotFocusFrames;
    vx::Ref<vx::Button> _UpgradeButton;
    vx::Ref<vx::Button> _EquipButton;
    vx::Ref<vx::Button> _LeaveButton;
    vx::Ref<vx::Button> _LeaveEquipButton;
    vx::Ref<vx::Button> _YesButton;
    vx::Ref<vx::Button> _NoButton;
    vx::Ref<vx::Text> _HintText;                      // the keys of the screen that is up

    int32_t _FocusedCard = 0;
    int32_t _FocusedSlot = 0;
    bool _KeyboardFocus = false;                      // the focus frames are shown

    // Presses a button as a click would: nothing when it is hidden or not interactable.
    static bool Press(const vx::Ref<vx::Button>& button);

    void Update() override;

private:
    enum class Screen { Barracks, Equip, Question };
    Screen CurrentScreen() const;
    void BarracksKeys();
    void EquipKeys();
    void QuestionKeys();
    void MoveCard(int32_t step);
    void ShowFocus(Screen screen);
    Screen shownHints_ = Screen::Question;
    bool hintsShown_ = false;
};

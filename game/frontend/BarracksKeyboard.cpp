/*
 * Turns key presses into presses of the barracks' own buttons, so the rules stay with those
 * buttons and their handlers. Each Update first settles who owns the focus, pointer or keyboard,
 * then finds the screen that is up, refreshes its key hints, passes the keys to that screen's
 * handler and finally redraws the focus frames. _KeyboardFocus, _FocusedCard and _FocusedSlot
 * carry the focus from frame to frame.
 */
#include "game/frontend/BarracksKeyboard.h"

#include "game/frontend/Localization.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Widgets.h"
#include "game/frontend/BarracksEquipManager.h"
#include "game/frontend/BarracksMenuController.h"
#include "game/frontend/BuyingPopupController.h"

#include <initializer_list>

namespace {
bool AnyDown(std::initializer_list<vx::Key> keys) {
    const vx::InputState& input = vx::Input::State();
    for (vx::Key k : keys)
        if (input.GetKeyDown(k)) return true;
    return false;
}

const char* kBarracksHints = "barracks.keys_main";
const char* kEquipHints = "barracks.keys_equip";
const char* kQuestionHints = "barracks.keys_question";
}  // namespace

// The result tells whether the button took the press; BarracksKeys relies on it to choose between
// buying and equipping.
bool BarracksKeyboard::Press(const vx::Ref<vx::Button>& ref) {
    vx::Button* b = ref.Get();
    if (b == nullptr || !b->GetGameObject().IsActiveInHierarchy() || !b->IsInteractable()) return false;
    b->Press();
    return true;
}

BarracksKeyboard::Screen BarracksKeyboard::CurrentScreen() const {
    const BuyingPopupController* shop = _BuyingPopupController.Get();
    // The question is tested first, so it takes the keys even while another screen is active
    // behind it.
    if (shop != nullptr && shop->IsQuestionOpen()) return Screen::Question;
    const BarracksEquipManager* equip = _BarracksEquipManager.Get();
    if (equip != nullptr && equip->GetGameObject().IsActiveInHierarchy()) return Screen::Equip;
    return Screen::Barracks;
}

void BarracksKeyboard::Update() {
    const vx::InputState& input = vx::Input::State();
    if (input.GetMouseButtonDown(0) || input.touchCount() > 0) _KeyboardFocus = false;
    // While the pointer leads, the focus follows the selected card, so the first arrow key starts
    // from there: with card 2 selected, Down goes to 3.
    if (!_KeyboardFocus)
        if (const BarracksMenuController* barracks = _BarracksMenuController.Get()) _FocusedCard = barracks->_SelectedUnit;

    const Screen screen = CurrentScreen();
    // shownHints_ starts as Question, a real screen, so hintsShown_ is needed to force the first
    // write.
    if (vx::Text* hints = _HintText.Get(); hints != nullptr && (!hintsShown_ || shownHints_ != screen)) {
        hints->text = WordTable::Word(screen == Screen::Barracks ? kBarracksHints : screen == Screen::Equip ? kEquipHints : kQuestionHints);
        shownHints_ = screen;
        hintsShown_ = true;
    }
    if (input.anyKeyDown()) {
        // The screen was read before any key acted, so the Enter that opens the purchase question
        // cannot also answer it in this Update.
        switch (screen) {
            case Screen::Barracks: BarracksKeys(); break;
            case Screen::Equip: EquipKeys(); break;
            case Screen::Question: QuestionKeys(); break;
        }
    }
    // Asked again because a key may just have switched screens.
    ShowFocus(CurrentScreen());
}

void BarracksKeyboard::MoveCard(int32_t step) {
    const int32_t count = int32_t(_CardButtons.size());
    if (count == 0) return;
    // Without this flag the next Update would pull the focus back from a locked card to the
    // selected one.
    _KeyboardFocus = true;
    // Adding count keeps the remainder from going negative: with 5 cards, Up from card 0 gives (0
    // - 1 + 5) % 5 = 4.
    _FocusedCard = (_FocusedCard + step + count) % count;
    // An owned type is selected as the focus reaches it; a locked one waits for Enter.
    Press(_CardButtons[size_t(_FocusedCard)]);
}

void BarracksKeyboard::BarracksKeys() {
    using vx::Key;
    if (AnyDown({Key::UpArrow, Key::W})) MoveCard(-1);
    if (AnyDown({Key::DownArrow, Key::S})) MoveCard(+1);
    if (AnyDown({Key::Return, Key::KeypadEnter, Key::Space})) {
        const size_t i = size_t(_FocusedCard);
        // Enter tries the card's buy button first and falls back to equipping when that button is
        // absent, hidden or not interactable.
        if (!(i < _BuyButtons.size() && Press(_BuyButtons[i]))) Press(_EquipButton);
    }
    if (AnyDown({Key::U})) Press(_UpgradeButton);
    if (AnyDown({Key::E})) Press(_EquipButton);
    if (AnyDown({Key::Escape, Key::Backspace})) Press(_LeaveButton);
}

void BarracksKeyboard::EquipKeys() {
    using vx::Key;
    const int32_t count = int32_t(_SlotButtons.size());
    if (count > 0) {
        if (AnyDown({Key::LeftArrow, Key::A})) _FocusedSlot = (_FocusedSlot + count - 1) % count, _KeyboardFocus = true;
        if (AnyDown({Key::RightArrow, Key::D})) _FocusedSlot = (_FocusedSlot + 1) % count, _KeyboardFocus = true;
        if (AnyDown({Key::Return, Key::KeypadEnter, Key::Space})) Press(_SlotButtons[size_t(_FocusedSlot % count)]);
    }
    static const Key kDigits[] = {Key::Alpha1, Key::Alpha2, Key::Alpha3, Key::Alpha4, Key::Alpha5,
                                  Key::Alpha6, Key::Alpha7, Key::Alpha8, Key::Alpha9};
    static const Key kPad[] = {Key::Keypad1, Key::Keypad2, Key::Keypad3, Key::Keypad4, Key::Keypad5,
                               Key::Keypad6, Key::Keypad7, Key::Keypad8, Key::Keypad9};
    for (int32_t i = 0; i < count && i < 9; ++i)
        if (AnyDown({kDigits[i], kPad[i]})) Press(_SlotButtons[size_t(i)]);
    // Kept outside the count check, so the way back works even with no slot buttons.
    if (AnyDown({Key::Escape, Key::Backspace})) Press(_LeaveEquipButton);
}

void BarracksKeyboard::QuestionKeys() {
    using vx::Key;
    // If keys for both answers go down in the same frame, yes wins.
    if (AnyDown({Key::Return, Key::KeypadEnter, Key::Space, Key::Y})) Press(_YesButton);
    else if (AnyDown({Key::Escape, Key::Backspace, Key::N})) Press(_NoButton);
}

void BarracksKeyboard::ShowFocus(Screen screen) {
    for (size_t i = 0; i < _CardFocusFrames.size(); ++i)
        if (vx::GameObject* f = _CardFocusFrames[i].Get())
            f->SetActive(_KeyboardFocus && screen == Screen::Barracks && int32_t(i) == _FocusedCard);
    for (size_t i = 0; i < _SlotFocusFrames.size(); ++i)
        if (vx::GameObject* f = _SlotFocusFrames[i].Get())
            f->SetActive(_KeyboardFocus && screen == Screen::Equip && int32_t(i) == _FocusedSlot);
}

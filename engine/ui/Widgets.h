#pragma once
// Interactive UI elements: Selectable (colour states), Button, Slider, Dropdown, InputField
// and ScrollRect. They react to the pointer hooks the UiSystem delivers.
//
// Rules
//   - A selectable is interactable when its own flag is set and every CanvasGroup above it
//     allows interaction; a disabled one shows its disabled colour and ignores the pointer.
//   - States: Disabled, else Pressed (pointer pressed on it and still over it), else
//     Highlighted (pointer over it), else Normal. The state's colour tints targetGraphic.
//   - Callbacks run in the order they were added: plain functions first, then the named
//     operations bound to behaviours (an on-screen button bound to `StartBattle`); a bound
//     behaviour that no longer exists is skipped.

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/core/Operations.h"
#include "engine/math/Math.h"

#include <functional>
#include <string>
#include <vector>

namespace vx {

class Graphic;
class RectTransform;
class Text;
class UiImage;
enum class Key : uint16_t;

struct ColorBlock {
    Color normal{1.0f, 1.0f, 1.0f, 1.0f};
    Color highlighted{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressed{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1.0f;
};

enum class SelectionState : uint8_t { Normal, Highlighted, Pressed, Disabled };

// A named operation of a behaviour, called with an argument (buttons, sliders, drop-downs).
struct OperationBinding {
    Ref<Behaviour> target;
    std::string operation;
    OpArg arg;
};

// ============================================================================================
// Selectable
// ============================================================================================
class Selectable : public Behaviour {
public:
    bool interactable = true;
    ColorBlock colors;
    Ref<Graphic> targetGraphic;  // the tinted graphic; the Graphic on the same object by default

    // Own flag and every CanvasGroup above.
    bool IsInteractable() const;
    SelectionState GetState() const;
    // Tints the target graphic for the current state (the UiSystem calls it before drawing).
    void ApplyTint();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnPointerEnter(const PointerEvent& e) override;
    void OnPointerExit(const PointerEvent& e) override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;

protected:
    bool hovered_ = false;
    bool pressed_ = false;

private:
    bool registered_ = false;
};

// ============================================================================================
// Button: calls its listeners on a click (press and release on it with the primary button).
// ============================================================================================
class Button : public Selectable {
public:
    void AddListener(std::function<void()> fn);
    // Binds a named operation of `target` (Behaviour::CallOperation), optionally with an argument.
    void AddOperation(Behaviour* target, std::string operation, OpArg arg = {});
    void RemoveAllListeners();
    size_t GetListenerCount() const { return listeners_.size() + operations_.size(); }
    // Runs every listener now, as a click does (whether or not the button is interactable).
    void Press();

    void OnPointerClick(const PointerEvent& e) override;

private:
    std::vector<std::function<void()>> listeners_;
    std::vector<OperationBinding> operations_;
};

enum class SliderDirection : uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// ============================================================================================
// Slider: a value in [minValue, maxValue] set by pressing or dragging along the slider's
// rectangle. The fill rectangle's anchors and the handle's anchors follow the value.
// ============================================================================================
class Slider : public Selectable {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;

    float GetValue() const { return value_; }
    // Clamps (and rounds with wholeNumbers); calls the listeners when the value changed.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    // Value as 0..1 of the range.
    float GetNormalizedValue() const;
    void SetNormalizedValue(float t);

    void AddListener(std::function<void(float)> fn);
    // Binds a named operation called with the new value as its float argument.
    void AddOperation(Behaviour* target, std::string operation);

    void Awake() override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnBeginDrag(const PointerEvent&) override {}
    void OnEndDrag(const PointerEvent&) override {}

private:
    void SetFromPointer(Vec2 screen);
    void UpdateVisuals();
    bool Set(float v, bool notify);
    float value_ = 0.0f;
    std::vector<std::function<void(float)>> listeners_;
    std::vector<OperationBinding> operations_;
};

// ============================================================================================
// Dropdown: shows the chosen option in captionText; a click opens a list of the options
// over everything ("Dropdown List" with one button per option, "Item <i>"), a click on an
// option chooses it, a click anywhere else closes the list.
// ============================================================================================
class Dropdown : public Selectable {
public:
    std::vector<std::string> options;
    Ref<Text> captionText;
    float itemHeight = 40.0f;                      // canvas units
    Color listColor{0.12f, 0.12f, 0.12f, 0.95f};
    Color itemTextColor{1.0f, 1.0f, 1.0f, 1.0f};

    int GetValue() const { return value_; }
    // Clamps to the options; calls the listeners when the value changed.
    void SetValue(int v);
    void SetValueWithoutNotify(int v);
    // Writes the chosen option into captionText.
    void RefreshShownValue();
    void AddListener(std::function<void(int)> fn);
    // Binds a named operation called with the new index as its int argument.
    void AddOperation(Behaviour* target, std::string operation);

    void Show();
    void Hide();
    bool IsExpanded() const { return static_cast<bool>(list_); }

    void Start() override;
    void OnDisable() override;
    void OnPointerClick(const PointerEvent& e) override;

private:
    int value_ = 0;
    ObjectRef list_;
    ObjectRef blocker_;
    std::vector<std::function<void(int)>> listeners_;
    std::vector<OperationBinding> operations_;
};

// What an InputField accepts.
enum class InputContentType : uint8_t {
    Standard,       // anything
    IntegerNumber,  // an optional leading minus and digits
    DecimalNumber,  // an integer with at most one point
    Alphanumeric,   // letters and digits (any script)
    Name,           // letters, digits, spaces, '-', '_' (file and scene names)
};

// ============================================================================================
// InputField: single-line text entry. A press focuses it and places the caret (a drag
// selects, a double press selects everything); typed text goes in at the caret, replacing
// the selection; Backspace, Delete, Left/Right (Shift extends), Home/End, Ctrl+A/C/X/V edit;
// Return ends the edit, Escape restores the text from before it. Clicking elsewhere ends the
// edit. On phones the focus opens the on-screen keyboard through UiSystem's text-input hook.
// ============================================================================================
class InputField : public Selectable {
public:
    Ref<Text> textComponent;        // shows the text
    Ref<Graphic> placeholder;       // shown while the text is empty
    int characterLimit = 0;         // in characters; 0 = none
    InputContentType contentType = InputContentType::Standard;
    bool readOnly = false;
    Color caretColor{0.1f, 0.1f, 0.1f, 1.0f};
    Color selectionColor{0.66f, 0.81f, 1.0f, 0.75f};

    const std::string& GetText() const { return text_; }
    // Replaces the text (filtered, limited), keeps the caret in range; notifies on change.
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);

    void ActivateInputField();
    void DeactivateInputField();
    bool IsFocused() const { return focused_; }

    // Caret and selection as byte offsets into the text (on character boundaries); the
    // selection runs between the anchor and the caret.
    uint32_t GetCaretPosition() const { return caret_; }
    uint32_t GetSelectionAnchor() const { return anchor_; }
    void SetSelection(uint32_t anchor, uint32_t caret);
    std::string GetSelectedText() const;
    void SelectAll();

    // Inserts typed text at the caret (replacing the selection); filtered by contentType.
    void InsertText(std::string_view utf8);
    // One editing key, with the modifier state.
    void HandleKey(Key key, bool shift, bool control);

    void AddValueChangedListener(std::function<void(const std::string&)> fn);
    void AddEndEditListener(std::function<void(const std::string&)> fn);
    // Called with each typed character the field does not take (a control character, or one
    // its content type refuses), so the screen can say why it did not appear.
    void AddRefusedListener(std::function<void(uint32_t codepoint)> fn);

    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnBeginDrag(const PointerEvent&) override {}
    void OnEndDrag(const PointerEvent&) override {}
    void OnPointerClick(const PointerEvent& e) override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    friend class UiSystem;
    bool Accepts(uint32_t codepoint, const std::string& before, uint32_t at) const;
    void DeleteSelection();
    void Changed();
    uint32_t OffsetAtScreen(Vec2 screen) const;
    void Refresh();

    std::string text_;
    std::string textBeforeEdit_;
    uint32_t caret_ = 0;
    uint32_t anchor_ = 0;
    bool focused_ = false;
    std::vector<std::function<void(const std::string&)>> changed_;
    std::vector<std::function<void(const std::string&)>> endEdit_;
    std::vector<std::function<void(uint32_t)>> refused_;
    ObjectRef caretObject_;
    ObjectRef selectionObject_;
};

// ============================================================================================
// ScrollRect: a list that scrolls its content inside a viewport by dragging or the wheel.
// The content is kept inside the viewport: it cannot be pulled past its ends, and content
// smaller than the viewport stays at the top (left).
// ============================================================================================
class ScrollRect : public Behaviour {
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // its own RectTransform when empty
    bool horizontal = false;
    bool vertical = true;
    float scrollSensitivity = 40.0f;  // canvas units per wheel step

    // 0..1 scroll position: vertical 1 = top, horizontal 0 = left.
    Vec2 GetNormalizedPosition() const;
    void SetNormalizedPosition(Vec2 p);
    // Moves the content by a screen-pixel delta (drag direction), then keeps it in range.
    void ScrollBy(Vec2 pixels);
    // Keeps the content in range using the last layout; true when it moved.
    bool Clamp();

    void OnBeginDrag(const PointerEvent&) override {}
    void OnDrag(const PointerEvent& e) override;
    void OnEndDrag(const PointerEvent&) override {}

private:
    RectTransform* View() const;
};

}  // namespace vx

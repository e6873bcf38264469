/*
 * Turns pointer events and keys into the state of buttons, sliders, dropdowns, text fields and
 * scroll areas, and reports changes to registered callbacks. Pointer hooks update Selectable's
 * hover and press flags, which GetState reduces to one state for tinting, while derived widgets
 * act on the same events if IsInteractable allows. New values are clamped or filtered first, then
 * shown, then passed to function listeners and, where a widget has them, to operation bindings;
 * the WithoutNotify variants stop before the callbacks. Geometry comes from the last layout's
 * screen rectangles in pixels with y upward, and is divided by the canvas scale before it is
 * written to anchoredPosition or sizeDelta.
 */
#include "engine/ui/Widgets.h"

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextShaping.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace vx {
namespace {

// Multiplies all four channels, alpha included, and clamps each to 0..1. Callers that want the
// original opacity must put it back afterwards, as Dropdown::Show does for its items.
Color Scaled(Color c, float m) {
    return {std::clamp(c.r * m, 0.0f, 1.0f), std::clamp(c.g * m, 0.0f, 1.0f), std::clamp(c.b * m, 0.0f, 1.0f),
            std::clamp(c.a * m, 0.0f, 1.0f)};
}

// A non-null overrideArg replaces the argument stored in each binding, which is how sliders and
// dropdowns pass their current value; with null each binding gets its own stored argument.
// Bindings whose target no longer resolves are skipped.
void CallBindings(const std::vector<OperationBinding>& bindings, const OpArg* overrideArg) {
    std::vector<OperationBinding> copy = bindings;  // a callback may rebind
    for (const OperationBinding& b : copy)
        if (Behaviour* target = b.target.Get()) target->CallOperation(b.operation, overrideArg ? *overrideArg : b.arg);
}

// The text shared by all input fields for cut, copy and paste.
std::string& Clipboard() {
    // The function-local static lives until the program ends, so text copied from one field
    // outlasts that field and its scene.
    static std::string text;
    return text;
}

// Byte offset of the code point before / after `pos`.
uint32_t PrevBoundary(const std::string& s, uint32_t pos) {
    // UTF-8 continuation bytes have the form 10xxxxxx, so stepping back over them finds the lead
    // byte. In "aé" (61 C3 A9), position 3 first gives byte 2, a continuation byte, and then 1,
    // the start of "é".
    if (pos == 0) return 0;
    uint32_t i = std::min<uint32_t>(pos, uint32_t(s.size())) - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    return i;
}
uint32_t NextBoundary(const std::string& s, uint32_t pos) {
    if (pos >= s.size()) return uint32_t(s.size());
    // Steps past at least one byte, then over continuation bytes. In "aé" position 1 gives 3, the
    // end of the string, so erasing between the two offsets removes the whole character.
    uint32_t i = pos + 1;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    return i;
}
uint32_t SnapBoundary(const std::string& s, uint32_t pos) {
    // Clamps an offset to the text and moves it back if it falls inside a character; in "aé"
    // offset 2 becomes 1. An offset equal to the size is kept, since the caret may stand after the
    // last character.
    pos = std::min<uint32_t>(pos, uint32_t(s.size()));
    while (pos > 0 && pos < s.size() && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80) --pos;
    return pos;
}

}  // namespace

// ============================================================================================
// Selectable
// ============================================================================================

bool Selectable::IsInteractable() const {
    // The widget's own flag is tested first, then the groups from its object up to the root. One
    // enabled group that is not interactable disables the widget, unless a nearer enabled group
    // has ignoreParentGroups set and ends the walk before it is reached.
    if (!interactable) return false;
    for (const Transform* t = &GetTransform(); t; t = t->GetParent()) {
        for (CanvasGroup* g : t->GetGameObject().GetComponents<CanvasGroup>()) {
            if (!g->IsEnabled()) continue;
            if (!g->interactable) return false;
            if (g->ignoreParentGroups) return true;
        }
    }
    return true;
}

// The order of the tests sets the priority: disabled hides a press, and a press hides the hover. A
// widget that is both pressed and hovered therefore shows the pressed colour.
SelectionState Selectable::GetState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pressed_) return SelectionState::Pressed;
    if (hovered_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::ApplyTint() {
    Graphic* g = targetGraphic.Get();
    if (!g) return;
    Color c = colors.normal;
    switch (GetState()) {
        case SelectionState::Normal: c = colors.normal; break;
        case SelectionState::Highlighted: c = colors.highlighted; break;
        case SelectionState::Pressed: c = colors.pressed; break;
        case SelectionState::Disabled: c = colors.disabled; break;
    }
    // The multiplier scales alpha as well, and the result is clamped, so a multiplier above 1
    // cannot push a channel past 1.
    g->SetTint(Scaled(c, colors.colorMultiplier));
}

void Selectable::Awake() {
    // A target that is already set is kept; otherwise the graphic on the same object is used. With
    // neither, ApplyTint does nothing and the widget still works without a tint.
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    // The registered_ flag pairs each Register with one Unregister, even when the enable or
    // disable hooks run more than once in a row.
    if (registered_) return;
    GetScene().GetOrCreateSystem<UiSystem>().Register(this);
    registered_ = true;
    ApplyTint();
}

void Selectable::OnDisable() {
    // Cleared before the early return, because a disabled widget may never receive the matching
    // exit or release and would otherwise come back highlighted or pressed.
    hovered_ = pressed_ = false;
    if (!registered_) return;
    // GetSystem is used here rather than GetOrCreateSystem, so tearing a widget down never creates
    // a UI system just to unregister from it.
    if (auto* ui = GetScene().GetSystem<UiSystem>()) ui->Unregister(this);
    registered_ = false;
}

// The qualified call runs the base cleanup alone, not a derived class's OnDisable. If the widget
// was already disabled, registered_ is false and nothing is unregistered twice.
void Selectable::OnDestroy() { Selectable::OnDisable(); }

void Selectable::OnPointerEnter(const PointerEvent&) { hovered_ = true; }
void Selectable::OnPointerExit(const PointerEvent&) { hovered_ = false; }
void Selectable::OnPointerDown(const PointerEvent& e) {
    // Other buttons leave the pressed state alone, so releasing the right button cannot end a
    // press made with the left one.
    if (e.button == 0) pressed_ = true;
}
void Selectable::OnPointerUp(const PointerEvent& e) {
    if (e.button == 0) pressed_ = false;
}

// ============================================================================================
// Button
// ============================================================================================

void Button::AddListener(std::function<void()> fn) {
    // Empty functions are dropped here because calling an empty std::function throws, and Press
    // calls its listeners without testing them.
    if (fn) listeners_.push_back(std::move(fn));
}

void Button::AddOperation(Behaviour* target, std::string operation, OpArg arg) {
    operations_.push_back({Ref<Behaviour>(target), std::move(operation), std::move(arg)});
}

void Button::RemoveAllListeners() {
    listeners_.clear();
    operations_.clear();
}

// Runs the listeners from a copy, since one of them may add or remove listeners. The operations
// are read after that, so a listener's changes to them already count for this press. Code may call
// this directly: the interactable test is in OnPointerClick, not here.
void Button::Press() {
    std::vector<std::function<void()>> copy = listeners_;
    for (auto& fn : copy) fn();
    CallBindings(operations_, nullptr);
}

void Button::OnPointerClick(const PointerEvent& e) {
    if (e.button != 0 || !IsInteractable()) return;
    Press();
}

// ============================================================================================
// Slider
// ============================================================================================

float Slider::GetNormalizedValue() const {
    float range = maxValue - minValue;
    // Equal limits leave no range to divide by, so the position is reported as 0. Reversed limits
    // do work: with minValue 10, maxValue 0 and value 4, -6 / -10 gives 0.6.
    if (std::fabs(range) < 1e-9f) return 0.0f;
    return std::clamp((value_ - minValue) / range, 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) {
    if (!std::isfinite(t)) return;
    SetValue(minValue + std::clamp(t, 0.0f, 1.0f) * (maxValue - minValue));
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

// Shared path for both setters and Awake; returns whether the stored value changed, whether or not
// anyone was notified. NaN and infinity are rejected before anything is stored.
bool Slider::Set(float v, bool notify) {
    if (!std::isfinite(v)) return false;
    // The limits are sorted because std::clamp is undefined when the lower bound exceeds the upper
    // one, and a slider may have minValue above maxValue.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    bool changed = v != value_;
    value_ = v;
    // Runs even when the value is unchanged, because its position also depends on the limits and
    // the direction. It comes before the callbacks, so listeners find the slider already showing
    // the new value.
    UpdateVisuals();
    if (!changed || !notify) return changed;
    std::vector<std::function<void(float)>> copy = listeners_;
    for (auto& fn : copy) fn(v);
    OpArg arg = OpArg::Float(v);
    CallBindings(operations_, &arg);
    return true;
}

void Slider::AddListener(std::function<void(float)> fn) {
    if (fn) listeners_.push_back(std::move(fn));
}

void Slider::AddOperation(Behaviour* target, std::string operation) {
    operations_.push_back({Ref<Behaviour>(target), std::move(operation), {}});
}

void Slider::Awake() {
    Selectable::Awake();
    // Brings the initial value inside the limits and places the fill and handle, without telling
    // listeners about a change nobody made.
    Set(value_, false);
}

// Expresses the value through anchors, so the fill and handle follow their parent's size without
// being recomputed. At t = 0.3 a left-to-right fill spans anchors 0 to 0.3 and its handle sits at
// 0.3; right-to-left the fill spans 0.7 to 1 and the handle sits at 0.7.
void Slider::UpdateVisuals() {
    float t = GetNormalizedValue();
    bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
    bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    if (RectTransform* fill = fillRect.Get()) {
        // Both anchors are reset to full stretch first, so an edge moved under an earlier
        // direction does not remain after the direction changes.
        fill->anchorMin = {0.0f, 0.0f};
        fill->anchorMax = {1.0f, 1.0f};
        int axis = horizontal ? 0 : 1;
        if (reversed) fill->anchorMin[axis] = 1.0f - t;
        else fill->anchorMax[axis] = t;
    }
    if (RectTransform* h = handleRect.Get()) {
        float at = reversed ? 1.0f - t : t;
        if (horizontal) {
            h->anchorMin = {at, 0.0f};
            h->anchorMax = {at, 1.0f};
        } else {
            h->anchorMin = {0.0f, at};
            h->anchorMax = {1.0f, at};
        }
    }
}

void Slider::SetFromPointer(Vec2 p) {
    RectTransform* area = nullptr;
    // The handle's parent is preferred as the measuring area because the handle's anchors are
    // fractions of that same rectangle, which keeps it under the pointer. Without a handle, or a
    // RectTransform on its parent, the slider's own rectangle is used.
    if (RectTransform* h = handleRect.Get())
        if (Transform* parent = h->GetTransform().GetParent()) area = parent->GetGameObject().GetComponent<RectTransform>();
    if (!area) area = GetComponent<RectTransform>();
    if (!area) return;
    Rect r = area->GetScreenRect();
    bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
    // With the area at x 100 and 200 wide, a pointer at 150 gives 0.25, or 0.75 after the
    // right-to-left flip below; on a 0 to 10 slider that means 2.5 or 7.5. Points beyond the ends
    // are clamped by SetNormalizedValue, and an area without size yields 0 before the flip.
    float t = horizontal ? (r.width > 0.0f ? (p.x - r.x) / r.width : 0.0f) : (r.height > 0.0f ? (p.y - r.y) / r.height : 0.0f);
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) t = 1.0f - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(const PointerEvent& e) {
    // The base hook must run as well, since it sets the pressed flag that drives the tint.
    Selectable::OnPointerDown(e);
    if (e.button == 0 && IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEvent& e) {
    if (e.button == 0 && IsInteractable()) SetFromPointer(e.position);
}

// ============================================================================================
// Dropdown
// ============================================================================================

void Dropdown::SetValue(int v) {
    int clamped = options.empty() ? 0 : std::clamp(v, 0, int(options.size()) - 1);
    // Choosing the current entry again notifies nobody, but the caption is still rewritten because
    // the option's text may have changed.
    if (clamped == value_) {
        RefreshShownValue();
        return;
    }
    value_ = clamped;
    RefreshShownValue();
    std::vector<std::function<void(int)>> copy = listeners_;
    for (auto& fn : copy) fn(value_);
    OpArg arg = OpArg::Int(value_);
    CallBindings(operations_, &arg);
}

void Dropdown::SetValueWithoutNotify(int v) {
    value_ = options.empty() ? 0 : std::clamp(v, 0, int(options.size()) - 1);
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    // An index outside the options, as with an empty list, clears the caption instead of reading
    // past the end.
    if (Text* caption = captionText.Get())
        caption->text = value_ >= 0 && value_ < int(options.size()) ? options[size_t(value_)] : std::string();
}

void Dropdown::AddListener(std::function<void(int)> fn) {
    if (fn) listeners_.push_back(std::move(fn));
}

void Dropdown::AddOperation(Behaviour* target, std::string operation) {
    operations_.push_back({Ref<Behaviour>(target), std::move(operation), {}});
}

void Dropdown::Start() { RefreshShownValue(); }

void Dropdown::OnDisable() {
    // The open list and its blocker are children of the outermost canvas, not of this object, so
    // disabling the dropdown would not hide them; they have to be destroyed here.
    Hide();
    Selectable::OnDisable();
}

void Dropdown::OnPointerClick(const PointerEvent& e) {
    if (e.button != 0 || !IsInteractable()) return;
    if (IsExpanded()) Hide();
    else Show();
}

// Builds the list from scratch on each opening, so changes to the options appear the next time it
// opens. It does nothing while already open, with no options, or without a canvas above and a
// RectTransform of its own.
void Dropdown::Show() {
    if (IsExpanded() || options.empty()) return;
    // The list opens on the outermost canvas so it draws over everything.
    Canvas* canvas = nullptr;
    // The loop does not stop at the first canvas, so the last one found, nearest the root, wins.
    for (Transform* t = &GetTransform(); t; t = t->GetParent())
        if (Canvas* c = t->GetGameObject().GetComponent<Canvas>()) canvas = c;
    RectTransform* own = GetComponent<RectTransform>();
    if (!canvas || !own) return;
    Scene& scene = GetScene();
    GameObject* root = &canvas->GetGameObject();
    const float s = std::max(canvas->GetScale(), 1e-4f);
    const Rect r = own->GetScreenRect();

    // A transparent full-size button behind the list catches presses elsewhere and closes it. It
    // is created before the list so that the list comes later among the siblings, on top of it.
    GameObject* blocker = scene.CreateObject("Blocker", root);
    blocker->AddComponent<RectTransform>()->SetStretch();
    blocker->AddComponent<UiImage>()->color = {0.0f, 0.0f, 0.0f, 0.0f};
    // The callbacks capture a Ref rather than a raw pointer, because these buttons belong to
    // another part of the tree; they test it before use in case the dropdown is gone.
    Ref<Dropdown> self(this);
    blocker->AddComponent<Button>()->AddListener([self] {
        if (self) self->Hide();
    });

    const float height = itemHeight * float(options.size());
    GameObject* list = scene.CreateObject("Dropdown List", root);
    auto* lrt = list->AddComponent<RectTransform>();
    lrt->anchorMin = lrt->anchorMax = {0.0f, 0.0f};
    lrt->sizeDelta = {r.width / s, height};
    // Compares the room under the control with the list height in canvas units. With r.y = 300 and
    // s = 2 there are 150 units: five items of 24 need 120 and open downward from y 150, while
    // seven need 168 and open upward from the control's top edge.
    if (r.y / s - height >= 0.0f) {
        lrt->pivot = {0.0f, 1.0f};
        lrt->anchoredPosition = {r.x / s, r.y / s};
    } else {  // no room below: open upward
        lrt->pivot = {0.0f, 0.0f};
        lrt->anchoredPosition = {r.x / s, (r.y + r.height) / s};
    }
    list->AddComponent<UiImage>()->color = listColor;

    const Text* caption = captionText.Get();
    for (size_t i = 0; i < options.size(); ++i) {
        GameObject* item = scene.CreateObject("Item " + std::to_string(i), list);
        auto* irt = item->AddComponent<RectTransform>();
        // Items stretch across the list's width and hang from its top edge, each shifted down by
        // its index; with itemHeight 24, item 2 sits at -48.
        irt->anchorMin = {0.0f, 1.0f};
        irt->anchorMax = {1.0f, 1.0f};
        irt->pivot = {0.5f, 1.0f};
        irt->sizeDelta = {0.0f, itemHeight};
        irt->anchoredPosition = {0.0f, -float(i) * itemHeight};
        // The image is white and the item's colours come from the button's state colours. Since
        // the label's text sits on a child object, the button's lookup on its own object finds
        // this image as its target.
        item->AddComponent<UiImage>()->color = {1.0f, 1.0f, 1.0f, 1.0f};
        auto* button = item->AddComponent<Button>();
        Color base = listColor;
        // The current entry is brightened to mark it. Scaled multiplies alpha too, so the next
        // line restores the list's own opacity.
        if (int(i) == value_) base = Scaled(listColor, 1.6f);
        base.a = listColor.a;
        button->colors.normal = base;
        button->colors.highlighted = Color{std::min(base.r + 0.15f, 1.0f), std::min(base.g + 0.15f, 1.0f), std::min(base.b + 0.15f, 1.0f), base.a};
        button->colors.pressed = Scaled(base, 0.7f);
        // A copy per iteration, so each callback keeps its own row number after the loop counter
        // is gone.
        int index = int(i);
        button->AddListener([self, index] {
            if (!self) return;
            self->SetValue(index);
            self->Hide();
        });
        GameObject* label = scene.CreateObject("Item Label", item);
        label->AddComponent<RectTransform>()->SetStretch({10.0f, 0.0f}, {-10.0f, 0.0f});
        auto* text = label->AddComponent<Text>();
        text->text = options[i];
        text->font = caption ? caption->font : std::string(FontLibrary::kDefaultFamily);
        text->fontSize = caption ? caption->fontSize : int(itemHeight * 0.45f);
        text->color = itemTextColor;
        text->alignment = TextAnchor::MiddleLeft;
        text->wrap = false;
        // The label must not take the pointer hit, so that hover and press go to the item's
        // button.
        text->raycastTarget = false;
    }
    list_ = list;
    blocker_ = blocker;
}

// Destroys whatever still exists and clears both references, which makes repeated calls harmless;
// OnDisable calls it whether or not the list is open.
void Dropdown::Hide() {
    if (GameObject* l = list_.Get()) l->GetScene().Destroy(l);
    if (GameObject* b = blocker_.Get()) b->GetScene().Destroy(b);
    list_.Reset();
    blocker_.Reset();
}

// ============================================================================================
// InputField
// ============================================================================================

bool InputField::Accepts(uint32_t c, const std::string& before, uint32_t at) const {
    // Control characters are refused for all content types. That includes line feed and tab, so
    // pasted text always ends up on one line.
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return false;
    bool digit = c >= '0' && c <= '9';
    // std::isalpha is asked about ASCII only; each code point from 0xA0 up counts as a letter
    // without further checks, so accented and non-Latin text passes, but so do symbols such as
    // "×".
    bool letter = (c < 0x80 && std::isalpha(int(c))) || c >= 0xA0;
    switch (contentType) {
        case InputContentType::Standard: return true;
        case InputContentType::IntegerNumber:
            // A minus is accepted once and only at byte offset 0, so setting "1-2" gives "12". The
            // decimal case also allows one point anywhere: "-1.5.2" becomes "-1.52".
            return digit || (c == '-' && at == 0 && before.find('-') == std::string::npos);
        case InputContentType::DecimalNumber:
            return digit || (c == '-' && at == 0 && before.find('-') == std::string::npos) ||
                   (c == '.' && before.find('.') == std::string::npos);
        case InputContentType::Alphanumeric: return digit || letter;
        case InputContentType::Name: return digit || letter || c == ' ' || c == '-' || c == '_';
    }
    return true;
}

void InputField::AddRefusedListener(std::function<void(uint32_t)> fn) { refused_.push_back(std::move(fn)); }

void InputField::SetText(std::string text) {
    std::string old = text_;
    SetTextWithoutNotify(std::move(text));
    // Compares the filtered result with the old text, so input that is reduced to what the field
    // already held triggers no callback.
    if (text_ != old)
        for (auto fn : changed_) fn(text_);
}

// Rebuilds the text one code point at a time, so each character is judged against those already
// accepted. Refused characters are dropped silently here, unlike in InsertText, and characterLimit
// counts accepted code points, not bytes.
void InputField::SetTextWithoutNotify(std::string text) {
    std::string filtered;
    int count = 0;
    for (const DecodedChar& d : DecodeUtf8(text)) {
        if (characterLimit > 0 && count >= characterLimit) break;
        if (!Accepts(d.codepoint, filtered, uint32_t(filtered.size()))) continue;
        AppendUtf8(filtered, d.codepoint);
        ++count;
    }
    text_ = std::move(filtered);
    // The new text may be shorter or have different character boundaries, so both offsets are
    // brought back to valid positions before anything uses them.
    caret_ = SnapBoundary(text_, caret_);
    anchor_ = SnapBoundary(text_, anchor_);
    Refresh();
}

void InputField::ActivateInputField() {
    if (focused_ || !IsActiveAndEnabled()) return;
    UiSystem& ui = GetScene().GetOrCreateSystem<UiSystem>();
    // The previous field is closed first, so its end-edit listeners run before this one takes the
    // focus and saves its text.
    if (InputField* old = ui.GetFocusedInputField(); old && old != this) old->DeactivateInputField();
    focused_ = true;
    // Kept so that Escape can restore the text as it was when editing began.
    textBeforeEdit_ = text_;
    caret_ = anchor_ = uint32_t(text_.size());
    ui.SetFocusedInputField(this);
    Refresh();
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the listeners run, so one that deactivates this field again returns at the
    // guard instead of repeating the end-edit callbacks.
    focused_ = false;
    if (auto* ui = GetScene().GetSystem<UiSystem>(); ui && ui->GetFocusedInputField() == nullptr) ui->SetFocusedInputField(nullptr);
    anchor_ = caret_;
    Refresh();
    std::vector<std::function<void(const std::string&)>> copy = endEdit_;
    for (auto& fn : copy) fn(text_);
}

void InputField::SetSelection(uint32_t anchor, uint32_t caret) {
    anchor_ = SnapBoundary(text_, anchor);
    caret_ = SnapBoundary(text_, caret);
    Refresh();
}

std::string InputField::GetSelectedText() const {
    // The anchor stays where the selection began and the caret moves, so either may come first;
    // the smaller offset is always the start.
    uint32_t a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
    return text_.substr(a, b - a);
}

void InputField::SelectAll() { SetSelection(0, uint32_t(text_.size())); }

// Changes the text without refreshing or notifying. Callers compare the text before and after and
// report one change for the whole edit.
void InputField::DeleteSelection() {
    uint32_t a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
    if (a == b) return;
    text_.erase(a, b - a);
    caret_ = anchor_ = a;
}

void InputField::Changed() {
    Refresh();
    std::vector<std::function<void(const std::string&)>> copy = changed_;
    for (auto& fn : copy) fn(text_);
}

// Used for pasting, and replaces the selection. Removing the selection first frees room under the
// limit: with a limit of 5, "hello" with two characters selected and "abc" inserted, three remain,
// "ab" fits and "c" is dropped.
void InputField::InsertText(std::string_view utf8) {
    if (readOnly || utf8.empty()) return;
    std::string before = text_;
    DeleteSelection();
    int count = int(DecodeUtf8(text_).size());
    for (const DecodedChar& d : DecodeUtf8(utf8)) {
        // Reaching the limit ends the loop, so characters beyond it are not reported to the
        // refused listeners; only those that Accepts rejects are.
        if (characterLimit > 0 && count >= characterLimit) break;
        if (!Accepts(d.codepoint, text_, caret_)) {
            for (const auto& fn : refused_) fn(d.codepoint);
            continue;
        }
        std::string enc;
        AppendUtf8(enc, d.codepoint);
        text_.insert(caret_, enc);
        caret_ += uint32_t(enc.size());
        ++count;
    }
    anchor_ = caret_;
    if (text_ != before) Changed();
    else Refresh();
}

void InputField::HandleKey(Key key, bool shift, bool control) {
    const bool hasSelection = anchor_ != caret_;
    // Editing keys change text_ directly, and the comparison after the switch decides whether
    // listeners hear of it. Cases that return early do their own reporting.
    std::string before = text_;
    switch (key) {
        case Key::Backspace:
            if (readOnly) break;
            if (hasSelection) DeleteSelection();
            else if (caret_ > 0) {
                uint32_t p = PrevBoundary(text_, caret_);
                text_.erase(p, caret_ - p);
                caret_ = anchor_ = p;
            }
            break;
        case Key::Delete:
            if (readOnly) break;
            // The caret stays in place because the text after it moves up. With no selection the
            // anchor equals the caret, so it needs no update either.
            if (hasSelection) DeleteSelection();
            else if (caret_ < text_.size()) text_.erase(caret_, NextBoundary(text_, caret_) - caret_);
            break;
        case Key::LeftArrow:
            // Without shift, an existing selection collapses to its left end instead of moving one
            // character: anchor 2 and caret 5 both become 2. With shift only the caret moves,
            // which extends or shrinks the selection.
            if (hasSelection && !shift) caret_ = std::min(anchor_, caret_);
            else caret_ = PrevBoundary(text_, caret_);
            if (!shift) anchor_ = caret_;
            break;
        case Key::RightArrow:
            if (hasSelection && !shift) caret_ = std::max(anchor_, caret_);
            else caret_ = NextBoundary(text_, caret_);
            if (!shift) anchor_ = caret_;
            break;
        case Key::Home:
            caret_ = 0;
            if (!shift) anchor_ = caret_;
            break;
        case Key::End:
            caret_ = uint32_t(text_.size());
            if (!shift) anchor_ = caret_;
            break;
        case Key::Return:
        case Key::KeypadEnter:
            DeactivateInputField();
            return;
        case Key::Escape:
            // Restores the text from before the edit and reports that change first, so the
            // end-edit listeners called next receive the restored text.
            text_ = textBeforeEdit_;
            caret_ = anchor_ = uint32_t(text_.size());
            if (text_ != before) Changed();
            DeactivateInputField();
            return;
        case Key::A:
            if (control) SelectAll();
            break;
        case Key::C:
            if (control && hasSelection) Clipboard() = GetSelectedText();
            break;
        case Key::X:
            if (control && hasSelection && !readOnly) {
                Clipboard() = GetSelectedText();
                DeleteSelection();
            }
            break;
        case Key::V:
            if (control) InsertText(Clipboard());
            // InsertText has already refreshed and notified; falling through to the comparison
            // below would report the same paste twice.
            return;
        default:
            break;
    }
    if (text_ != before) Changed();
    else Refresh();
}

void InputField::AddValueChangedListener(std::function<void(const std::string&)> fn) {
    if (fn) changed_.push_back(std::move(fn));
}

void InputField::AddEndEditListener(std::function<void(const std::string&)> fn) {
    if (fn) endEdit_.push_back(std::move(fn));
}

uint32_t InputField::OffsetAtScreen(Vec2 screen) const {
    const Text* t = textComponent.Get();
    // Without a text element there are no glyph positions to measure, so the caret goes to the
    // end.
    if (!t) return uint32_t(text_.size());
    const RectTransform* rt = t->GetComponent<RectTransform>();
    float left = rt ? rt->GetScreenRect().x : 0.0f;
    return SnapBoundary(text_, t->GetOffsetAtX(screen.x - left));
}

void InputField::OnPointerDown(const PointerEvent& e) {
    Selectable::OnPointerDown(e);
    if (e.button != 0 || !IsInteractable()) return;
    // Must precede the caret placement, because activation moves the caret to the end. In a field
    // that already has the focus it returns at once and the press merely moves the caret.
    ActivateInputField();
    if (e.clickCount >= 2) {
        SelectAll();
    } else {
        caret_ = anchor_ = OffsetAtScreen(e.position);
        Refresh();
    }
}

void InputField::OnDrag(const PointerEvent& e) {
    if (!focused_ || e.button != 0) return;
    // Only the caret follows the pointer; the anchor stays where the press put it, and the span
    // between them is the selection.
    caret_ = OffsetAtScreen(e.position);
    Refresh();
}

void InputField::OnPointerClick(const PointerEvent&) {}

void InputField::OnDisable() {
    // Ends the edit before the base cleanup, so disabling a focused field still runs its end-edit
    // listeners with the current text.
    DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::Refresh() {
    if (Text* t = textComponent.Get()) t->text = text_;
    // The placeholder depends on the text alone, so it stays visible in a focused field until
    // something is entered.
    if (Graphic* p = placeholder.Get()) p->SetEnabled(text_.empty());
}

void InputField::LateUpdate() {
    Text* t = textComponent.Get();
    if (!t) return;
    // Markers are created on the first focus, so fields never edited cost no extra objects. Once
    // they exist, the code below also runs without focus, because it is what hides them.
    if (!focused_ && !caretObject_) return;
    // Caret and selection markers sit beside the text element, under the same parent and
    // before it, so the selection shows behind the letters.
    Transform* parent = t->GetTransform().GetParent();
    if (!parent) return;
    auto makeMarker = [&](const char* name, Color c) {
        GameObject* o = GetScene().CreateObject(name, &parent->GetGameObject());
        auto* rt = o->AddComponent<RectTransform>();
        // Anchoring and pivoting at the parent's lower left corner makes anchoredPosition a plain
        // offset from that corner, matching the positions computed below.
        rt->anchorMin = rt->anchorMax = {0.0f, 0.0f};
        rt->pivot = {0.0f, 0.0f};
        auto* img = o->AddComponent<UiImage>();
        img->color = c;
        img->raycastTarget = false;
        return ObjectRef(o);
    };
    if (!caretObject_ || !selectionObject_) {
        if (!selectionObject_) selectionObject_ = makeMarker("Selection", selectionColor);
        if (!caretObject_) caretObject_ = makeMarker("Caret", caretColor);
        // Move the text after the markers (re-parenting appends it last; its layout is kept).
        t->GetTransform().SetParent(nullptr, false);
        t->GetTransform().SetParent(parent, false);
    }
    const RectTransform* textRt = t->GetComponent<RectTransform>();
    const RectTransform* parentRt = parent->GetGameObject().GetComponent<RectTransform>();
    if (!textRt || !parentRt) return;
    const Rect tr = textRt->GetScreenRect(), pr = parentRt->GetScreenRect();
    // Converts pixels to canvas units, with a floor against division by zero. With text at x 120,
    // parent at 100 and scale 2, left is 10; a caret 30 pixels into the text lands at 25. The 2
    // and 4 leave a margin of 2 units below and above.
    const Vec2 s = glm::max(parentRt->GetPixelScale(), Vec2(1e-4f));
    const float left = (tr.x - pr.x) / s.x, bottom = (tr.y - pr.y) / s.y + 2.0f;
    const float height = std::max(tr.height / s.y - 4.0f, 0.0f);
    const float caretX = left + t->GetCaretX(caret_) / s.x, anchorX = left + t->GetCaretX(anchor_) / s.x;
    const bool selecting = anchor_ != caret_;
    // Shows the caret for the first 0.6 of each 1.0 of unscaledTime and hides it for the rest.
    const bool blinkOn = std::fmod(GetScene().GetTime().unscaledTime, 1.0) < 0.6;
    if (GameObject* c = caretObject_.Get()) {
        c->SetActive(focused_ && !selecting && blinkOn);
        auto* rt = c->GetComponent<RectTransform>();
        rt->anchoredPosition = {caretX, bottom};
        rt->sizeDelta = {2.0f, height};
    }
    if (GameObject* sel = selectionObject_.Get()) {
        sel->SetActive(focused_ && selecting);
        auto* rt = sel->GetComponent<RectTransform>();
        rt->anchoredPosition = {std::min(caretX, anchorX), bottom};
        rt->sizeDelta = {std::fabs(caretX - anchorX), height};
    }
}

// ============================================================================================
// ScrollRect
// ============================================================================================

RectTransform* ScrollRect::View() const {
    if (RectTransform* v = viewport.Get()) return v;
    return GetComponent<RectTransform>();
}

bool ScrollRect::Clamp() {
    RectTransform* c = content.Get();
    RectTransform* v = View();
    // Before their first layout the rectangles mean nothing, so no correction is attempted until
    // both have been laid out.
    if (!c || !v || c->GetLayoutFrame() < 0 || v->GetLayoutFrame() < 0) return false;
    const Rect cr = c->GetScreenRect(), vr = v->GetScreenRect();
    Vec2 shift{0.0f};
    if (vertical) {
        float top = cr.y + cr.height, viewTop = vr.y + vr.height;
        // The content's top may lie between the view's top and the point where both bottoms meet.
        // With a view from 100 to 300 and content 500 high, the range is 300 to 600, so a top at
        // 250 is pushed up by 50. Content that fits has a range of zero and stays at the top.
        float maxTop = viewTop + std::max(0.0f, cr.height - vr.height);
        float target = std::clamp(top, viewTop, maxTop);
        shift.y = target - top;
    }
    if (horizontal) {
        // The same rule for the left edge: a view at x 50, 200 wide, with content 300 wide allows
        // -50 to 50.
        float minLeft = vr.x - std::max(0.0f, cr.width - vr.width);
        float target = std::clamp(cr.x, minLeft, vr.x);
        shift.x = target - cr.x;
    }
    if (std::fabs(shift.x) < 0.01f && std::fabs(shift.y) < 0.01f) return false;
    Vec2 s = c->GetPixelScale();
    c->anchoredPosition += Vec2(shift.x / std::max(s.x, 1e-4f), shift.y / std::max(s.y, 1e-4f));
    // The cached rectangle moves with the position, so another scroll or query before the next
    // layout sees the new place and does not apply the same correction again.
    c->screenRect_.x += shift.x;
    c->screenRect_.y += shift.y;
    return true;
}

// Takes screen pixels, drops movement along a locked axis, then moves the content and lets Clamp
// pull it back within bounds.
void ScrollRect::ScrollBy(Vec2 pixels) {
    RectTransform* c = content.Get();
    if (!c) return;
    Vec2 d{horizontal ? pixels.x : 0.0f, vertical ? pixels.y : 0.0f};
    Vec2 s = c->GetPixelScale();
    c->anchoredPosition += Vec2(d.x / std::max(s.x, 1e-4f), d.y / std::max(s.y, 1e-4f));
    c->screenRect_.x += d.x;
    c->screenRect_.y += d.y;
    Clamp();
}

// Reports x from 0 at the left to 1 at the right and y from 1 at the top to 0 at the bottom;
// content that fits reads as (0, 1). With the view's top at 300, a range of 300 and the content's
// top at 450, y is 1 - 150 / 300 = 0.5.
Vec2 ScrollRect::GetNormalizedPosition() const {
    RectTransform* c = content.Get();
    RectTransform* v = View();
    if (!c || !v) return {0.0f, 1.0f};
    const Rect cr = c->GetScreenRect(), vr = v->GetScreenRect();
    Vec2 out{0.0f, 1.0f};
    float rangeY = cr.height - vr.height;
    if (rangeY > 0.0f) out.y = 1.0f - std::clamp((cr.y + cr.height - (vr.y + vr.height)) / rangeY, 0.0f, 1.0f);
    float rangeX = cr.width - vr.width;
    if (rangeX > 0.0f) out.x = std::clamp((vr.x - cr.x) / rangeX, 0.0f, 1.0f);
    return out;
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
    RectTransform* c = content.Get();
    RectTransform* v = View();
    if (!c || !v) return;
    const Rect cr = c->GetScreenRect(), vr = v->GetScreenRect();
    Vec2 shift{0.0f};
    // Inverts GetNormalizedPosition: y 0.5 with the view's top at 300 and a range of 300 puts the
    // content's top at 450. An axis that is locked or whose content fits keeps a shift of 0.
    if (vertical && cr.height > vr.height) {
        float top = vr.y + vr.height + (1.0f - std::clamp(p.y, 0.0f, 1.0f)) * (cr.height - vr.height);
        shift.y = top - (cr.y + cr.height);
    }
    if (horizontal && cr.width > vr.width) {
        float left = vr.x - std::clamp(p.x, 0.0f, 1.0f) * (cr.width - vr.width);
        shift.x = left - cr.x;
    }
    // ScrollBy and the Clamp inside it read these flags, so both axes are switched on for this one
    // call and the real settings are restored right after it.
    bool h = horizontal, vv = vertical;
    horizontal = vertical = true;
    ScrollBy(shift);
    horizontal = h;
    vertical = vv;
}

// The pointer's movement is passed on in pixels, so the content follows it one to one until Clamp
// stops it at an edge.
void ScrollRect::OnDrag(const PointerEvent& e) { ScrollBy(e.delta); }

}  // namespace vx

/*
 * Moves a choice between selectable elements with the arrow keys and activates it with Return.
 * Update reads the input and passes it to Move, Submit or a slider; Move scores the candidates by
 * their centres and hands the winner to Select, which stores it, places the frame and then
 * notifies onSelect. The elements are looked up again on each move, so there is no list to keep in
 * step with the scene. Positions come from the last layout, so it must have run before they mean
 * anything.
 */
#include "engine/ui/KeyboardNavigation.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

#include <cmath>
#include <limits>
#include <vector>

namespace vx {
namespace {

constexpr const char* kFrameName = "KeyboardFocus";

// An element without a RectTransform counts as lying at the screen origin.
Vec2 CentreOf(const Selectable& s) {
    const RectTransform* rt = s.GetComponent<RectTransform>();
    return rt ? rt->GetScreenCenter() : Vec2(0.0f);
}

}  // namespace

// The navigation's own object qualifies as well as its descendants. Interactability is left out on
// purpose of this test and checked in Submit.
bool KeyboardNavigation::IsCandidate(const Selectable* s) const {
    if (s == nullptr || s->IsBeingDestroyed() || !s->IsActiveAndEnabled()) return false;
    const Transform& t = s->GetTransform();
    return &t == &GetTransform() || t.IsChildOf(&GetTransform());
}

Selectable* KeyboardNavigation::GetSelected() const {
    Selectable* s = selected_.Get();
    // Tested on each call, because an element may have been hidden or moved elsewhere since it was
    // chosen.
    return IsCandidate(s) ? s : nullptr;
}

Selectable* KeyboardNavigation::FirstCandidate() const {
    if (Selectable* first = firstSelected.Get(); IsCandidate(first)) return first;
    // The top row first (centres within half a button's height of the highest), then its left end.
    Selectable* best = nullptr;
    float bestY = -std::numeric_limits<float>::max();
    const std::vector<Selectable*> all = GetGameObject().GetComponentsInChildren<Selectable>();
    // The first pass finds the highest centre, the second the leftmost element near it. With the
    // highest at y = 500 and buttons 40 high, one at y = 490 still counts as top row, as 490 is
    // above 480.
    for (Selectable* s : all)
        if (IsCandidate(s)) bestY = std::max(bestY, CentreOf(*s).y);
    float bestX = std::numeric_limits<float>::max();
    for (Selectable* s : all) {
        if (!IsCandidate(s)) continue;
        const RectTransform* rt = s->GetComponent<RectTransform>();
        const float tolerance = rt ? rt->GetScreenRect().height * 0.5f : 1.0f;
        const Vec2 c = CentreOf(*s);
        if (c.y >= bestY - tolerance && c.x < bestX) {
            bestX = c.x;
            best = s;
        }
    }
    return best;
}

void KeyboardNavigation::Select(Selectable* selectable) {
    if (selectable != nullptr && !IsCandidate(selectable)) return;
    // Choosing the same element again does nothing while its frame exists; if the frame is gone,
    // the call goes on and builds a new one.
    if (selectable == selected_.Get() && (selectable == nullptr || frame_)) return;
    selected_ = selectable;
    PlaceFrame(selectable);
    // Called last, so the callback already sees the new choice and its frame.
    if (onSelect) onSelect(selectable);
}

bool KeyboardNavigation::Move(Vec2 direction) {
    Selectable* current = GetSelected();
    // With nothing chosen, the direction is ignored and the key only makes the first choice.
    if (current == nullptr) {
        Selectable* first = FirstCandidate();
        if (first == nullptr) return false;
        Select(first);
        return true;
    }
    // Unit length makes the two products below distances in pixels.
    const Vec2 dir = Normalize(direction);
    const Vec2 from = CentreOf(*current);
    Selectable* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (Selectable* s : GetGameObject().GetComponentsInChildren<Selectable>()) {
        if (s == current || !IsCandidate(s)) continue;
        const Vec2 d = CentreOf(*s) - from;
        const float along = d.x * dir.x + d.y * dir.y;
        if (along <= 1.0f) continue;  // not in that direction
        const float across = std::abs(d.x * dir.y - d.y * dir.x);
        // Sideways distance counts double, favouring elements in line: one 100 ahead scores 100
        // and beats one 60 ahead and 30 aside, which scores 120. On a tie the earlier one stays.
        const float score = along + 2.0f * across;
        if (score < bestScore) {
            bestScore = score;
            best = s;
        }
    }
    if (best == nullptr) return false;
    Select(best);
    return true;
}

bool KeyboardNavigation::Submit() {
    Selectable* s = GetSelected();
    if (s == nullptr || !s->IsInteractable()) return false;
    if (auto* button = dynamic_cast<Button*>(s)) {
        button->Press();
        return true;
    }
    if (auto* dropdown = dynamic_cast<Dropdown*>(s)) {
        const int n = static_cast<int>(dropdown->options.size());
        if (n == 0) return false;
        // Wraps around: with 3 options, value 2 goes to 0.
        dropdown->SetValue((dropdown->GetValue() + 1) % n);
        return true;
    }
    return false;
}

void KeyboardNavigation::Update() {
    // Runs before the keys, so an arrow pressed in the same frame starts again from the first
    // choice.
    if (Input::GetMouseButtonDown(0) && selected_) Select(nullptr);

    Vec2 dir(0.0f);
    // One direction per frame; with several keys down, the earliest test wins.
    if (Input::GetKeyDown(Key::UpArrow)) dir = {0.0f, 1.0f};
    else if (Input::GetKeyDown(Key::DownArrow)) dir = {0.0f, -1.0f};
    else if (Input::GetKeyDown(Key::LeftArrow)) dir = {-1.0f, 0.0f};
    else if (Input::GetKeyDown(Key::RightArrow)) dir = {1.0f, 0.0f};
    if (dir.x != 0.0f || dir.y != 0.0f) {
        // Up and down still leave a slider, and so do left and right when it is not interactable.
        // For a range of 0 to 50 one press changes the value by 5.
        auto* slider = dynamic_cast<Slider*>(GetSelected());
        if (slider != nullptr && dir.x != 0.0f && slider->IsInteractable())
            slider->SetValue(slider->GetValue() + dir.x * (slider->maxValue - slider->minValue) * 0.1f);
        else
            Move(dir);
    }
    if (Input::GetKeyDown(Key::Return) || Input::GetKeyDown(Key::KeypadEnter)) Submit();
}

void KeyboardNavigation::OnDisable() {
    // Assigned directly instead of through Select, so onSelect is not called here.
    selected_ = nullptr;
    PlaceFrame(nullptr);
}

void KeyboardNavigation::PlaceFrame(Selectable* s) {
    GameObject* frame = frame_.Get();
    if (s == nullptr) {
        // Hidden, not destroyed, so the next choice can reuse it.
        if (frame) frame->SetActive(false);
        return;
    }
    if (frame == nullptr) {
        frame = GetScene().CreateObject(kFrameName, &s->GetGameObject());
        frame->AddComponent<RectTransform>();
        auto* image = frame->AddComponent<UiImage>();
        image->raycastTarget = false;
        frame_ = frame;
    } else {
        frame->GetTransform().SetParent(&s->GetTransform(), false);
    }
    // A negative minimum and a positive maximum push the edges outwards: a margin of 6 makes the
    // frame of a 100 x 40 element 112 x 52.
    frame->GetComponent<RectTransform>()->SetStretch(Vec2(-frameMargin), Vec2(frameMargin));
    auto* image = frame->GetComponent<UiImage>();
    image->color = {0.0f, 0.0f, 0.0f, 0.0f};
    image->outlineWidth = frameWidth;
    image->outlineColor = frameColor;
    const UiImage* under = s->GetComponent<UiImage>();
    // Adding the margin keeps the frame's corners concentric with the element's: radius 8 becomes
    // 14.
    image->cornerRadius = under ? under->cornerRadius + frameMargin : frameMargin;
    frame->SetActive(true);
}

}  // namespace vx

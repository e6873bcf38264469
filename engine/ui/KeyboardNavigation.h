#pragma once
// KeyboardNavigation: the keyboard's way through a screen of buttons. Placed on a panel, it
// walks the active selectables below it with the arrow keys and presses the chosen one with
// Return (or the keypad's Enter), the way a click would.
//
// Rules
//   - Candidates are the active Selectables under the navigation's object, disabled ones
//     included: a locked button can be reached (and tell why it is locked) but Return does
//     nothing on it, as a finger's press does nothing.
//   - The first arrow key chooses `firstSelected` when it is a candidate, else the candidate
//     nearest the top-left corner. Later keys move to the nearest candidate whose centre lies
//     in the key's direction (distance along it plus twice the distance across it, in screen
//     pixels, from the last layout); at an edge the choice stays.
//   - Left and Right change a chosen Slider by a tenth of its range instead of moving; Return
//     on a Dropdown chooses its next option.
//   - The choice is drawn as a frame over the chosen element (a child object "KeyboardFocus"
//     that takes no pointer hits). A pointer press anywhere, or the panel going inactive,
//     clears the choice.

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/math/Math.h"

#include <functional>

namespace vx {

class Selectable;

class KeyboardNavigation : public Behaviour {
public:
    Ref<Selectable> firstSelected;                 // chosen by the first arrow key when it is a candidate
    Color frameColor{1.0f, 0.84f, 0.32f, 1.0f};    // the focus frame's outline
    float frameWidth = 5.0f;                       // canvas units
    float frameMargin = 6.0f;                      // canvas units outside the element
    // Called with the newly chosen element (null when the choice is cleared).
    std::function<void(Selectable*)> onSelect;

    // The chosen element; null when none or when it is no longer a candidate.
    Selectable* GetSelected() const;
    // Chooses an element (null clears); moves the focus frame onto it.
    void Select(Selectable* selectable);
    // One step in a screen direction ((1, 0) right, (0, 1) up); false when nothing changed.
    bool Move(Vec2 direction);
    // Presses the chosen element as a click would; false when there is none or it is disabled.
    bool Submit();

    void Update() override;
    void OnDisable() override;

private:
    bool IsCandidate(const Selectable* s) const;
    Selectable* FirstCandidate() const;
    void PlaceFrame(Selectable* s);
    Ref<Selectable> selected_;
    ObjectRef frame_;
};

}  // namespace vx

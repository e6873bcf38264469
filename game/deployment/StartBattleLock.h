#pragma once
// StartBattleLock: the start-battle button's locked look. While the mode manager still needs
// own soldiers before the battle may start (SoldiersNeededToStart, the rule StartBattle
// itself applies), the button's plate and caption are greyed, a lock mark shows on it and a
// hint beside it says how many soldiers are missing ("Place 3 more soldiers to start"). Once
// none are missing the button looks as authored and the hint is gone. The button stays
// pressable throughout: a press while locked still makes the deployed soldiers clickable and
// groups them, as StartBattle does.
//
// It lives on the button's object and looks after every frame's updates and scheduled steps
// (soldiers join their side in a scheduled step), applying the look when the number changes.

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <string>

namespace vx {
class Text;
class UiImage;
}  // namespace vx

class StartBattleLock : public vx::Behaviour {
public:
    vx::Ref<vx::UiImage> _Plate;       // the button's plate, greyed while locked
    vx::Ref<vx::Text> _Caption;        // "Battle!", dimmed while locked
    vx::ObjectRef _LockMark;           // shown while locked
    vx::ObjectRef _Hint;               // shown while locked: holds _HintText
    vx::Ref<vx::Text> _HintText;       // how many soldiers are still needed
    vx::Color _LockedPlateColor{0.42f, 0.40f, 0.38f, 1.0f};
    vx::Color _LockedCaptionColor{0.78f, 0.76f, 0.72f, 1.0f};

    // Soldiers still needed as the hint says it ("Place 1 more soldier to start").
    static std::string HintFor(int32_t needed);
    // Whether the locked look is on now.
    bool IsLocked() const { return shownNeeded_ > 0; }

    void Start() override;
    void LateUpdate() override;

private:
    // Applies the look for `needed` soldiers still missing (0: open).
    void Show(int32_t needed);

    int32_t shownNeeded_ = -1;  // the number the look shows; -1 before the first
    vx::Color openPlateColor_{1.0f, 1.0f, 1.0f, 1.0f};    // the authored colours, kept at start
    vx::Color openCaptionColor_{1.0f, 1.0f, 1.0f, 1.0f};
};

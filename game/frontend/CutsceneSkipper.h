#pragma once
// CutsceneSkipper: skipping a cutscene by tapping. Each press lights up the notice of how many
// taps are left (it fades out again); the last one ends the cutscene (TriggerPhase), and so
// does every press after it.

#include "engine/core/Behaviour.h"

#include <cstdint>
#include <vector>

namespace vx {
class Text;
class CanvasGroup;
}  // namespace vx
class Cutscener;
class LocalizationText;

class CutsceneSkipper : public vx::Behaviour {
public:

    int32_t _Taps = 4;                                   // taps needed to skip
    vx::Ref<vx::Text> _TapsNotificationText;             // "tap n more times"
    vx::Ref<Cutscener> _Cutscener;
    vx::Ref<vx::CanvasGroup> _CanvasGroup;               // the text's fade group, taken at start
    std::vector<vx::Ref<LocalizationText>> _LocalizedWords;  // word i: i + 1 taps left

    static constexpr float kFadeRate = 1.2f;  // lerp factor per second toward clear

    void Tap();

    void Start() override;
    void Update() override;
};

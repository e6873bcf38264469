/*
 * Flies a camera along a smooth curve computed from elapsed game time alone. Enabling resets the
 * clock, sets the battle's camera and canvases aside and takes the first pose; each update
 * advances the clock and poses again. Disabling gives back what enabling took, whether the flight
 * finished or was cut short.
 */
#include "game/frontend/CutsceneFlight.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameController.h"
#include "game/frontend/Cutscener.h"

#include <algorithm>

namespace {
// Catmull-Rom through p1..p2 with the neighbours p0, p3; u in [0, 1].
vx::Vec3 CatmullRom(vx::Vec3 p0, vx::Vec3 p1, vx::Vec3 p2, vx::Vec3 p3, float u) {
    const float u2 = u * u, u3 = u2 * u;
    return 0.5f * ((2.0f * p1) + (p2 - p0) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * u3);
}

vx::Vec3 Along(const std::vector<vx::Vec3>& points, float s) {
    if (points.empty()) return vx::Vec3(0.0f);
    if (points.size() == 1) return points[0];
    // With 4 points and s = 0.5, span is 1.5: halfway between points 1 and 2. At s = 1 the index
    // is held at 2 and the fraction becomes 1, which lands exactly on the last point.
    const float span = s * float(points.size() - 1);
    const int last = static_cast<int>(points.size()) - 1;
    const int i = std::clamp(static_cast<int>(span), 0, last - 1);
    const auto at = [&](int k) { return points[static_cast<size_t>(std::clamp(k, 0, last))]; };
    return CatmullRom(at(i - 1), at(i), at(i + 1), at(i + 2), vx::Clamp01(span - float(i)));
}
}  // namespace

void CutsceneFlight::OnEnable() {
    time_ = 0.0f;
    ended_ = false;
    if (vx::Camera* strategy = _StrategyCamera.Get()) strategy->SetEnabled(false);
    for (const vx::Ref<vx::Canvas>& c : _HiddenCanvases)
        if (vx::Canvas* canvas = c.Get()) canvas->SetEnabled(false);
    if (GameController* hub = GameController::_I.Get()) hub->_CameraControll = false;
    standingAside_ = true;
    Pose(0.0f);
}

void CutsceneFlight::OnDisable() {
    if (!standingAside_) return;
    standingAside_ = false;
    if (vx::Camera* strategy = _StrategyCamera.Get()) strategy->SetEnabled(true);
    for (const vx::Ref<vx::Canvas>& c : _HiddenCanvases)
        if (vx::Canvas* canvas = c.Get()) canvas->SetEnabled(true);
    // If the game ended in the meantime, camera control stays off.
    if (GameController* hub = GameController::_I.Get())
        if (!hub->_GameEnded) hub->_CameraControll = true;
}

void CutsceneFlight::Update() {
    if (ended_) return;
    time_ += vx::Time::DeltaTime();
    Pose(time_);
    if (time_ < _Duration) return;
    // Set before the call, so the cutscene is ended once per flight even if this object stays
    // active.
    ended_ = true;
    if (Cutscener* cutscener = _Cutscener.Get()) cutscener->TriggerPhase();
}

void CutsceneFlight::Pose(float t) {
    const float s = _Duration > 0.0f ? vx::Clamp01(t / _Duration) : 1.0f;
    const float eased = s * s * (3.0f - 2.0f * s);  // slow off and slow in
    const vx::Vec3 eye = Along(_Waypoints, eased);
    const vx::Vec3 look = Along(_LookTargets, eased);
    // When eye and target nearly coincide there is no direction to normalize, so the previous
    // rotation is kept.
    if (vx::Length(look - eye) > 1e-3f) GetTransform().SetPositionAndRotation(eye, vx::LookRotation(vx::Normalize(look - eye)));
    else GetTransform().SetPosition(eye);
    if (vx::CanvasGroup* title = _TitleGroup.Get()) {
        // With the default times, alpha climbs from 0 at 0.2 s to 1 at 0.8 s, and falls from 1 at
        // 7.5 s to 0 at 8.1 s.
        const float in = vx::Clamp01((t - (_TitleIn - kTitleFade)) / kTitleFade);
        const float out = vx::Clamp01((_TitleOut + kTitleFade - t) / kTitleFade);
        title->alpha = std::min(in, out);
    }
}

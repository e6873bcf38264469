#include "game/battle/CorpseFall.h"

#include "engine/core/Scene.h"

void CorpseFall::Start() {
    vx::Transform& t = GetTransform();
    feet_ = t.GetPosition();
    upright_ = t.GetRotation();
    vx::Vec3 fall(fallDirection.x, 0.0f, fallDirection.z);
    if (vx::LengthSq(fall) < 1e-8f) fall = -t.GetForward();
    fall.y = 0.0f;
    // Turning about this axis moves the head toward `fall`.
    axis_ = vx::Normalize(vx::Cross(vx::Vec3(0.0f, 1.0f, 0.0f), vx::Normalize(fall)));
}

void CorpseFall::Update() {
    if (done_) return;
    elapsed_ += GetScene().GetTime().deltaTime;
    const float k = vx::Clamp01(elapsed_ / kDuration);
    const float turn = k * k;  // slow at first, then faster, as a body tipping over its feet
    vx::Transform& t = GetTransform();
    t.SetRotation(vx::AngleAxis(finalAngle * turn, axis_) * upright_);
    t.SetPosition(feet_ + vx::Vec3(0.0f, lift * turn, 0.0f));
    if (k >= 1.0f) {
        done_ = true;
        GetScene().Destroy(this);
    }
}

#include "game/audio/AnimationWater.h"

#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"

#include <cmath>

void AnimationWater::Start() {
    if (!rend) rend = GetGameObject().GetComponent<vx::MeshRenderer>();
}

void AnimationWater::Update() {
    vx::MeshRenderer* surface = rend.Get();
    if (surface == nullptr || !_IsMainTex) return;
    const float t = vx::Time::GetTime();
    // A whole number of texture sizes changes nothing: keep the offset small, so it stays
    // exact however long the scene runs.
    surface->textureOffset = {std::fmod(t * scrollSpeedY, 1.0f), std::fmod(t * scrollSpeedX, 1.0f)};
}

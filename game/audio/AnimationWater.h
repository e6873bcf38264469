#pragma once
// AnimationWater: scrolls the texture of its object's water surface with game time, so pools
// and streams seem to flow. With t the seconds of game time since the scene started, the
// texture is offset by (t x scrollSpeedY, t x scrollSpeedX) - the X offset takes scrollSpeedY
// and the Y offset scrollSpeedX, as the water's authored speeds are named.
//
// The flags say which of the surface's textures scroll. The renderer's materials carry one
// texture, the main one ("_MainTex"); the specular ("_SpecTex"), bump ("_BumpMap") and
// reflection ("_Cube") textures have no slot there, so their flags have nothing to move.

#include "engine/core/Behaviour.h"

namespace vx {
class MeshRenderer;
}

class AnimationWater : public vx::Behaviour {
public:
    float scrollSpeedY = 0.5f;     // texture widths per second, along the texture's X
    float scrollSpeedX = 0.5f;     // texture heights per second, along the texture's Y
    vx::Ref<vx::MeshRenderer> rend;  // the surface; this object's renderer, found at start
    bool _IsMainTex = true;
    bool _IsSpectTex = false;
    bool _IsBumpMap = false;
    bool _IsCube = false;

    void Start() override;
    void Update() override;
};

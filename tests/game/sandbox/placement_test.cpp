// Placing soldiers and scenery in the sandbox with the pointer, as a player does.
#include "tests/game/sandbox/SandboxFixture.h"

#include "engine/render/Camera.h"

#include <cstdio>

namespace {

using Sandbox = SandboxFixture;

TEST_F(Sandbox, Debug) {
    Open("Scene_Sandbox");
    auto* c = vx::Camera::Main();
    auto p = c->GetTransform().GetPosition();
    auto r = c->GetTransform().GetEulerAngles();
    printf("pos %f %f %f rot %f %f %f fov %f name %s\n", p.x, p.y, p.z, r.x, r.y, r.z, c->fieldOfView, c->GetGameObject().GetName().c_str());
}

}  // namespace

/*
 * On a press of mouse button 0, casts a ray from the camera through the pointer and tells the Item
 * it finds that it was pressed.
 */
#include "game/sandbox/SandboxSelector.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiSystem.h"
#include "game/sandbox/Item.h"

void SandboxSelector::Update() {
    if (vx::Input::GetMouseButtonDown(0)) TrySelectSandboxObject();
}

void SandboxSelector::TrySelectSandboxObject() {
    const vx::Camera* camera = _RtsCamera.Get();
    if (camera == nullptr || vx::UiSystem::IsPointerOverUI()) return;
    const vx::Vec3 pointer = vx::Input::mousePosition();
    vx::RaycastHit hit;
    if (!vx::Physics::Raycast(camera->ScreenPointToRay(vx::Vec2(pointer.x, pointer.y)), kRayLength, _ClickableLayers, &hit) ||
        hit.gameObject == nullptr)
        return;
    vx::Log::Info("HIT " + std::to_string(_Counter) + " : " + hit.gameObject->GetName());
    // Counts every logged hit, including objects that have no Item.
    _Counter += 1;
    // The search includes parents, so hitting a child part still reaches its Item.
    if (Item* item = hit.gameObject->GetComponentInParent<Item>()) item->Pressed();
}

// Unit figures: the soldier template's meshes copied onto plain objects, with a standing pose.
#include "content/looks/UnitFigure.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/Ranks.h"

#include <memory>

namespace content::looks {
namespace {

// Copies `from`'s active subtree of meshes under `to`, keeping names and local poses, so the
// copy's parts are found by the same paths as the soldier's.
void CopyPicture(vx::Scene& scene, const vx::GameObject& from, vx::GameObject& to) {
    for (const vx::Transform* child : from.GetTransform().GetChildren()) {
        const vx::GameObject& source = child->GetGameObject();
        if (!source.IsActiveSelf()) continue;  // the selection ring, an arrow not yet drawn
        vx::GameObject* copy = scene.CreateObject(source.GetName(), &to);
        copy->GetTransform().SetLocalPosition(child->GetLocalPosition());
        copy->GetTransform().SetLocalRotation(child->GetLocalRotation());
        copy->GetTransform().SetLocalScale(child->GetLocalScale());
        if (const vx::MeshRenderer* r = source.GetComponent<vx::MeshRenderer>()) {
            auto* m = copy->AddComponent<vx::MeshRenderer>(r->mesh, r->color);
            m->texture = r->texture;
            m->textureOffset = r->textureOffset;
            m->textureScale = r->textureScale;
            m->castShadows = r->castShadows;
            m->receiveShadows = r->receiveShadows;
            m->visible = r->visible;
            m->unlit = r->unlit;
        }
        CopyPicture(scene, source, *copy);
    }
}

// Standing at ease: the chest rises with each breath, the head looks slowly from side to side
// and the arms sway a little.
vx::AnimatorControllerPtr StandController() {
    static vx::AnimatorControllerPtr controller;
    if (controller) return controller;
    constexpr float kLength = 4.0f;
    auto stand = std::make_shared<vx::AnimationClip>("Stand", kLength, true);
    const std::string chest = "Hips/Chest", head = "Hips/Chest/Head";
    stand->AddEulerKey(chest, 0.0f, {0, 0, 0}).AddEulerKey(chest, 1.0f, {3, 0, 0}).AddEulerKey(chest, 2.0f, {0, 0, 0});
    stand->AddEulerKey(chest, 3.0f, {3, 0, 0}).AddEulerKey(chest, kLength, {0, 0, 0});
    stand->AddEulerKey(head, 0.0f, {0, -10, 0}).AddEulerKey(head, 2.0f, {-2, 10, 0}).AddEulerKey(head, kLength, {0, -10, 0});
    for (const char* arm : {"Hips/Chest/ArmL", "Hips/Chest/ArmR"}) {
        const float side = arm[10] == 'L' ? 1.0f : -1.0f;
        stand->AddEulerKey(arm, 0.0f, {-4, 0, 3 * side}).AddEulerKey(arm, 2.0f, {2, 0, 5 * side});
        stand->AddEulerKey(arm, kLength, {-4, 0, 3 * side});
    }
    auto made = std::make_shared<vx::AnimatorController>("UnitFigure");
    made->AddState("Stand", stand);
    controller = made;
    return controller;
}

}  // namespace

vx::GameObject* BuildUnitFigure(vx::Scene& scene, const Ranks& record, vx::GameObject* parent, const std::string& name) {
    // The soldier is built only to be copied: inside a build its behaviours have not woken,
    // and it leaves the scene before they would.
    vx::Scene::BuildScope scope(scene);
    vx::GameObject* soldier = vx::Instantiate(scene, record._TemplateSoldiersRank, vx::Vec3(0.0f), vx::IdentityQuat());
    if (soldier == nullptr) return nullptr;
    vx::GameObject* figure = scene.CreateObject(name, parent);
    CopyPicture(scene, *soldier, *figure);
    scene.DestroyImmediate(soldier);
    figure->AddComponent<vx::Animator>(StandController());
    return figure;
}

}  // namespace content::looks

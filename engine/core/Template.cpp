/*
 * Turns a template name into a placed object hierarchy. The registry maps names to builder
 * functions, and the Instantiate overloads funnel into the first one: the parent-only form
 * supplies the pose, the form without a scene picks one, and the first runs the builder, parents
 * and poses the root. A missing scene or an unknown name is logged and gives nullptr.
 */
#include "engine/core/Template.h"

#include "engine/core/Log.h"
#include "engine/core/NamedRegistry.h"
#include "engine/core/Scene.h"

#include <utility>

namespace vx {

namespace TemplateRegistry {
namespace {
// A function-local static is built on first use, so registering from another file's static
// initialiser works whatever the initialisation order.
NamedRegistry<Builder>& Entries() {
    static NamedRegistry<Builder> entries;
    return entries;
}
}  // namespace
void Register(std::string name, Builder builder) { Entries().Register(std::move(name), std::move(builder)); }
const Builder* Find(std::string_view name) { return name.empty() ? nullptr : Entries().Find(name); }
std::vector<std::string> Names() { return Entries().Names(); }
}  // namespace TemplateRegistry

GameObject* Instantiate(Scene& scene, const Template& tmpl, Vec3 position, Quat rotation, GameObject* parent) {
    const TemplateRegistry::Builder* builder = TemplateRegistry::Find(tmpl.GetName());
    if (!builder) {
        Log::Error("Instantiate: no template named '" + tmpl.GetName() + "'");
        return nullptr;
    }
    Scene::BuildScope scope(scene);
    GameObject* root = (*builder)(scene);
    if (!root) return nullptr;
    // Parenting comes before the pose, so that the world pose set next has the final say.
    if (parent) root->GetTransform().SetParent(&parent->GetTransform(), false);
    root->GetTransform().SetPositionAndRotation(position, rotation);
    return root;
}

GameObject* Instantiate(const Template& tmpl, Vec3 position, Quat rotation, GameObject* parent) {
    Scene* scene = parent ? &parent->GetScene() : Scene::Current();
    if (!scene) {
        Log::Error("Instantiate: no scene is running");
        return nullptr;
    }
    return Instantiate(*scene, tmpl, position, rotation, parent);
}

GameObject* Instantiate(const Template& tmpl, GameObject* parent) {
    if (!parent) return Instantiate(tmpl, Vec3(0.0f), IdentityQuat(), nullptr);
    Transform& p = parent->GetTransform();
    return Instantiate(tmpl, p.GetPosition(), p.GetRotation(), parent);
}

}  // namespace vx

// Templates ("prefabs"): named builder functions that assemble a fresh object hierarchy with its
// authored field values. Copying a template calls its builder and places the result.
#pragma once

#include "engine/math/Math.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

class GameObject;
class Scene;

namespace TemplateRegistry {
// Builds the root object (and children) in the scene and returns the root.
using Builder = std::function<GameObject*(Scene&)>;
void Register(std::string name, Builder builder);
const Builder* Find(std::string_view name);
std::vector<std::string> Names();
}  // namespace TemplateRegistry

// A reference to a registered template by name; empty when default-constructed.
class Template {
public:
    Template() = default;
    explicit Template(std::string name) : name_(std::move(name)) {}
    const std::string& GetName() const { return name_; }
    bool IsSet() const { return !name_.empty(); }
    // True when a builder of this name is registered.
    bool IsValid() const { return TemplateRegistry::Find(name_) != nullptr; }
    explicit operator bool() const { return IsValid(); }
    bool operator==(const Template&) const = default;

private:
    std::string name_;
};

// Copies a template into the current scene at a world position and rotation, optionally under a
// parent. Awake and OnEnable of the copy run once it is placed. Returns nullptr (and logs) for an
// unknown template.
GameObject* Instantiate(const Template& tmpl, Vec3 position, Quat rotation, GameObject* parent = nullptr);
GameObject* Instantiate(Scene& scene, const Template& tmpl, Vec3 position, Quat rotation,
                        GameObject* parent = nullptr);
// Copies a template under a parent at the parent's origin.
GameObject* Instantiate(const Template& tmpl, GameObject* parent);

}  // namespace vx

#pragma once
// Unit figures: a unit type's soldier as a model to look at (the barracks, the menu). The
// figure is the soldier template's picture - its dressed body parts, weapon, shield and engine,
// lit and casting shadows as in battle - without the soldier: no side, no navigation, no
// physics. It stands at ease, breathing and looking about.

#include <string>

namespace vx {
class GameObject;
class Scene;
}  // namespace vx

struct Ranks;

namespace content::looks {

// Builds the figure of `record` named `name` under `parent` (at the parent's origin, facing
// its +Z). nullptr, and nothing left in the scene, when the record's template is unknown.
vx::GameObject* BuildUnitFigure(vx::Scene& scene, const Ranks& record, vx::GameObject* parent, const std::string& name);

}  // namespace content::looks

#pragma once
// "Scene_Battle_Skirmish": the plain with two mixed armies already drawn up facing each other,
// the battle started half a second in as the start button would. The player watches, orders
// the attack, drags groups or takes over a soldier; nothing needs deploying first.

namespace vx {
class Scene;
}

namespace content {

inline constexpr const char* kBattleSkirmishScene = "Scene_Battle_Skirmish";

// Builds the skirmish into an empty scene.
void BuildSkirmishScene(vx::Scene& scene);

}  // namespace content

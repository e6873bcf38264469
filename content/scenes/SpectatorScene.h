#pragma once
// "Scene_Battle_Spectator": a battle to watch rather than command, on a field of its own between
// X 100 and 300 where the free-view camera keeps. The free view pans with a finger (and flies to
// the soldier being followed), a small follow view trails one of the player's soldiers (another
// one at each press of its button), the standard-bearer's eagle goes with the legion's first
// soldier, and the sun wheels slowly over the field. The same backdrop can stand behind a menu.

namespace vx {
class Scene;
}

namespace content {

inline constexpr const char* kBattleSpectatorScene = "Scene_Battle_Spectator";
// Names of the objects (scripts press these).
inline constexpr const char* kSpectatorCamera = "SpectatorCamera";
inline constexpr const char* kFollowCamera = "FollowCamera";
inline constexpr const char* kFollowSoldierButton = "MoveToSoldierButton";  // GoToSoldier::MoveToSoldier
inline constexpr const char* kFlyToSoldierButton = "FlyToSoldierButton";    // no operation: a listener

struct BattleBackdropOptions {
    bool buttons = true;      // the follow and fly buttons (a menu puts its own screen on top)
    bool followView = true;   // the small view trailing a soldier
    int soldiersPerSide = 36; // drawn up in blocks; [4, 200]
};

// Builds the watched battle into an empty scene (or under a menu's screen).
void BuildBattleBackdrop(vx::Scene& scene, const BattleBackdropOptions& options);
// The registered spectator scene: the backdrop with its buttons.
void BuildSpectatorScene(vx::Scene& scene);

}  // namespace content

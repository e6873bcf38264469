#pragma once
// The first-person screen (HUD) of the battle scenes: the sight in the middle, the red wound
// overlay, the spyglass overlay, the played unit's icon with its health and the enemies it has
// felled, the touch controls kit (the stick "Joystick" bottom left, the look pad "Touchpad" over
// the right of the screen, the hold button "fireBtn") and the buttons to aim, change weapon,
// jump and leave first person. Authored for 1920 x 1080 like the battle screen; the canvas is
// hidden until the mode manager shows it on the way into first person.

namespace vx {
class GameObject;
class Scene;
}  // namespace vx
class GameController;
class FpsCanvasScopeController;
class FpsCanvasUpdateButtons;

namespace content {

// ---- names of the objects (scripts press these) -----------------------------------------------
// A button is named after its operation + "Button"; the three of FpsAimingButton, whose
// operations already end in "Button", by the operation alone.
inline constexpr const char* kFpsCanvas = "FpsCanvas";
inline constexpr const char* kFireButton = "FireButton";                   // held; the kit's "fireBtn"
inline constexpr const char* kAimButton = "PressAimingButton";
inline constexpr const char* kChangeWeaponButton = "PressChangeWeaponButton";
inline constexpr const char* kJumpButton = "PressJumpButton";
inline constexpr const char* kLeaveButton = "EscapeFpsModeButton";         // back to the strategy view
inline constexpr const char* kJoystick = "Joystick";
inline constexpr const char* kTouchpad = "Touchpad";
inline constexpr const char* kScopeOverlay = "ScopeOverlay";
inline constexpr const char* kWoundOverlay = "WoundOverlay";
inline constexpr const char* kSight = "Sight";

struct FpsScreenObjects {
    vx::GameObject* canvas = nullptr;
    FpsCanvasScopeController* scope = nullptr;
    FpsCanvasUpdateButtons* buttons = nullptr;
};

// Builds the first-person screen into a battle scene being built around `hub` and wires it to
// the hub's mode manager (_FpsCanvas, the stick and the look pad). Inactive until shown.
FpsScreenObjects BuildFpsScreen(vx::Scene& scene, GameController& hub);

}  // namespace content

#pragma once
// The options panel, built into any panel object: the main menu's options panel and every
// battle's pause menu use the same content. A box with the title "Options" and four rows -
// difficulty (three buttons), graphics quality (five), sound (on, off) and the look
// sensitivity (a slider) - each showing its current value beside its name, the chosen button
// marked in gold; a back button at the foot when the host asks for one.
//
// Object names (scripts click these): "SetDifficultyButton0".."SetDifficultyButton2",
// "SetQualityButton0".."SetQualityButton4", "SoundOnButton", "SoundOffButton",
// "SensitivitySlider", and the back button named after its operation ("GoToMainPauseMenuButton").

#include "engine/math/Math.h"

#include <string>

namespace vx {
class Behaviour;
class Camera;
class GameObject;
class Scene;
}  // namespace vx
class OptionsMenu;
class Settings;

namespace content {

inline constexpr const char* kOptionsBox = "OptionsBox";
inline constexpr const char* kSoundOnButton = "SoundOnButton";
inline constexpr const char* kSoundOffButton = "SoundOffButton";
inline constexpr const char* kSensitivitySlider = "SensitivitySlider";
// "SetDifficultyButton<i>", "SetQualityButton<i>".
std::string DifficultyButtonName(int difficulty);
std::string QualityButtonName(int quality);

struct OptionsPanelDef {
    // The back button calls `backOperation` of `backTarget` and is named backOperation +
    // "Button"; with no operation there is no back button.
    vx::Behaviour* backTarget = nullptr;
    std::string backOperation;
    // Where the box (1320 x 880 canvas units) stands in its parent: the anchor (0..1 of the
    // parent) and the box centre's offset from it, canvas units. Centred by default.
    vx::Vec2 anchor{0.5f, 0.5f};
    vx::Vec2 position{0.0f, 0.0f};
};

// Builds the options box under `parent` and returns its OptionsMenu, which finds the scene's
// graphics settings when it starts. The panel refreshes itself whenever `parent` is shown.
// For the main menu: BuildOptionsPanel(optionsPanel, {&menuController, "GoToMainMenu"}), with
// AddGraphicsSettings(scene, menuCamera, true) once in the scene.
OptionsMenu* BuildOptionsPanel(vx::GameObject* parent, const OptionsPanelDef& def = {});

// The scene's graphics settings object ("GraphicsSettings": Settings with its
// ResolutionManager and TerrainOptimizations), unless the scene has one, and a post-processing
// updater on `camera` when one is given. A menu scene (`menu` true) keeps the grass settings
// to a terrain it names itself. Returns the scene's Settings.
Settings* AddGraphicsSettings(vx::Scene& scene, vx::Camera* camera, bool menu);

}  // namespace content

#pragma once
// SaveButtonPress: one entry of the sandbox's save and load list, and the list's new-save entry.
// Its text element holds the scene name; its buttons ask the sandbox controller to overwrite,
// load, delete or export that scene, or to open the name entry for a new one. SaveList marks the list
// panel that an accepted overwrite closes.

#include "engine/core/Behaviour.h"

#include <string>

namespace vx {
class Text;
}
class SandboxController;

class SaveButtonPress : public vx::Behaviour {
    VX_OPERATIONS(SaveButtonPress, vx::Behaviour, VX_OP(PressSaveLoadButton), VX_OP(SavePress), VX_OP(LoadPress),
                  VX_OP(PressNewSave), VX_OP(PressDeleteLevel), VX_OP(PressExportLevel))
public:
    vx::Ref<vx::Text> _SaveNameText;                 // shows the scene name
    vx::Ref<SandboxController> _SandboxController;   // found in the scene on first use

    // ---- bound to the entry's buttons -------------------------------------------------------
    // Save when the list is open for saving, else load.
    void PressSaveLoadButton();
    // Asks whether to overwrite this scene.
    void SavePress();
    // Loads this scene: its map opens with its army, camera and weather, and the scene's
    // objects come back. A file that cannot be loaded is reported and nothing is left.
    void LoadPress();
    // Opens the name entry (when the list is open for saving).
    void PressNewSave();
    // Asks whether to delete this scene.
    void PressDeleteLevel();
    // Writes this scene as a shared file to the exports folder and says where.
    void PressExportLevel();

    // The scene name the entry shows.
    std::string SceneName() const;

private:
    SandboxController* Controller();
};

class SaveList : public vx::Behaviour {};

#pragma once
// InputController: turns primary-button presses into strokes on the terrain core and wraps
// each stroke in one undoable command; left Ctrl + Z undoes, left Ctrl + Y redoes.
//
// ListenInputs runs once per physics step while no user-interface element is selected. A
// stroke begins in the step the button is found held over the ground (no application in that
// step) and ends in the step the button is released, wherever the pointer is. Over the user
// interface no application is made, but the stroke goes on.

#include <memory>

namespace vx {
class TerrainData;
}

namespace Groundwright {

class ICommand;
class RuntimeTerrain;

class InputController {
public:
    explicit InputController(RuntimeTerrain* runtimeTerrain);
    ~InputController();
    InputController(const InputController&) = delete;
    InputController& operator=(const InputController&) = delete;

    void ListenInputs();
    // Lets go of a core that is gone (its owner's scene is being torn down).
    void Detach() { _runtimeTerrain = nullptr; }
    // Whether a stroke is under way.
    bool Stroking() const { return _modifyCommand != nullptr; }

private:
    void TerrainModifyStarted();
    void TerrainModifyEnded();
    // A patch is touched for the first time in this stroke and has not changed yet.
    void OnTerrainModified(vx::TerrainData* data);

    RuntimeTerrain* _runtimeTerrain = nullptr;
    std::shared_ptr<ICommand> _modifyCommand;
    int _subscription = 0;
};

}  // namespace Groundwright

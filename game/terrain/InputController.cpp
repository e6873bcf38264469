/*
 * Runs a stroke as a small state machine whose state is _modifyCommand: null between strokes, set
 * while one is under way. The first held step creates the command and later steps apply the brush.
 * The core announces each patch before changing it, and OnTerrainModified passes its data to the
 * command as the starting state. Release completes the command, registers it and clears the core's
 * stroke data.
 */
#include "game/terrain/InputController.h"

#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"
#include "game/terrain/RuntimeTerrain.h"
#include "game/terrain/TerrainCommands.h"

namespace Groundwright {

InputController::InputController(RuntimeTerrain* runtimeTerrain) : _runtimeTerrain(runtimeTerrain) {
    if (_runtimeTerrain)
        _subscription = _runtimeTerrain->OnTerrainModificationStart.Subscribe([this](vx::TerrainData* data) { OnTerrainModified(data); });
}

InputController::~InputController() {
    if (_runtimeTerrain) _runtimeTerrain->OnTerrainModificationStart.Unsubscribe(_subscription);
}

void InputController::ListenInputs() {
    if (!_runtimeTerrain) return;
    if (!vx::UiSystem::IsPointerOverUI() && vx::Input::GetMouseButton(0)) {
        if (_modifyCommand)
            _runtimeTerrain->UseBrushAtPointerPosition();
        else
            TerrainModifyStarted();
    }
    if (vx::Input::GetMouseButtonUp(0)) TerrainModifyEnded();
    if (vx::Input::GetKey(vx::Key::LeftControl) && vx::Input::GetKeyDown(vx::Key::Z)) CommandHistory::Undo();
    if (vx::Input::GetKey(vx::Key::LeftControl) && vx::Input::GetKeyDown(vx::Key::Y)) CommandHistory::Redo();
}

void InputController::OnTerrainModified(vx::TerrainData* data) {
    if (_modifyCommand) _modifyCommand->AddStartData(data);
}

void InputController::TerrainModifyStarted() {
    switch (_runtimeTerrain->GetBrushMode()) {
        case BrushMode::RAISE:
        case BrushMode::LOWER:
        case BrushMode::FLATTEN:
        case BrushMode::SMOOTH: _modifyCommand = std::make_shared<ModifyHeightsCommand>(); break;
        case BrushMode::PAINT_TEXTURE: _modifyCommand = std::make_shared<ModifySplatsCommand>(); break;
        case BrushMode::PAINT_OBJECT:
        case BrushMode::REMOVE_OBJECT: _modifyCommand = std::make_shared<ModifyTreesCommand>(); break;
        // A mode without a command starts no stroke, so the brush is not applied however long the
        // button is held.
        default: _modifyCommand.reset(); break;
    }
}

void InputController::TerrainModifyEnded() {
    if (_modifyCommand) {
        _modifyCommand->Complete(_runtimeTerrain->GetModifiedTerrains());
        // Has to come before ClearModifiedData, which drops the area.
        _runtimeTerrain->ModifiedArea(_modifyCommand->groundArea);
        CommandHistory::Register(_modifyCommand);
    }
    _modifyCommand.reset();
    _runtimeTerrain->ClearModifiedData();
}

}  // namespace Groundwright

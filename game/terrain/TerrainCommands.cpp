/*
 * Copies whole terrain grids out of a patch and writes them back, and keeps the commands holding
 * those copies in two process-wide lists. StateCommand calls Capture before and after a stroke,
 * and Restore on undo or redo. Undo moves the newest undo command to the redo list once its start
 * states are back, and Redo moves it the other way.
 */
#include "game/terrain/TerrainCommands.h"

#include "game/terrain/RuntimeTerrain.h"

namespace Groundwright {

TerrainHeightsState ModifyHeightsCommand::Capture(vx::TerrainData* data) const {
    const int res = data->GetHeightmapResolution();
    return {data, data->GetHeights(0, 0, res, res)};
}

void ModifyHeightsCommand::Restore(const TerrainHeightsState& state) const {
    const int res = state.data->GetHeightmapResolution();
    // A copy of 513 x 513 holds 263169 heights, so on a patch now at 1025 it is dropped and the
    // ground stays as it is.
    if (state.heights.size() != static_cast<size_t>(res) * res) return;  // resolution changed since
    state.data->SetHeights(0, 0, res, res, state.heights);
}

TerrainSplatsState ModifySplatsCommand::Capture(vx::TerrainData* data) const {
    const int aRes = data->GetAlphamapResolution();
    return {data, data->GetAlphamaps(0, 0, aRes, aRes)};
}

void ModifySplatsCommand::Restore(const TerrainSplatsState& state) const {
    const int aRes = state.data->GetAlphamapResolution();
    // The layer count is part of the size, so a copy taken with 4 layers is skipped once the patch
    // has 5.
    if (state.splats.size() != static_cast<size_t>(aRes) * aRes * state.data->GetAlphamapLayers()) return;
    state.data->SetAlphamaps(0, 0, aRes, aRes, state.splats);
}

TerrainTreesState ModifyTreesCommand::Capture(vx::TerrainData* data) const {
    return {data, data->GetTreeInstances()};
}

void ModifyTreesCommand::Restore(const TerrainTreesState& state) const {
    state.data->SetTreeInstances(state.trees, false);
}

std::list<std::shared_ptr<ICommand>>& CommandHistory::UndoHistory() {
    static std::list<std::shared_ptr<ICommand>> list;
    return list;
}

std::list<std::shared_ptr<ICommand>>& CommandHistory::RedoHistory() {
    static std::list<std::shared_ptr<ICommand>> list;
    return list;
}

void CommandHistory::Register(std::shared_ptr<ICommand> command) {
    auto& undo = UndoHistory();
    if (undo.size() > static_cast<size_t>(Constants::MAX_UNDO)) undo.pop_back();
    undo.push_front(std::move(command));
    RedoHistory().clear();
}

void CommandHistory::Undo() {
    auto& undo = UndoHistory();
    if (undo.empty()) return;
    std::shared_ptr<ICommand> c = undo.front();
    undo.pop_front();
    c->Undo();
    RedoHistory().push_front(c);
    // Raised last, so a listener that reads the counts already finds the command on the redo list.
    OnRestored().Raise(*c);
}

void CommandHistory::Redo() {
    auto& redo = RedoHistory();
    if (redo.empty()) return;
    std::shared_ptr<ICommand> c = redo.front();
    redo.pop_front();
    c->Execute();
    UndoHistory().push_front(c);
    OnRestored().Raise(*c);
}

void CommandHistory::Clear() {
    UndoHistory().clear();
    RedoHistory().clear();
}

TerrainEvent<const ICommand&>& CommandHistory::OnRestored() {
    static TerrainEvent<const ICommand&> event;
    return event;
}

size_t CommandHistory::UndoCount() { return UndoHistory().size(); }
size_t CommandHistory::RedoCount() { return RedoHistory().size(); }

}  // namespace Groundwright

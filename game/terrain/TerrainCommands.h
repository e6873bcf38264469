#pragma once
// Undoable terrain edits. A stroke (press to release of the primary button) becomes one
// command: for every patch it touches the command keeps a full copy of one grid before the
// patch's first change and after the stroke. CommandHistory keeps the commands for undo and
// redo; registering a new command discards the redo steps. The undo list holds at most
// MAX_UNDO + 1 commands (the bound is checked before a command is added).

#include "engine/math/Math.h"
#include "engine/terrain/TerrainData.h"
#include "game/terrain/TerrainEvent.h"

#include <list>
#include <memory>
#include <vector>

namespace Groundwright {

class ICommand {
public:
    virtual ~ICommand() = default;
    // Records the state of one patch before the stroke changes it.
    virtual void AddStartData(vx::TerrainData* terrainData) = 0;
    // Records the state of every patch the stroke touched, after it.
    virtual void Complete(const std::vector<vx::TerrainData*>& terrainData) = 0;
    // Writes every end state back (redo).
    virtual void Execute() = 0;
    // Writes every start state back.
    virtual void Undo() = 0;

    // The world x-z rectangle whose heights the command changes; empty (zero width) when it
    // leaves the ground's shape alone. Whoever follows the ground's shape redoes only this.
    vx::Rect groundArea;
};

// The patch data is the live data (not a copy); the grid is a full copy.
struct TerrainHeightsState {
    vx::TerrainData* data = nullptr;
    std::vector<float> heights;  // [res, res]
};
struct TerrainSplatsState {
    vx::TerrainData* data = nullptr;
    std::vector<float> splats;  // [aRes, aRes, L]
};
struct TerrainTreesState {
    vx::TerrainData* data = nullptr;
    std::vector<vx::TreeInstance> trees;
};

template <typename State>
class StateCommand : public ICommand {
public:
    void AddStartData(vx::TerrainData* terrainData) override {
        if (terrainData) _startStates.push_back(Capture(terrainData));
    }
    void Complete(const std::vector<vx::TerrainData*>& terrainData) override {
        for (vx::TerrainData* d : terrainData)
            if (d) _endStates.push_back(Capture(d));
    }
    void Execute() override {
        for (const State& s : _endStates) Restore(s);
    }
    void Undo() override {
        for (const State& s : _startStates) Restore(s);
    }
    const std::vector<State>& StartStates() const { return _startStates; }
    const std::vector<State>& EndStates() const { return _endStates; }

protected:
    virtual State Capture(vx::TerrainData* data) const = 0;
    virtual void Restore(const State& state) const = 0;

private:
    std::vector<State> _startStates;
    std::vector<State> _endStates;
};

class ModifyHeightsCommand final : public StateCommand<TerrainHeightsState> {
protected:
    TerrainHeightsState Capture(vx::TerrainData* data) const override;
    void Restore(const TerrainHeightsState& state) const override;
};

class ModifySplatsCommand final : public StateCommand<TerrainSplatsState> {
protected:
    TerrainSplatsState Capture(vx::TerrainData* data) const override;
    void Restore(const TerrainSplatsState& state) const override;
};

class ModifyTreesCommand final : public StateCommand<TerrainTreesState> {
protected:
    TerrainTreesState Capture(vx::TerrainData* data) const override;
    void Restore(const TerrainTreesState& state) const override;
};

// The process-wide undo and redo lists, newest first.
class CommandHistory {
public:
    static void Register(std::shared_ptr<ICommand> command);
    static void Undo();
    static void Redo();
    static void Clear();
    static size_t UndoCount();
    static size_t RedoCount();
    // Raised after each undo and redo with the command whose states were written back.
    static TerrainEvent<const ICommand&>& OnRestored();

private:
    static std::list<std::shared_ptr<ICommand>>& UndoHistory();
    static std::list<std::shared_ptr<ICommand>>& RedoHistory();
};

}  // namespace Groundwright

#pragma once
// FactionController: the registry of one side of a battle - its live soldiers in registration
// order, the groups made for it, the group the player is dragging and the side's order object.
//
// The target search reads the opposing side through flat per-side arrays (positions and live
// flags, index-aligned with _FactionSoldiers) refreshed at most once per frame, so a spatial
// index can later replace the full scan without changing which soldier is found.

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <memory>
#include <vector>

struct Group;
class Soldier;
class Soldier_FPS;
class BattleCommands;

class FactionController : public vx::Behaviour {
    VX_OPERATIONS(FactionController, vx::Behaviour, VX_OP(CreateArmyGroups), VX_OP(CreateGroupMemberOffsets))
public:
    vx::Ref<BattleCommands> _BattleCommands;  // this side's order object
    int32_t _Direct = 1;                      // not used
    vx::Ref<FactionController> _Enemy;        // the opposing side's registry
    std::vector<vx::Ref<Soldier>> _FactionSoldiers;   // live soldiers, registration order
    std::vector<std::shared_ptr<Group>> _Groups;      // every group made, creation order
    std::shared_ptr<Group> _SelectedGroup;            // the group the player is dragging
    vx::ObjectRef _LastHit;                           // soldier last pressed on this side

    BattleCommands* GetBattleCommands() const;

    // --- registration and groups ---
    void CreateArmyGroups();
    void CreateGroupMemberOffsets();
    std::shared_ptr<Group> CreateGroup();
    void JoinGroup(const std::shared_ptr<Group>& pGroup, Soldier* pSoldier);
    void RegisterSoldier(Soldier* pSoldier);
    void RegisterSoldier(Soldier_FPS* pSoldier);
    void UnregisterSoldier(Soldier* pSoldier);

    // --- orders ---
    void SoldierSetCommandOffesne(Soldier* pSoldier, bool pOffense);
    void SelectGroupVisual(const std::shared_ptr<Group>& pGroup, bool pActive);

    // The order of a released drag: sends the selected group to `hitPoint` (keeping its shape)
    // unless the hit object stands within 7 units of where the pressed soldier stood, and drops
    // a marker. Called by Update when the pointer is released over something.
    void ReleaseSelectedGroupAt(vx::GameObject* hitObject, vx::Vec3 hitPoint);

    // True when this registry is the hub's _Ally.
    bool IsPlayerSide() const;

    // --- flat search data ---
    // Positions and live flags of _FactionSoldiers, index-aligned, current for this frame.
    // Cost: one pass over the list on the first call of a frame. Valid until the list changes.
    struct SearchData {
        std::vector<vx::Vec3> positions;
        std::vector<uint8_t> alive;  // 1: entry not destroyed
    };
    const SearchData& GetSearchData();

    void Update() override;

private:
    void HandleGroupRelease();
    SearchData search_;
    int64_t searchFrame_ = -1;
    uint64_t searchListVersion_ = 0;
    uint64_t listVersion_ = 1;  // bumped whenever _FactionSoldiers changes
};

#pragma once
// FactionController: the registry of one side of a battle - its live soldiers in registration
// order, the groups made for it, the group the player is dragging and the side's order object.
//
// The target search runs through the side's TargetGrid, rebuilt from the soldiers' positions
// once per frame; it finds exactly what scanning the whole list would find.

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/math/Math.h"
#include "game/battle/TargetGrid.h"

#include <cstdint>
#include <memory>
#include <vector>

struct Group;
class Soldier;
class Soldier_FPS;
class BattleCommands;
class GameController;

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
    // a marker. Called by Update when the pointer is released over something. Orders nobody
    // once the battle is won or lost.
    void ReleaseSelectedGroupAt(vx::GameObject* hitObject, vx::Vec3 hitPoint);

    // True when this registry is the hub's _Ally.
    bool IsPlayerSide() const;
    // The ray of the group drag: from the strategy camera through the pointer, at most 400
    // units, against everything but body parts and triggers. False without camera or hit.
    bool PointerRay(vx::GameObject*& hitObject, vx::Vec3& hitPoint) const;

    // Soldiers of this side standing within `radius` of `p` (distance <= radius), in list order:
    // the group fill's neighbourhood. During CreateArmyGroups it reads a grid made for the call
    // (O(neighbours) a query); elsewhere it scans the list. Same result either way.
    void CollectWithin(vx::Vec3 p, float radius, std::vector<Soldier*>& out) const;

    // --- target search ---
    // The twice-a-second search of `seeker` (of the other side) over this side's soldiers: sets
    // the seeker's target, distance and _InFight, pairing every first-pass record with it.
    // Positions are read once per frame. Cost: about O(log n) per search through the index,
    // O(n) by full scan.
    void FindTargetFor(Soldier& seeker);
    // Searches and the group fill go through their indexes (default) or scan the whole list;
    // the results are the same.
    static void SetIndexedSearch(bool indexed);
    static bool IsIndexedSearch();
    // A soldier of this side dropped out of its fight: the first pass may choose it again.
    void NoticeFree(Soldier& soldier);

    // The player's registry owns the group drag: every frame it moves the hub's group-move line
    // along the drag ray; at the release it sends the selected group, ends the drag and hides
    // the line.
    void Update() override;

private:
    void FollowPointerWithLine(GameController& hub, bool hit, vx::Vec3 hitPoint);
    // Indexes the list as it stands unless this frame's index is still valid.
    void PrepareSearch();

    // Grid of the list made for one CreateArmyGroups call: (cell key, list index) sorted.
    std::vector<std::pair<uint64_t, uint32_t>> groupCells_;
    float groupCell_ = 0.0f;  // cell side, world units; 0: no grid (scan the list)

    // The list as indexed: slot i is _FactionSoldiers' i-th entry at build time; entries that
    // leave the list during the frame are cleared, the others keep their slots and order.
    std::vector<vx::Ref<Soldier>> slots_;
    std::vector<vx::Vec3> slotPositions_;
    std::vector<uint8_t> slotAlive_;
    std::vector<uint8_t> slotFree_;
    battle::TargetGrid grid_;
    size_t liveSlots_ = 0;
    int64_t searchFrame_ = -1;
    uint64_t searchBuild_ = 0;  // id of the current build (unique over all sides), 0: none
    bool searchValid_ = false;
};

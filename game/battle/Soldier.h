#pragma once
// Soldier: the behaviour shared by every fighting unit of both sides. It enrols with its side's
// registry a moment after its first frame, searches the opposing side for the nearest enemy twice
// a second (pairing soldiers off into duels), takes damage and dies, forms groups with its
// neighbours by flood fill, walks to attack or defence positions, and reacts to the player's
// presses (deployment removal, sandbox tools, group selection, double press to take over).
//
// SoldierCombat: a second behaviour on the soldier's object that holds its current order.

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/math/Math.h"
#include "game/core/GlobalEnums.h"

#include <limits>
#include <memory>
#include <vector>

struct Ranks;
struct Group;
class Soldier;
struct SandboxItem;
class BuildSlot;
class FactionController;
class SoldierCombat;
class SoldierAnimations;
class Soldier_FPS;

namespace vx {
class Animator;
class NavMeshAgent;
}  // namespace vx

// _InFight: reads and assigns like a bool, and tells the soldier's side when it drops from true
// to false, so that the side's target index (TargetGrid) counts the soldier as free again
// whoever clears the flag.
class InFightFlag {
public:
    explicit InFightFlag(Soldier& owner) : owner_(owner) {}
    InFightFlag(const InFightFlag&) = delete;
    InFightFlag& operator=(const InFightFlag& other) { return *this = static_cast<bool>(other); }
    InFightFlag& operator=(bool value);
    operator bool() const { return value_; }

private:
    Soldier& owner_;
    bool value_ = false;
};

class Soldier : public vx::Behaviour {
    VX_OPERATIONS(Soldier, vx::Behaviour, VX_OP(LateRegistration), VX_OP(FindNearestEnemy),
                  VX_OP(ChangeIntoSoldier), VX_OP(StepSound), VX_OP(ResetGroupCommand),
                  VX_OP(RegisterToSoldierData), VX_OP(FindGroup), VX_OP(CountGroupMemberOffset))
public:
    // --- health and damage ---
    int32_t _Health = 100;             // current health; dies at 0 or less
    int32_t _Damage = 50;              // damage per hit or per arrow
    float _Range = 60.0f;              // sight range, world units
    const Ranks* _Rank = nullptr;      // unit record (authored)
    GlobalEnums::Faction _Faction = GlobalEnums::Faction::Neutral;
    vx::Ref<FactionController> _FactionController;  // the side's registry
    vx::Ref<SoldierCombat> _SoldierCombat;          // order holder (authored)

    // --- pointer ---
    bool _Clicked = false;    // a first press was made less than 0.4 s ago
    float _ClickTimer = 0.0f; // age of that press, seconds

    vx::Vec3 _Gravity{0.0f, -9.81f, 0.0f};  // not used

    // --- targeting ---
    float _NearestEnemyDistance = std::numeric_limits<float>::infinity();
    vx::Ref<Soldier> _NearestEnemySoldier;  // current target
    bool _IsFPShands = false;               // the player's first-person character
    std::vector<vx::Ref<Soldier>> _RegisterOfficer;  // carried over through first-person swaps

    static constexpr float _RangeY = 1.0f;  // not used
    int32_t _MaxHealth = 0;                 // health at creation
    float _TimeOfAttentions = 0.0f;         // not used
    float _StopTimeOfAttentions = 6.0f;     // not used
    bool _EnemySawFPS = false;              // not used
    bool _IsAlive = true;
    bool _Registered = false;               // in its side's list
    bool _StopWalk = false;                 // not used
    const SandboxItem* _ThisItem = nullptr; // sandbox catalogue entry placed from
    vx::ObjectRef _CannonTransform;         // not used by the soldier
    bool _IsCannonRecoil = false;           // not used by the soldier
    int32_t _Column = 0, _Row = 0;          // deployment grid coordinates
    bool _MeleeCombat = false;              // not used
    float _AvoidingTimer = 0.0f;            // not used

    // --- groups ---
    std::shared_ptr<Group> _MyGroup;  // shared with the registry's _Groups
    bool _HaveGroup = false;
    bool _GroupFinded = false;        // the group search ran for this soldier
    bool _ComandOffense = false;      // under an attack order, target not yet near
    bool _GroupCommand = false;       // true for 3 s after a group move order

    vx::Ref<vx::NavMeshAgent> _Agent;       // walks the soldier (authored)
    vx::ObjectRef _SelectionParticle;       // shown while the group is selected
    vx::Vec3 _GroupMemberOffset{0.0f};      // group centre minus own position
    vx::Vec3 _OffensePos{0.0f};             // not used
    InFightFlag _InFight{*this};            // has a target
    bool _IsLeather = false;                // picks the leather hit sound
    vx::Ref<BuildSlot> _MyBuildSlot;        // deployment slot deployed from
    vx::Vec3 _UnitStartPosition{0.0f};      // target of the defensive order

    // --- virtual operations (in slot order) ---
    virtual void TakeDamage(int32_t pDamage);
    virtual void MainUpdate() {}
    virtual void FindNearestEnemy();
    virtual void ChangeIntoSoldier();
    virtual void Die();
    virtual void SetGroupCommand();

    // --- operations ---
    void MakeSoldierClickable(bool pClickable);
    void FindGroup();
    void CountGroupMemberOffset();
    // Sets the offset from a centre already found for this soldier's group (GroupCentre).
    void SetGroupMemberOffset(vx::Vec3 centre) { _GroupMemberOffset = centre - GetPosition(); }
    // The mean position of a group's living members, in member order; false when none lives.
    static bool GroupCentre(const Group& group, vx::Vec3& centre);
    void RegisterToGroup(std::shared_ptr<Group> pGroup);
    void UnregisterSoldier();
    void SetOffensePosition();
    void SetDefensePosition();
    void RegisterToSoldierData();
    void StepSound();
    void ResetGroupCommand();
    void LateRegistration();

    // Sets the navigation destination when the soldier has an agent.
    void SetDestination(vx::Vec3 p);
    // Where the agent is going; its own position while it has never been sent anywhere.
    vx::Vec3 GetDestination() const;
    vx::Vec3 GetPosition() const;

    // --- hooks ---
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnPointerDown(const vx::PointerEvent& e) override;
    // Taking the drag that starts on the soldier is what lets OnDrag reach it.
    void OnBeginDrag(const vx::PointerEvent&) override {}
    void OnDrag(const vx::PointerEvent& e) override;
    void OnEndDrag(const vx::PointerEvent&) override {}

protected:
    // The step of the first frame (the first-person character replaces it).
    virtual void JoinBattle();
    // Removes the soldier from its side's list once (safe to call again).
    void LeaveRegistry();
    // A take-over that does not happen: gives back the group selection and the camera control
    // that the double press took.
    void HandBackTakeOverPress();

private:
    friend class FactionController;
    friend class InFightFlag;
    bool destinationSet_ = false;  // SetDestination has been called at least once
    // Where the side's target index holds this soldier (valid while searchBuild_ matches it).
    vx::Ref<FactionController> searchSide_;
    int32_t searchSlot_ = -1;
    uint64_t searchBuild_ = 0;
};

class SoldierCombat : public vx::Behaviour {
public:
    vx::Ref<SoldierAnimations> _SoldierAnimations;  // the soldier's animation parameter driver
    vx::Ref<vx::Animator> _Animator;                // the soldier's animation state machine
    GlobalEnums::Command _ActualCommand = GlobalEnums::Command::HoldPosition;
    GlobalEnums::Command _StartCommand = GlobalEnums::Command::HoldPosition;
    vx::Ref<Soldier> _Soldier;  // owner
    vx::Vec3 _MovePoint{0.0f};
    vx::Vec3 _MoveDir{0.0f};
    GlobalEnums::Faction _MyFaction = GlobalEnums::Faction::Neutral;

    void UpdateCommand(GlobalEnums::Command pCommand) { _ActualCommand = pCommand; }
};

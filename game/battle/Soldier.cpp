#include "game/battle/Soldier.h"

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/nav/Nav.h"
#include "game/battle/FactionController.h"
#include "game/battle/ModeManager.h"
#include "game/battle/WinLossChecker.h"
#include "game/cameras/CameraControls.h"
#include "game/core/AudioManager.h"
#include "game/core/GameController.h"
#include "game/core/Group.h"
#include "game/core/Ranks.h"
#include "game/core/ScenesController.h"
#include "game/deployment/BuildSlot.h"
#include "game/deployment/BuildingController.h"
#include "game/deployment/MoneyManager.h"
#include "game/frontend/TutorialController.h"
#include "game/sandbox/SandboxController.h"
#include "engine/input/Input.h"

#include <cmath>

using GameMode = GlobalEnums::GameMode;
using Faction = GlobalEnums::Faction;

// Largest distance between two soldiers of one group chain, world units.
static constexpr float kGroupStep = 6.0f;
// A second press within this time is a double press, seconds.
static constexpr float kDoublePressTime = 0.4f;
// Turning of the sandbox's Rotate mode per unit of the pointer's horizontal axis, as for scenery.
static constexpr float kSandboxTurnSpeed = 600.0f;

static GameController* Hub() { return GameController::_I.Get(); }

// The strategy camera of the scene, or nullptr.
static CameraControls* StrategyCamera() {
    GameController* hub = Hub();
    return hub ? hub->_CameraControls.Get() : nullptr;
}

static void SetCameraControl(bool control) {
    if (CameraControls* camera = StrategyCamera()) camera->_Control = control;
}

// Hands a group to an interface that takes either a shared or a plain pointer.
struct GroupArg {
    const std::shared_ptr<Group>& group;
    operator std::shared_ptr<Group>() const { return group; }
    operator Group*() const { return group.get(); }
};

vx::Vec3 Soldier::GetPosition() const { return GetTransform().GetPosition(); }

vx::Vec3 Soldier::GetDestination() const {
    vx::NavMeshAgent* agent = _Agent.Get();
    return agent && destinationSet_ ? agent->GetDestination() : GetPosition();
}

void Soldier::SetDestination(vx::Vec3 p) {
    if (vx::NavMeshAgent* agent = _Agent.Get()) {
        agent->SetDestination(p);
        destinationSet_ = true;
    }
}

// --- joining the battle ------------------------------------------------------------------------

void Soldier::Start() { JoinBattle(); }

void Soldier::JoinBattle() {
    if (GameController* hub = Hub())
        _FactionController = _Faction == Faction::Enemy ? hub->_Enemy : hub->_Ally;
    _UnitStartPosition = GetPosition();
    Invoke("LateRegistration", ModeManager::CurrentMode() == GameMode::Sandbox ? 0.1f : 0.02f);
    InvokeRepeating("FindNearestEnemy", 0.5f, 0.5f);
}

void Soldier::LateRegistration() {
    if (_Registered) return;
    if (FactionController* registry = _FactionController.Get()) {
        registry->RegisterSoldier(this);
        _Registered = true;
    }
    if (vx::NavMeshAgent* agent = _Agent.Get()) agent->SetEnabled(true);
    _UnitStartPosition = GetPosition();
    if (_Faction == Faction::Ally && !_IsFPShands && ModeManager::CurrentMode() == GameMode::Building)
        GetGameObject().SetLayer(vx::Layers::NameToLayer("Ignore Raycast"));
}

void Soldier::Update() {
    // Paused, a frame is no step of the soldier: its frame counter would move the frames on
    // which it re-plans, and the battle would not go on from where it stopped.
    if (vx::Time::TimeScale() <= 0.0f) return;
    if (_Clicked) {
        _ClickTimer += vx::Time::DeltaTime();
        if (_ClickTimer >= kDoublePressTime) {
            _Clicked = false;
            _ClickTimer = 0.0f;
        }
    }
    MainUpdate();
}

// --- target search -----------------------------------------------------------------------------

void Soldier::FindNearestEnemy() {
    if (!_IsAlive) return;
    const GameMode mode = ModeManager::CurrentMode();
    if (mode == GameMode::Sandbox) return;
    _NearestEnemyDistance = std::numeric_limits<float>::infinity();
    _NearestEnemySoldier = nullptr;
    if (mode == GameMode::Building) return;

    FactionController* registry = _FactionController.Get();
    FactionController* opponents = registry ? registry->_Enemy.Get() : nullptr;
    if (!opponents) {
        _InFight = false;
        return;
    }
    opponents->FindTargetFor(*this);
}

InFightFlag& InFightFlag::operator=(bool value) {
    const bool freed = value_ && !value;
    value_ = value;
    if (freed)
        if (FactionController* side = owner_.searchSide_.Get()) side->NoticeFree(owner_);
    return *this;
}

// --- damage and death --------------------------------------------------------------------------

void Soldier::TakeDamage(int32_t pDamage) {
    if (!_IsAlive) return;
    _Health -= pDamage;
    if (Soldier* target = _NearestEnemySoldier.Get()) {
        GameController* hub = Hub();
        if (AudioManager* sounds = hub ? hub->_AudioManager.Get() : nullptr)
            AudioManager::PlayAt(_IsLeather ? sounds->_LeatherHitSound : sounds->_HitSound,
                          target->GetPosition(), vx::IdentityQuat());
    }
    if (_Health <= 0) {
        _IsAlive = false;
        // The battle report counts the fallen of each side and type until the battle's end.
        if (BattleStatistics* stats = WinLossChecker::CurrentStatistics(); stats != nullptr && !stats->HasEnded()) {
            const GameController* hub = Hub();
            stats->NoteFallen(hub != nullptr && _FactionController.Get() == hub->_Ally.Get(), _Rank);
        }
        Die();
    }
}

void Soldier::Die() {
    GameController* hub = Hub();
    ModeManager* modes = hub ? hub->_ModeManager.Get() : nullptr;
    if (_IsFPShands) {
        if (modes) {
            modes->ChangeToRts();
            modes->FPShandsDie(GetTransform());
        }
        GetScene().Destroy(&GetGameObject());
        return;
    }
    if (ModeManager::CurrentMode() == GameMode::Fps)
        if (AudioManager* sounds = hub ? hub->_AudioManager.Get() : nullptr)
            AudioManager::PlayAt(sounds->_FallBodyOnTheGrass, GetPosition(), vx::IdentityQuat());
    LeaveRegistry();
    if (SoldierCombat* combat = _SoldierCombat.Get()) GetScene().Destroy(combat);
    GetScene().Destroy(this);
}

void Soldier::LeaveRegistry() {
    if (!_Registered) return;
    if (FactionController* registry = _FactionController.Get()) registry->UnregisterSoldier(this);
    _Registered = false;
}

void Soldier::UnregisterSoldier() { LeaveRegistry(); }

void Soldier::OnDestroy() {
    LeaveRegistry();
    // A soldier placed in the sandbox leaves its tally.
    if (_ThisItem != nullptr)
        if (SandboxController* sandbox = SandboxController::Current()) sandbox->ForgetSoldier(*this);
}

// --- groups ------------------------------------------------------------------------------------

void Soldier::FindGroup() {
    // The flood fill is written with an explicit stack so that chains of thousands of soldiers
    // cannot overflow the call stack; it visits soldiers in the same order as the recursion.
    struct Frame {
        Soldier* soldier;
        std::vector<Soldier*> neighbours;
        size_t next = 0;
    };
    auto enter = [](Soldier* s, std::vector<Frame>& stack) {
        if (s->_GroupFinded) return;
        s->_GroupFinded = true;
        FactionController* registry = s->_FactionController.Get();
        if (!registry) return;
        Frame f{s, {}, 0};
        registry->CollectWithin(s->GetPosition(), kGroupStep, f.neighbours);
        bool neighbourHasGroup = false;
        for (const Soldier* other : f.neighbours) neighbourHasGroup = neighbourHasGroup || other->_MyGroup != nullptr;
        if (!s->_MyGroup) {
            if (neighbourHasGroup) return;  // stays without a group
            s->_MyGroup = registry->CreateGroup();
            registry->JoinGroup(s->_MyGroup, s);
            s->_HaveGroup = true;
        }
        stack.push_back(std::move(f));
    };

    std::vector<Frame> stack;
    enter(this, stack);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next >= top.neighbours.size()) {
            stack.pop_back();
            continue;
        }
        Soldier* owner = top.soldier;
        Soldier* n = top.neighbours[top.next++];
        if (n->_MyGroup) continue;
        if (FactionController* registry = owner->_FactionController.Get())
            registry->JoinGroup(owner->_MyGroup, n);
        n->_MyGroup = owner->_MyGroup;
        n->_HaveGroup = true;
        enter(n, stack);  // may invalidate `top`
    }
}

bool Soldier::GroupCentre(const Group& group, vx::Vec3& centre) {
    vx::Vec3 sum{0.0f};
    int count = 0;
    for (const vx::Ref<Soldier>& ref : group._Members)
        if (Soldier* m = ref.Get()) {
            sum += m->GetPosition();
            ++count;
        }
    if (count == 0) return false;
    centre = sum / static_cast<float>(count);
    return true;
}

void Soldier::CountGroupMemberOffset() {
    vx::Vec3 centre;
    if (_MyGroup && GroupCentre(*_MyGroup, centre)) SetGroupMemberOffset(centre);
}

void Soldier::RegisterToGroup(std::shared_ptr<Group> pGroup) {
    _GroupFinded = true;
    if (FactionController* registry = _FactionController.Get()) registry->RegisterSoldier(this);
    _Registered = true;
    _HaveGroup = true;
    if (FactionController* registry = _FactionController.Get()) registry->JoinGroup(pGroup, this);
}

// --- orders ------------------------------------------------------------------------------------

void Soldier::SetOffensePosition() {
    if (_IsFPShands) return;
    GameController* hub = Hub();
    FactionController* enemies = hub ? hub->_Enemy.Get() : nullptr;
    if (!enemies || enemies->_FactionSoldiers.empty()) return;
    const int index = vx::Random::Range(0, static_cast<int>(enemies->_FactionSoldiers.size()));
    if (Soldier* target = enemies->_FactionSoldiers[static_cast<size_t>(index)].Get())
        SetDestination(target->GetPosition());
}

void Soldier::SetDefensePosition() {
    if (_IsFPShands) return;
    SetDestination(_UnitStartPosition);
    _ComandOffense = false;
}

void Soldier::SetGroupCommand() {
    _GroupCommand = true;
    Invoke("ResetGroupCommand", 3.0f);
}

void Soldier::ResetGroupCommand() { _GroupCommand = false; }

void Soldier::MakeSoldierClickable(bool pClickable) {
    GetGameObject().SetLayer(vx::Layers::NameToLayer(pClickable ? "Soldier" : "Ignore Raycast"));
}

void Soldier::StepSound() {
    vx::NavMeshAgent* agent = _Agent.Get();
    if (!agent || vx::Length(agent->GetVelocity()) <= 0.9f) return;
    if (ModeManager::CurrentMode() != GameMode::Fps) return;
    GameController* hub = Hub();
    if (AudioManager* sounds = hub ? hub->_AudioManager.Get() : nullptr)
        AudioManager::PlayAt(sounds->_Step, GetPosition(), vx::IdentityQuat());
}

void Soldier::RegisterToSoldierData() {
    if (SandboxController* sandbox = SandboxController::Current()) sandbox->AppendSoldierRecord(*this);
}

// --- first person ------------------------------------------------------------------------------

void Soldier::ChangeIntoSoldier() {
    if (!_IsAlive || ModeManager::CurrentMode() != GameMode::Strategy || _Faction != Faction::Ally) return;
    GameController* hub = Hub();
    ModeManager* modes = hub ? hub->_ModeManager.Get() : nullptr;
    if (!modes) return;
    // The soldier is swapped for its character only once the character exists: a unit type
    // without one (or a battle that ended meanwhile) keeps the soldier as it is.
    Soldier_FPS* character = nullptr;
    if (_Rank && !WinLossChecker::HasBattleEnded() && ModeManager::CanCreateFpsCharacter(_Rank->_TemplateForFPS)) {
        TutorialController::Report(7);
        character = modes->CreateFpsCharacter(_Rank->_TemplateForFPS, _Health, _Damage, GetTransform(),
                                              GroupArg{_MyGroup}, _GroupMemberOffset);
    }
    if (!character) {
        vx::Log::Info("Soldier '" + GetGameObject().GetName() + "': no first-person character" +
                      (_Rank ? " '" + _Rank->_TemplateForFPS.GetName() + "'" : std::string()) +
                      "; it stays in the battle");
        // The tutorial's first-person steps follow the takeover: a unit type without a
        // character is taken over and handed back at once.
        if (!WinLossChecker::HasBattleEnded()) {
            TutorialController::Report(10);
            TutorialController::Report(11);
        }
        HandBackTakeOverPress();
        return;
    }
    modes->ChangeToFps();
    LeaveRegistry();
    GetScene().Destroy(&GetGameObject());
}

void Soldier::HandBackTakeOverPress() {
    // The double press selected this soldier's group and took the camera's control for a drag;
    // the camera's flight to the soldier swallowed its release.
    FactionController* registry = _FactionController.Get();
    if (registry && _MyGroup && registry->_SelectedGroup == _MyGroup) {
        registry->SelectGroupVisual(_MyGroup, false);
        registry->_SelectedGroup = nullptr;
    }
    if (!registry || !registry->_SelectedGroup) SetCameraControl(true);
}

// --- pointer -----------------------------------------------------------------------------------

void Soldier::OnPointerDown(const vx::PointerEvent&) {
    const CameraControls* camera = StrategyCamera();
    if (vx::Time::TimeScale() == 0.0f || !_IsAlive || (camera && !camera->_Control)) return;
    FactionController* registry = _FactionController.Get();
    if (registry) registry->_LastHit = GetGameObject().GetRef();
    const GameMode mode = ModeManager::CurrentMode();

    // Deployment removal: the player takes a deployed soldier back and gets its price refunded.
    const BuildingController* deployment = BuildingController::Instance.Get();
    const bool deploymentDeleteMode = deployment && !deployment->_ActivSlot;
    GameController* hub = Hub();
    if (mode == GameMode::Building && _Faction == Faction::Ally && !(hub && hub->IsSandboxScene()) &&
        deploymentDeleteMode) {
        if (hub)
            if (AudioManager* sounds = hub->_AudioManager.Get()) sounds->CreateDeleteSoldierSound();
        // The price back to the budget, the slot shown again.
        if (MoneyManager* money = hub ? hub->_MoneyManager.Get() : nullptr)
            if (_Rank != nullptr) money->IncreaseMoney(_Rank->_RecruitmentPrice);
        if (BuildSlot* slot = _MyBuildSlot.Get()) slot->GetGameObject().SetActive(true);
        GetScene().Destroy(&GetGameObject());
    }
    SandboxController* sandbox = SandboxController::Current();
    // A resting sandbox (its terrain editor is open) neither deletes nor edits.
    if (mode == GameMode::Sandbox && sandbox != nullptr && sandbox->IsEnabled()) {
        if (!sandbox->_ActivBuild) {
            if (hub)
                if (AudioManager* sounds = hub->_AudioManager.Get()) sounds->CreateDeleteSoldierSound();
            sandbox->RememberRemoval(GetGameObject());
            GetScene().Destroy(&GetGameObject());
        }
        if (sandbox->_ActualEditMode != GlobalEnums::EditMode::None) {
            SetCameraControl(false);
            sandbox->BeginEdit(GetGameObject());
        }
    }
    // Once the battle is won or lost, presses in the battle select and take over nobody.
    if (mode == GameMode::Strategy && WinLossChecker::HasBattleEnded()) return;
    // Group selection: the drag's release sends the group (FactionController::Update).
    if (mode == GameMode::Strategy && _MyGroup && registry && hub && hub->_Ally.Get() == registry) {
        hub->_ActualDraggingGroupPosition = GetPosition();
        registry->_SelectedGroup = _MyGroup;
        registry->SelectGroupVisual(_MyGroup, true);
        SetCameraControl(false);
    }
    // Double press: take the soldier over in first person.
    if (_Clicked) {
        if (mode == GameMode::Strategy && _Faction == Faction::Ally) {
            // The fade hides the swap of the soldier for its character; with no character to
            // make there is no swap to hide.
            if (_Rank && ModeManager::CanCreateFpsCharacter(_Rank->_TemplateForFPS))
                if (ScenesController* flow = hub ? hub->_ScenesController.Get() : nullptr) flow->FadeScreenEffect();
            // The camera flies to the soldier.
            if (CameraControls* controls = StrategyCamera()) controls->SetSoldierTarget(GetTransform());
            Invoke("ChangeIntoSoldier", 1.0f);
        }
    } else {
        _Clicked = true;
    }
}

void Soldier::OnDrag(const vx::PointerEvent& e) {
    if (ModeManager::CurrentMode() != GameMode::Sandbox) return;
    SandboxController* sandbox = SandboxController::Current();
    if (sandbox == nullptr || _ThisItem == nullptr || GetGameObject().IsBeingDestroyed()) return;
    const vx::Transform& t = GetTransform();
    switch (sandbox->_ActualEditMode) {
        case GlobalEnums::EditMode::Copy:
            sandbox->PressCreateSandboxItem(*_ThisItem, t.GetPosition(), t.GetRotation(), t.GetLocalScale(), _Faction,
                                            &GetGameObject());
            break;
        case GlobalEnums::EditMode::Rotate: {
            const float dx = e.delta.x * vx::Input::State().mouseAxisScale();
            GetTransform().Rotate(vx::Vec3(0.0f, dx * kSandboxTurnSpeed * -0.017453292f, 0.0f), true);
            break;
        }
        case GlobalEnums::EditMode::Move:
            // Picked up by the placement drag; the soldier itself goes once the drag has started.
            if (sandbox->PressCreateSandboxItem(*_ThisItem, t.GetPosition(), t.GetRotation(), t.GetLocalScale(), _Faction,
                                                &GetGameObject(), true))
                GetScene().Destroy(&GetGameObject());
            break;
        default:
            break;
    }
}

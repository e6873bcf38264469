#include "game/battle/FactionController.h"

#include "engine/core/Scene.h"
#include "game/battle/BattleCommands.h"
#include "game/battle/BattleServices.h"
#include "game/battle/Soldier.h"
#include "game/battle/Soldier_FPS.h"
#include "game/core/EngineBridge.h"
#include "game/core/GameController.h"
#include "game/core/Group.h"

#include <algorithm>
#include <type_traits>

using GameMode = GlobalEnums::GameMode;

// Stores a group in a field that holds either a shared or a plain pointer.
template <class Field>
static void AssignGroup(Field& field, const std::shared_ptr<Group>& group) {
    if constexpr (std::is_pointer_v<Field>) field = group.get();
    else field = group;
}

// A release on an object this close to where the pressed soldier stood gives no order.
static constexpr float kMinOrderDistance = 7.0f;
// Longest pointer ray for a group order, world units.
static constexpr float kOrderRayLength = 400.0f;

BattleCommands* FactionController::GetBattleCommands() const { return _BattleCommands.Get(); }

bool FactionController::IsPlayerSide() const {
    GameController* hub = battle::Hub();
    return hub && hub->_Ally.Get() == this;
}

// --- registration ------------------------------------------------------------------------------

void FactionController::RegisterSoldier(Soldier* pSoldier) {
    if (!pSoldier) return;
    _FactionSoldiers.emplace_back(pSoldier);
    searchValid_ = false;  // a new entry needs a new index
}

void FactionController::RegisterSoldier(Soldier_FPS* pSoldier) { RegisterSoldier(static_cast<Soldier*>(pSoldier)); }

void FactionController::UnregisterSoldier(Soldier* pSoldier) {
    auto it = std::find_if(_FactionSoldiers.begin(), _FactionSoldiers.end(),
                           [&](const vx::Ref<Soldier>& r) { return r.Get() == pSoldier; });
    if (it == _FactionSoldiers.end()) return;
    _FactionSoldiers.erase(it);
    // The index keeps the others' order: the leaving soldier's slot is emptied.
    if (searchValid_ && pSoldier->searchBuild_ == searchBuild_) {
        const size_t slot = static_cast<size_t>(pSoldier->searchSlot_);
        if (slot < slots_.size() && slots_[slot].Get() == pSoldier) {
            slots_[slot] = nullptr;
            slotAlive_[slot] = 0;
            grid_.Remove(slot);
            --liveSlots_;
        }
    }
    pSoldier->searchBuild_ = 0;
}

// --- target search -----------------------------------------------------------------------------

namespace {
bool gIndexedSearch = true;
uint64_t gLastSearchBuild = 0;
}  // namespace

void FactionController::SetIndexedSearch(bool indexed) { gIndexedSearch = indexed; }
bool FactionController::IsIndexedSearch() { return gIndexedSearch; }

void FactionController::PrepareSearch() {
    const int64_t frame = GetScene().GetTime().frameCount;
    if (searchValid_ && frame == searchFrame_ && liveSlots_ == _FactionSoldiers.size()) return;
    const size_t n = _FactionSoldiers.size();
    slots_ = _FactionSoldiers;
    slotPositions_.resize(n);
    slotAlive_.resize(n);
    slotFree_.resize(n);
    searchBuild_ = ++gLastSearchBuild;
    for (size_t i = 0; i < n; ++i) {
        Soldier* s = slots_[i].Get();
        slotAlive_[i] = s != nullptr;
        slotFree_[i] = s && !s->_InFight;
        slotPositions_[i] = s ? s->GetTransform().GetPosition() : vx::Vec3(0.0f);
        if (!s) continue;
        s->searchSide_ = this;
        s->searchSlot_ = static_cast<int32_t>(i);
        s->searchBuild_ = searchBuild_;
    }
    if (gIndexedSearch) grid_.Build(slotPositions_.data(), slotAlive_.data(), slotFree_.data(), n);
    else grid_.Clear();
    liveSlots_ = n;
    searchFrame_ = frame;
    searchValid_ = true;
}

void FactionController::NoticeFree(Soldier& soldier) {
    if (searchValid_ && soldier.searchBuild_ == searchBuild_ && soldier.searchSlot_ >= 0)
        grid_.SetFreeHint(static_cast<size_t>(soldier.searchSlot_), true);
}

void FactionController::FindTargetFor(Soldier& seeker) {
    PrepareSearch();
    const vx::Vec3 me = seeker.GetPosition();
    auto state = [this](size_t i) {
        const Soldier* s = slots_[i].Get();
        if (!s) return battle::EntryState::Gone;
        return s->_InFight ? battle::EntryState::Engaged : battle::EntryState::Free;
    };
    // First-pass records: each one nearer than the best so far is paired with the seeker.
    auto pair = [&](size_t i, float d) {
        Soldier* enemy = slots_[i].Get();
        seeker._NearestEnemySoldier = enemy;
        seeker._NearestEnemyDistance = d;
        enemy->_NearestEnemySoldier = &seeker;
        enemy->_NearestEnemyDistance = d;
        seeker._InFight = true;
        enemy->_InFight = true;
    };
    const battle::SearchResult r =
        gIndexedSearch ? grid_.Search(me, seeker._Range, state, pair)
                       : battle::FullScanSearch(slotPositions_.data(), slotAlive_.data(), slots_.size(), me,
                                                seeker._Range, state, pair);
    if (r.slot < 0) {
        seeker._InFight = false;
    } else if (!r.paired) {  // second pass: the nearest engaged enemy, not paired
        seeker._NearestEnemySoldier = slots_[static_cast<size_t>(r.slot)].Get();
        seeker._NearestEnemyDistance = r.distance;
        seeker._InFight = true;
    }
}

// --- groups ------------------------------------------------------------------------------------

std::shared_ptr<Group> FactionController::CreateGroup() {
    _Groups.push_back(std::make_shared<Group>());
    return _Groups.back();
}

void FactionController::JoinGroup(const std::shared_ptr<Group>& pGroup, Soldier* pSoldier) {
    for (const std::shared_ptr<Group>& g : _Groups)
        if (g == pGroup) g->_Members.emplace_back(pSoldier);
}

void FactionController::CreateArmyGroups() {
    // Copy: a soldier could leave the list while the fill runs (it does not today).
    const std::vector<vx::Ref<Soldier>> soldiers = _FactionSoldiers;
    for (const vx::Ref<Soldier>& ref : soldiers)
        if (Soldier* s = ref.Get()) s->FindGroup();
    Invoke("CreateGroupMemberOffsets", 0.15f);
}

void FactionController::CreateGroupMemberOffsets() {
    for (const vx::Ref<Soldier>& ref : _FactionSoldiers)
        if (Soldier* s = ref.Get()) s->CountGroupMemberOffset();
}

// --- orders ------------------------------------------------------------------------------------

void FactionController::SoldierSetCommandOffesne(Soldier* pSoldier, bool pOffense) {
    if (pSoldier) pSoldier->_ComandOffense = pOffense;
}

void FactionController::SelectGroupVisual(const std::shared_ptr<Group>& pGroup, bool pActive) {
    if (!pGroup) return;
    for (const vx::Ref<Soldier>& ref : pGroup->_Members)
        if (Soldier* s = ref.Get())
            if (vx::GameObject* effect = s->_SelectionParticle.Get()) effect->SetActive(pActive);
    if (!pActive) return;
    auto& members = pGroup->_Members;
    auto firstLive = std::find_if(members.begin(), members.end(), [](const vx::Ref<Soldier>& r) { return r.Get(); });
    members.erase(members.begin(), firstLive);
    if (members.empty()) return;
    GameController* hub = battle::Hub();
    if (!hub) return;
    Soldier* first = members.front().Get();
    AssignGroup(hub->_ActualMovingGroup, pGroup);
    hub->_MovingGroup = true;
    bridge::SetLineVisible(hub->_LineRenderer, true);
    bridge::SetLinePoint(hub->_LineRenderer, 0, first->GetPosition() + first->_GroupMemberOffset + vx::Vec3(0.0f, 2.0f, 0.0f));
}

void FactionController::Update() {
    if (!IsPlayerSide()) return;
    if (battle::CameraHasTarget()) {
        if (_SelectedGroup) SelectGroupVisual(_SelectedGroup, false);
        return;
    }
    if (_SelectedGroup && battle::PointerReleasedThisFrame()) {
        battle::SetCameraControl(true);
        vx::GameObject* hitObject = nullptr;
        vx::Vec3 hitPoint{0.0f};
        if (battle::PointerRay(kOrderRayLength, hitObject, hitPoint))
            ReleaseSelectedGroupAt(hitObject, hitPoint);
        SelectGroupVisual(_SelectedGroup, false);
        _SelectedGroup = nullptr;
    }
}

void FactionController::ReleaseSelectedGroupAt(vx::GameObject* hitObject, vx::Vec3 hitPoint) {
    GameController* hub = battle::Hub();
    if (!_SelectedGroup || !hitObject || !hub) return;
    const vx::Vec3 objectPos = hitObject->GetTransform().GetPosition();
    if (vx::Distance(objectPos, hub->_ActualDraggingGroupPosition) <= kMinOrderDistance) return;
    for (const vx::Ref<Soldier>& ref : _SelectedGroup->_Members) {
        Soldier* s = ref.Get();
        if (!s || s->_IsFPShands) continue;
        s->SetGroupCommand();
        s->SetDestination(hitPoint - s->_GroupMemberOffset);
    }
    const GameMode mode = battle::CurrentMode();
    if ((mode == GameMode::Strategy || mode == GameMode::Fps) && !(_LastHit == hitObject)) {
        Soldier* hitSoldier = hitObject->GetComponent<Soldier>();
        const bool enemy = hitSoldier && hitSoldier->_FactionController.Get() != this;
        battle::Spawn(enemy ? hub->_PointerParticleAttackTemplate : hub->_PointerParticleTemplate,
                      hitPoint + vx::Vec3(0.0f, 2.0f, 0.0f), vx::IdentityQuat());
    }
}

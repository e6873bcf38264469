#include "game/battle/FactionController.h"

#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "game/battle/BattleCommands.h"
#include "game/battle/ModeManager.h"
#include "game/battle/Soldier.h"
#include "game/battle/Soldier_FPS.h"
#include "game/battle/WinLossChecker.h"
#include "game/cameras/CameraControls.h"
#include "game/core/GameController.h"
#include "game/core/Group.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <unordered_map>
#include <utility>

using GameMode = GlobalEnums::GameMode;

// Stores a group in a field that holds either a shared or a plain pointer.
template <class Field>
static void AssignGroup(Field& field, const std::shared_ptr<Group>& group) {
    if constexpr (std::is_pointer_v<Field>) field = group.get();
    else field = group;
}

// A release on an object this close to where the pressed soldier stood gives no order.
static constexpr float kMinOrderDistance = 7.0f;
// Longest pointer ray for a group order (and for the line that shows it), world units.
static constexpr float kOrderRayLength = 400.0f;
// The group-move line and the order marker hover this high above their points.
static constexpr float kLineLift = 2.0f;

static GameController* Hub() { return GameController::_I.Get(); }

BattleCommands* FactionController::GetBattleCommands() const { return _BattleCommands.Get(); }

bool FactionController::IsPlayerSide() const {
    GameController* hub = Hub();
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

namespace {
// Cell of a grid of side `cell` holding the point's x and z, as one sortable key.
uint64_t CellKey(float x, float z, float cell) {
    const int64_t ix = static_cast<int64_t>(std::floor(x / cell)), iz = static_cast<int64_t>(std::floor(z / cell));
    return (static_cast<uint64_t>(ix + (int64_t{1} << 31)) << 32) | static_cast<uint64_t>(iz + (int64_t{1} << 31));
}
constexpr float kGroupGridCell = 6.0f;  // the group fill's step
constexpr float kGridLimit = 1e6f;      // coordinates beyond this are not gridded
}  // namespace

void FactionController::CreateArmyGroups() {
    // Copy: a soldier could leave the list while the fill runs (it does not today).
    const std::vector<vx::Ref<Soldier>> soldiers = _FactionSoldiers;
    // Nothing moves while the fill runs: one grid over the list serves all its neighbourhoods
    // (unless a position is too wild to grid, when the fill scans the list as before).
    groupCells_.clear();
    bool gridable = gIndexedSearch;
    for (size_t i = 0; i < _FactionSoldiers.size() && gridable; ++i)
        if (const Soldier* s = _FactionSoldiers[i].Get()) {
            const vx::Vec3 p = s->GetPosition();
            gridable = std::fabs(p.x) < kGridLimit && std::fabs(p.z) < kGridLimit;
            groupCells_.emplace_back(CellKey(p.x, p.z, kGroupGridCell), static_cast<uint32_t>(i));
        }
    std::sort(groupCells_.begin(), groupCells_.end());
    groupCell_ = gridable ? kGroupGridCell : 0.0f;
    for (const vx::Ref<Soldier>& ref : soldiers)
        if (Soldier* s = ref.Get()) s->FindGroup();
    groupCell_ = 0.0f;
    groupCells_.clear();
    Invoke("CreateGroupMemberOffsets", 0.15f);
}

void FactionController::CollectWithin(vx::Vec3 p, float radius, std::vector<Soldier*>& out) const {
    out.clear();
    const size_t n = _FactionSoldiers.size();
    auto take = [&](size_t i) {
        Soldier* other = _FactionSoldiers[i].Get();
        if (other && !(vx::Distance(p, other->GetPosition()) > radius)) out.push_back(other);
    };
    if (groupCell_ <= 0.0f || !(radius >= 0.0f) || radius > kGridLimit || !(std::fabs(p.x) < kGridLimit) ||
        !(std::fabs(p.z) < kGridLimit)) {
        for (size_t i = 0; i < n; ++i) take(i);
        return;
    }
    // The cells the circle touches in x and z hold every candidate (the distance is 3D, so no
    // nearer soldier lies outside them); the list order is restored before the exact test.
    std::vector<uint32_t> candidates;
    // One cell more than the radius needs: a coordinate on a cell border may round either way.
    const int64_t span = static_cast<int64_t>(std::ceil(radius / groupCell_)) + 1;
    const uint64_t centre = CellKey(p.x, p.z, groupCell_);
    const int64_t cx = static_cast<int64_t>(centre >> 32), cz = static_cast<int64_t>(centre & 0xffffffffu);
    for (int64_t x = cx - span; x <= cx + span; ++x)
        for (int64_t z = cz - span; z <= cz + span; ++z) {
            const uint64_t key = (static_cast<uint64_t>(x) << 32) | static_cast<uint64_t>(z);
            auto it = std::lower_bound(groupCells_.begin(), groupCells_.end(), std::make_pair(key, uint32_t{0}));
            for (; it != groupCells_.end() && it->first == key; ++it) candidates.push_back(it->second);
        }
    std::sort(candidates.begin(), candidates.end());
    for (uint32_t i : candidates)
        if (i < n) take(i);
}

void FactionController::CreateGroupMemberOffsets() {
    // Every member of a group shares its centre: found once per group, not once per member
    // (a member count squared, seconds for an army of tens of thousands in one group).
    std::unordered_map<const Group*, std::pair<bool, vx::Vec3>> centres;
    for (const vx::Ref<Soldier>& ref : _FactionSoldiers) {
        Soldier* s = ref.Get();
        if (!s || !s->_MyGroup) continue;
        auto [it, fresh] = centres.try_emplace(s->_MyGroup.get());
        if (fresh) it->second.first = Soldier::GroupCentre(*s->_MyGroup, it->second.second);
        if (it->second.first) s->SetGroupMemberOffset(it->second.second);
    }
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
    GameController* hub = Hub();
    if (!hub) return;
    Soldier* first = members.front().Get();
    AssignGroup(hub->_ActualMovingGroup, pGroup);
    hub->_MovingGroup = true;
    if (vx::LineRenderer* line = hub->_LineRenderer.Get()) {
        line->visible = true;
        line->start = first->GetPosition() + first->_GroupMemberOffset + vx::Vec3(0.0f, kLineLift, 0.0f);
    }
}

bool FactionController::PointerRay(vx::GameObject*& hitObject, vx::Vec3& hitPoint) const {
    GameController* hub = Hub();
    ModeManager* modes = hub ? hub->_ModeManager.Get() : nullptr;
    vx::Camera* camera = modes ? modes->_RtsCamera.Get() : nullptr;
    if (!camera) return false;
    const vx::Vec3 pointer = vx::Input::mousePosition();
    const vx::Ray ray = camera->ScreenPointToRay(vx::Vec2(pointer.x, pointer.y));
    // Soldiers are pressed and hit through their capsules, never through their body parts.
    uint32_t mask = vx::kDefaultRaycastLayers;
    if (const int parts = vx::Layers::NameToLayer("BodyPart"); parts >= 0) mask &= ~(1u << parts);
    vx::RaycastHit hit;
    if (!vx::Physics::Raycast(ray, kOrderRayLength, mask, &hit, vx::QueryTriggers::Ignore) || !hit.gameObject)
        return false;
    hitObject = hit.gameObject;
    hitPoint = hit.point;
    return true;
}

void FactionController::Update() {
    if (!IsPlayerSide()) return;
    GameController& hub = *Hub();
    // The drag of a group belongs to the player's registry: its line, its release and the order.
    const CameraControls* camera = hub._CameraControls.Get();
    const bool cameraFlying = camera && camera->_HasTarget;
    const bool dragging = hub._MovingGroup;
    const bool released = vx::Input::GetMouseButtonUp(0);  // the first touch drives button 0 too
    const bool ordering = _SelectedGroup && released && !cameraFlying;

    // One ray for the line and the order, so the line ends where the release sends the group.
    vx::GameObject* hitObject = nullptr;
    vx::Vec3 hitPoint{0.0f};
    const bool hit = (dragging || ordering) && PointerRay(hitObject, hitPoint);
    if (dragging) FollowPointerWithLine(hub, hit, hitPoint);

    if (cameraFlying) {
        // The camera flies to or follows a soldier: the selection is hidden, no order is given.
        if (_SelectedGroup) SelectGroupVisual(_SelectedGroup, false);
    } else if (ordering) {
        if (CameraControls* controls = hub._CameraControls.Get()) controls->_Control = true;
        if (hit) ReleaseSelectedGroupAt(hitObject, hitPoint);
        SelectGroupVisual(_SelectedGroup, false);
        _SelectedGroup = nullptr;
    }

    // A release ends the drag and hides its line, whatever became of the order.
    if (released && dragging) {
        hub._MovingGroup = false;
        if (vx::LineRenderer* line = hub._LineRenderer.Get()) line->visible = false;
    }
}

void FactionController::FollowPointerWithLine(GameController& hub, bool hit, vx::Vec3 hitPoint) {
    vx::LineRenderer* line = hub._LineRenderer.Get();
    if (!line) return;
    // Start: the dragged group's centre (first member + its offset). A dead first member
    // leaves the start where it was.
    if (hub._ActualMovingGroup && !hub._ActualMovingGroup->_Members.empty())
        if (Soldier* first = hub._ActualMovingGroup->_Members.front().Get())
            line->start = first->GetPosition() + first->_GroupMemberOffset + vx::Vec3(0.0f, kLineLift, 0.0f);
    // End: the point the order would go to. A miss leaves it unchanged.
    if (hit) line->end = hitPoint + vx::Vec3(0.0f, kLineLift, 0.0f);
}

void FactionController::ReleaseSelectedGroupAt(vx::GameObject* hitObject, vx::Vec3 hitPoint) {
    GameController* hub = Hub();
    if (!_SelectedGroup || !hitObject || !hub) return;
    // A drag released after the battle's end orders nobody.
    if (WinLossChecker::HasBattleEnded()) return;
    const vx::Vec3 objectPos = hitObject->GetTransform().GetPosition();
    if (vx::Distance(objectPos, hub->_ActualDraggingGroupPosition) <= kMinOrderDistance) return;
    for (const vx::Ref<Soldier>& ref : _SelectedGroup->_Members) {
        Soldier* s = ref.Get();
        if (!s || s->_IsFPShands) continue;
        s->SetGroupCommand();
        s->SetDestination(hitPoint - s->_GroupMemberOffset);
    }
    const GameMode mode = ModeManager::CurrentMode();
    if ((mode == GameMode::Strategy || mode == GameMode::Fps) && !(_LastHit == hitObject)) {
        Soldier* hitSoldier = hitObject->GetComponent<Soldier>();
        const bool enemy = hitSoldier && hitSoldier->_FactionController.Get() != this;
        const vx::Template& marker = enemy ? hub->_PointerParticleAttackTemplate : hub->_PointerParticleTemplate;
        if (marker.IsSet()) vx::Instantiate(marker, hitPoint + vx::Vec3(0.0f, kLineLift, 0.0f), vx::IdentityQuat());
    }
}

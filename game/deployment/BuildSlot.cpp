/*
 * Runs one cell of a deployment grid: it drops the cell onto the ground, colours it under the
 * pointer and buys a soldier on it. Clicks and the paint gesture both end in CreateSoldier, which
 * takes the chosen type from BuildingController, checks the gold in MoneyManager and has
 * ModeManager create the soldier. After a purchase the slot deactivates itself. While the cannon
 * type is chosen, the colouring spreads to neighbouring cells found through BuildArray::_I.
 */
#include "game/deployment/BuildSlot.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "game/battle/ModeManager.h"
#include "game/battle/Soldier.h"
#include "game/core/AudioManager.h"
#include "game/core/GameController.h"
#include "game/core/Ranks.h"
#include "game/deployment/BuildArray.h"
#include "game/deployment/BuildingController.h"
#include "game/deployment/MoneyManager.h"
#include "game/frontend/TutorialController.h"

#include <algorithm>

namespace {
constexpr int kTutorialPaintStep = 6;
constexpr int kTutorialPlacedStep = 5;

bool Paused() { return vx::Time::TimeScale() <= 0.0f; }

int FingerCount() { return vx::Input::State().touchCount(); }

// The player's soldiers standing in the scene, registered with their side or not yet.
size_t DeployedAllies(const vx::Scene& scene) {
    size_t n = 0;
    for (const Soldier* s : scene.FindObjectsOfType<Soldier>()) n += s->_Faction == GlobalEnums::Faction::Ally ? 1 : 0;
    return n;
}
}  // namespace

void BuildSlot::Start() {
    // A picture assigned beforehand is kept; the search through the children only fills a null
    // reference.
    if (_SlotPicture.GetId().IsNull())
        if (vx::MeshRenderer* picture = GetGameObject().GetComponentInChildren<vx::MeshRenderer>()) _SlotPicture = picture;
    if (_AutoAlligning) Settle();
}

void BuildSlot::Settle() {
    vx::Transform& t = GetTransform();
    vx::RaycastHit hit;
    // When the ray meets no surface within kSettleRayLength, the slot keeps its position and
    // rotation.
    if (!vx::Physics::Raycast(t.GetPosition(), vx::Vec3(0.0f, -1.0f, 0.0f), kSettleRayLength, _CreateSurfacesLayermask,
                              &hit))
        return;
    t.SetPosition(hit.point + vx::Vec3(0.0f, kSettleLift, 0.0f));
    // Blends the x and y of the ground normal toward straight up by kUprightLean; z is dropped, so
    // a slope along z does not tilt the slot. Flat ground, normal (0, 1, 0), gives (0, 1, 0)
    // whatever the lean.
    const vx::Vec2 leaned = vx::Vec2(hit.normal.x, hit.normal.y) +
                            (vx::Vec2(0.0f, 1.0f) - vx::Vec2(hit.normal.x, hit.normal.y)) * kUprightLean;
    const vx::Vec3 facing(leaned.x, leaned.y, 0.0f);
    // A direction of almost no length cannot be normalized; the slot then stays at its new
    // position with its old rotation.
    if (vx::Length(facing) < 1e-5f) return;
    // Keep the slot's own up axis as the roll reference, so the cell's edges stay on the grid.
    vx::Vec3 up = t.GetUp();
    // LookRotation needs an up axis that is not parallel to the facing. The facing has z = 0, so
    // the z axis is at right angles to it and can stand in.
    if (std::abs(vx::Dot(vx::Normalize(facing), vx::Normalize(up))) > 0.999f) up = vx::Vec3(0.0f, 0.0f, 1.0f);
    t.SetRotation(vx::LookRotation(vx::Normalize(facing), up));
}

void BuildSlot::SetTint(vx::Color color) {
    if (vx::MeshRenderer* picture = _SlotPicture.Get()) picture->color = color;
}

vx::Color BuildSlot::GetTint() const {
    const vx::MeshRenderer* picture = _SlotPicture.Get();
    return picture ? picture->color : kWhite;
}

bool BuildSlot::ActiveTypeIsCannon() const {
    const BuildingController* controller = BuildingController::Instance.Get();
    return controller && controller->_ActivRank && controller->_ActivRank->_Rank == GlobalEnums::Rank::Cannon;
}

bool BuildSlot::IsPossibleInstantiateCannon() const {
    const BuildArray* grid = BuildArray::_I.Get();
    if (grid == nullptr) return false;
    const int32_t r = _Row, c = _Column;
    // The footprint covers rows r - 3 to r + 1 and columns c - 1 to c + 1, 15 cells in all. On a 5
    // x 10 grid only row 3 passes, covering rows 0 to 4, with columns 1 to 8.
    if (r < 3 || r + 2 > grid->_ArrayWidth || c < 1 || c + 2 > grid->_ArrayHeight) return false;
    for (int32_t row = r + 1; row >= r - 3; --row)
        for (int32_t col = c - 1; col <= c + 1; ++col) {
            auto it = grid->_BuildSlotsGrid.find(row);
            if (it == grid->_BuildSlotsGrid.end() || col >= int32_t(it->second.size())) return false;
            const BuildSlot* slot = it->second[static_cast<size_t>(col)].Get();
            if (slot == nullptr || slot->IsBeingDestroyed()) return false;
        }
    return true;
}

// Cells beyond the grid's edge or already gone are skipped, because GetSlot returns nullptr for
// them.
void BuildSlot::TintFootprint(vx::Color color) const {
    const BuildArray* grid = BuildArray::_I.Get();
    if (grid == nullptr) return;
    for (int32_t row = _Row - 3; row <= _Row + 1; ++row)
        for (int32_t col = _Column - 1; col <= _Column + 1; ++col)
            if (BuildSlot* slot = grid->GetSlot(row, col)) slot->SetTint(color);
}

void BuildSlot::Highlight() {
    if (!Paused()) SetTint(kGreen);
    if (ActiveTypeIsCannon() && IsPossibleInstantiateCannon()) TintFootprint(kGreen);
}

void BuildSlot::OnPointerDown(const vx::PointerEvent&) { Highlight(); }

void BuildSlot::OnPointerEnter(const vx::PointerEvent&) { Highlight(); }

void BuildSlot::OnPointerExit(const vx::PointerEvent&) {
    SetTint(kWhite);
    // Uses the same test as Highlight, so the cells coloured there are the ones cleared here.
    if (ActiveTypeIsCannon() && IsPossibleInstantiateCannon()) TintFootprint(kWhite);
    // Paint gesture: after a long press every slot the single finger leaves gets a soldier.
    GameController* hub = GameController::_I.Get();
    // The soldier goes on the slot being left, not the one being entered. Requiring one finger
    // keeps gestures with more fingers from buying.
    if (hub && hub->_BuildPressTimer > kPaintPressTime && FingerCount() == 1) {
        TutorialController::Report(kTutorialPaintStep);
        CreateSoldier();
        hub->_CameraControll = false;
    }
}

void BuildSlot::OnPointerUp(const vx::PointerEvent&) {}

void BuildSlot::OnPointerClick(const vx::PointerEvent&) {
    if (FingerCount() == 1) CreateSoldier();
}

void BuildSlot::Update() {
    // The check does not depend on where the pointer is, so a release anywhere clears this slot's
    // own tint.
    if (vx::Input::GetMouseButtonUp(0)) SetTint(kWhite);
}

void BuildSlot::CreateSoldier() {
    if (Paused()) return;
    GameController* hub = GameController::_I.Get();
    BuildingController* controller = BuildingController::Instance.Get();
    MoneyManager* money = hub ? hub->_MoneyManager.Get() : nullptr;
    ModeManager* modes = hub ? hub->_ModeManager.Get() : nullptr;
    const Ranks* type = controller ? controller->_ActivRank : nullptr;

    // Gold equal to the price is enough: 50 gold buys a type costing 50 and leaves 0. Cannons are
    // not bought here. If a condition fails, the tutorial check below still runs.
    if (money && modes && type && controller->_ActivSlot && money->GetMoney() >= type->_RecruitmentPrice &&
        type->_Rank != GlobalEnums::Rank::Cannon) {
        if (AudioManager* sounds = hub->_AudioManager.Get())
            AudioManager::PlayAt(sounds->_Pop, GetTransform().GetPosition(), GetTransform().GetRotation());
        if (Soldier* soldier = modes->CreateSoldier(*type, GetTransform(), _Column, _Row, this))
            soldier->MakeSoldierClickable(false);  // taps keep reaching the slots while buying
        money->DecreaseMoney(type->_RecruitmentPrice);
        GetGameObject().SetActive(false);
    }

    // The tutorial's start button opens when the battle may start: with as many soldiers as
    // the mode manager wants. A soldier joins its side's list some frames after it is placed,
    // so every one standing on the field counts, those still joining too.
    if (hub != nullptr && hub->_TutorialController.Get() != nullptr &&
        DeployedAllies(GetScene()) >= static_cast<size_t>(ModeManager::kSoldiersToStartInTutorial))
        TutorialController::Report(kTutorialPlacedStep);
}

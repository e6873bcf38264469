#include "game/battle/ModeManager.h"

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/terrain/TerrainSystem.h"
#include "engine/ui/TouchControls.h"
#include "game/battle/FactionController.h"
#include "game/battle/Soldier.h"
#include "game/battle/SoldierRecord.h"
#include "game/battle/WinLossChecker.h"
#include "game/battle/Soldier_FPS.h"
#include "game/cameras/CameraControls.h"
#include "game/core/AudioManager.h"
#include "game/core/GameController.h"
#include "game/core/Ranks.h"
#include "game/core/SavedValues.h"
#include "game/core/ScenesController.h"
#include "game/deployment/BuildArray.h"
#include "game/deployment/BuildSlot.h"
#include "game/frontend/TutorialController.h"
#include "game/sandbox/SandboxController.h"

#include <algorithm>

namespace {
using GameMode = GlobalEnums::GameMode;
using Faction = GlobalEnums::Faction;

// The first-person character stands this much above the soldier it replaces (and the soldier
// that replaces it this much below the character).
constexpr float kFpsRaise = 2.5f;
constexpr float kFpsLower = 3.0f;
// At most one corpse per this many seconds.
constexpr float kCorpseLatch = 0.5f;

GameController* Hub() { return GameController::_I.Get(); }

FactionController* AllySide() {
    GameController* hub = Hub();
    return hub ? hub->_Ally.Get() : nullptr;
}

bool GameEnded() {
    GameController* hub = Hub();
    return hub && hub->_GameEnded;
}

// Shows or hides a screen (canvas); an empty reference is skipped.
void SetActive(const vx::ObjectRef& object, bool active) {
    if (vx::GameObject* o = object.Get()) o->SetActive(active);
}

// Gives the strategy camera its control back.
void GiveCameraControl(GameController& hub) {
    if (CameraControls* controls = hub._CameraControls.Get()) controls->_Control = true;
}

// Returns an on-screen touch control (joystick, touchpad) to rest with zero output.
void ResetTouchControl(const vx::ObjectRef& control) {
    if (vx::GameObject* o = control.Get())
        for (vx::TouchControl* c : o->GetComponents<vx::TouchControl>()) c->ResetControl();
}

void DeleteGrid(const vx::Ref<BuildArray>& grid) {
    if (BuildArray* g = grid.Get()) g->DeleteArray();
}

// Where a soldier made from the first-person character stands: 3 units below the character,
// but never under the ground beneath it.
vx::Vec3 StandingPlace(vx::Vec3 character) {
    vx::Vec3 p = character - vx::Vec3(0.0f, kFpsLower, 0.0f);
    if (vx::Scene* scene = vx::Scene::Current())
        if (const vx::TerrainSystem* terrains = scene->GetSystem<vx::TerrainSystem>())
            p.y = std::max(p.y, terrains->GroundHeightAt(character, p.y));
    return p;
}

}  // namespace

GlobalEnums::GameMode ModeManager::CurrentMode() {
    GameController* hub = Hub();
    const ModeManager* modes = hub ? hub->_ModeManager.Get() : nullptr;
    return modes ? modes->_GameMode : GameMode::Strategy;
}

void ModeManager::Start() {
    _GameMode = _Sandbox ? GameMode::Sandbox : GameMode::Building;
    _PlayerFactionColor = GlobalEnums::FactionColor::Red;
}

void ModeManager::Update() {
    if (_DeadPlayerInstanced) {
        _DeadPlayerTimer += vx::Time::DeltaTime();
        if (_DeadPlayerTimer > kCorpseLatch) {
            _DeadPlayerInstanced = false;
            _DeadPlayerTimer = 0.0f;
        }
    }
    // A scene with a pause controller hands Escape to it, which leaves first person in the
    // same way; one owner of the key keeps a press from both leaving first person and pausing.
    const GameController* hub = Hub();
    const bool pauseOwnsEscape = hub != nullptr && GameController::RefAlive(hub->_PauseController);
    if (vx::Input::GetKeyDown(vx::Key::Escape) && !pauseOwnsEscape && !GameEnded() && _GameMode == GameMode::Fps)
        EscapeFpsMode();
}

void ModeManager::StartBattle() {
    GameController* hub = Hub();
    FactionController* ally = AllySide();

    // Steps that happen even when the battle may not start yet.
    if (ally != nullptr) {
        // Copy: making a soldier clickable must not be disturbed by list changes.
        const std::vector<vx::Ref<Soldier>> soldiers = ally->_FactionSoldiers;
        for (const vx::Ref<Soldier>& s : soldiers)
            if (Soldier* soldier = s.Get()) soldier->MakeSoldierClickable(true);
        ally->CreateArmyGroups();
    }
    SandboxController* sandbox = hub != nullptr ? hub->_SandboxController.Get() : nullptr;
    if (_GameMode == GameMode::Sandbox && sandbox != nullptr) sandbox->SaveSandboxLevel(sandbox->_NameOfSave, true);

    if (!CanStartBattle()) return;

    // A soldier placed a moment ago joins its side's list a little later; the battle's end
    // check must not find that side empty and end the battle before it began.
    for (Soldier* soldier : GetScene().FindObjectsOfType<Soldier>())
        if (!soldier->_Registered && soldier->_IsAlive && !soldier->GetGameObject().IsBeingDestroyed() &&
            soldier->_FactionController)
            soldier->LateRegistration();

    _GameMode = GameMode::Strategy;
    if (hub != nullptr)
        if (WinLossChecker* checker = hub->GetGameObject().GetComponent<WinLossChecker>()) checker->BeginStatistics();
    SetActive(_BuildingCanvas, false);
    SetActive(_RtsCanvas, true);

    if (hub != nullptr) {
        if (_Sandbox) {
            if (sandbox != nullptr) sandbox->_ActualEditMode = GlobalEnums::EditMode::None;
        }
        else DeleteGrid(_BuildArrayCreator);
        TutorialController::Report(7);
        if (::AudioManager* sounds = hub->_AudioManager.Get())
            AudioManager::PlayAt(sounds->_StartBattle, GetTransform().GetPosition());
    } else if (!_Sandbox) {
        DeleteGrid(_BuildArrayCreator);
    }
}

int32_t ModeManager::SoldiersNeededToStart() const {
    if (SavedValues::_IsTutorialEnded != 0 || _Sandbox) return 0;
    const FactionController* ally = AllySide();
    const size_t ownSoldiers = ally != nullptr ? ally->_FactionSoldiers.size() : 0;
    const size_t wanted = static_cast<size_t>(kSoldiersToStartInTutorial);
    if (ownSoldiers >= wanted) return 0;
    return static_cast<int32_t>(wanted - ownSoldiers);
}

bool ModeManager::CanStartBattle() const {
    const bool deploying = _GameMode == GameMode::Building || _GameMode == GameMode::Sandbox;
    return deploying && SoldiersNeededToStart() == 0;
}

void ModeManager::ChangeToFps() {
    if (_GameMode != GameMode::Strategy) return;
    _GameMode = GameMode::Fps;
    SetRtsCameraActive(false);
    SetActive(_RtsCanvas, false);
    if (!GameEnded()) SetActive(_FpsCanvas, true);
    ControlAllReset();
}

void ModeManager::ChangeToRts() {
    if (_GameMode != GameMode::Fps) return;
    _GameMode = GameMode::Strategy;
    SetRtsCameraActive(true);
    ResetTouchControl(_Joystick);
    SetActive(_FpsCanvas, false);
    if (!GameEnded()) SetActive(_RtsCanvas, true);
}

void ModeManager::SetRtsCameraActive(bool active) {
    // The whole object, not only the camera: its controls stop while first person runs, and
    // their on-enable step sets the strategy view up again on the way back.
    if (vx::Camera* camera = _RtsCamera.Get()) camera->GetGameObject().SetActive(active);
}

void ModeManager::ControlAllReset() {
    if (GameEnded()) return;
    ResetTouchControl(_Joystick);
    ResetTouchControl(_Touchpad);
}

void ModeManager::EscapeFpsMode() {
    LeaveFpsMode();
    ChangeToRts();
    if (GameController* hub = Hub())
        if (::AudioManager* sounds = hub->_AudioManager.Get())
            AudioManager::PlayAt(sounds->_Click, GetTransform().GetPosition(), GetTransform().GetRotation());
}

void ModeManager::LeaveFpsMode() {
    GameController* hub = Hub();
    // The strategy camera takes the pointer again whether or not a character is turned back.
    if (hub != nullptr) GiveCameraControl(*hub);
    Soldier_FPS* character = _PlayingFpsCharacter.Get();
    if (character == nullptr) return;
    RememberPlay(*character);
    const vx::Transform& t = character->GetTransform();

    if (character->_Rank != nullptr) {
        // The soldier takes over the character's current health and damage, and the name of
        // the soldier the character was made from.
        const Ranks& record = *character->_Rank;
        Soldier* s = SpawnSoldierOfRecord(record, Faction::Ally, UnitStrength::OfPlayer(record),
                                          StandingPlace(t.GetPosition()), t.GetRotation());
        if (s != nullptr) {
            if (!character->_SoldierName.empty()) s->GetGameObject().SetName(character->_SoldierName);
            s->_Health = character->_Health;
            s->_Damage = character->_Damage;
            s->_MaxHealth = record._Health;
            s->_RegisterOfficer = character->_RegisterOfficer;
            s->_MyGroup = character->_MyGroup;
            s->_GroupMemberOffset = character->_GroupMemberOffset;
            s->RegisterToGroup(character->_MyGroup);
            s->_IsFPShands = false;
        }
    }
    if (hub != nullptr) TutorialController::Report(11);
    // Its registration with the side ends with the object.
    character->GetScene().Destroy(&character->GetGameObject());
}

bool ModeManager::CanCreateFpsCharacter(const vx::Template& rank) { return rank.IsValid(); }

Soldier_FPS* ModeManager::CreateFpsCharacter(const vx::Template& rank, int32_t health, int32_t damage,
                                             const vx::Transform* pTransform, std::shared_ptr<Group> pGroup,
                                             vx::Vec3 pGroupMemberOffset) {
    if (pTransform == nullptr || !CanCreateFpsCharacter(rank)) return nullptr;
    vx::GameObject* o =
        vx::Instantiate(rank, pTransform->GetPosition() + vx::Vec3(0.0f, kFpsRaise, 0.0f), pTransform->GetRotation());
    Soldier_FPS* character = o != nullptr ? o->GetComponent<Soldier_FPS>() : nullptr;
    if (character == nullptr) {
        if (o != nullptr) o->GetScene().Destroy(o);
        return nullptr;
    }
    _PlayingFpsCharacter = character;
    // The soldier taken over lends the character its name for the soldier that comes back.
    if (pTransform->GetGameObject().GetComponent<Soldier>() != nullptr)
        character->_SoldierName = pTransform->GetGameObject().GetName();
    character->_Health = health;
    character->_FactionController = AllySide();
    character->_MyGroup = pGroup;
    character->RegisterToGroup(pGroup);
    character->_GroupMemberOffset = pGroupMemberOffset;
    character->_Damage = damage;
    character->_IsFPShands = true;
    if (character->_Rank != nullptr) SavedValues::_FpsSoldierIndex = static_cast<int32_t>(character->_Rank->_Rank);
    TutorialController::Report(10);
    return character;
}

Soldier* ModeManager::CreateSoldier(const Ranks& rank, const vx::Transform* pTransform, int32_t column, int32_t row,
                                    BuildSlot* pBuildSlot) {
    if (pTransform == nullptr) return nullptr;
    return CreateSoldierAt(rank, pTransform->GetPosition(), column, row, pBuildSlot);
}

Soldier* ModeManager::CreateSoldierAt(const Ranks& rank, vx::Vec3 position, int32_t column, int32_t row,
                                      BuildSlot* pBuildSlot) {
    // Deployed soldiers face along +X.
    Soldier* s = SpawnSoldierOfRecord(rank, Faction::Ally, UnitStrength::OfPlayer(rank), position,
                                      vx::Euler(0.0f, 90.0f, 0.0f));
    if (s == nullptr) return nullptr;
    s->_Column = column;
    s->_Row = row;
    s->_MyBuildSlot = pBuildSlot;
    return s;
}

Soldier* ModeManager::CreateSoldier(const Ranks& rank, const vx::Transform* pTransform, int32_t number) {
    if (pTransform == nullptr) return nullptr;
    int32_t health = -1;
    if (_GameMode != GameMode::Building && _GameMode != GameMode::Sandbox) {
        // A crew member of the first-person cannon, with half its stored health.
        const Soldier_FPS* cannon = _PlayingFpsCharacter.Get();
        if (cannon == nullptr) return nullptr;
        if (number == 1 && cannon->_Cannoner1Alive) health = cannon->_Cannoneer1Health / 2;
        else if (number == 2 && cannon->_Cannoner2Alive) health = cannon->_Cannoneer2Health / 2;
        else return nullptr;
    }
    Soldier* s = SpawnSoldierOfRecord(rank, Faction::Ally, UnitStrength::OfPlayer(rank), pTransform->GetPosition(),
                                      vx::Euler(0.0f, 90.0f, 0.0f));
    if (s != nullptr && health >= 0) s->_Health = health;
    return s;
}

int32_t ModeManager::HealthBonusOfUnitLevel(const Ranks& rank) {
    return HealthBonusOfLevel(UnitStrength::OfPlayer(rank).level);
}

int32_t ModeManager::DamageBonusOfUnitLevel(const Ranks& rank) {
    return DamageBonusOfLevel(rank, UnitStrength::OfPlayer(rank).level);
}

void ModeManager::FPShandsDie(const vx::Transform* pTransform) {
    if (_DeadPlayerInstanced || pTransform == nullptr) return;
    _DeadPlayerInstanced = true;

    const Soldier_FPS* character = _PlayingFpsCharacter.Get();
    if (character != nullptr) RememberPlay(*character);
    if (character != nullptr && character->_Rank != nullptr) {
        const Ranks& record = *character->_Rank;
        Soldier* corpse = SpawnSoldierOfRecord(record, Faction::Ally, UnitStrength::OfPlayer(record),
                                               StandingPlace(pTransform->GetPosition()), pTransform->GetRotation());
        if (corpse != nullptr) {
            if (!character->_SoldierName.empty()) corpse->GetGameObject().SetName(character->_SoldierName);
            corpse->_RegisterOfficer = character->_RegisterOfficer;
            // Dying at once leaves the ragdoll as the corpse.
            corpse->_IsAlive = false;
            corpse->Die();
        }
    }
    if (GameController* hub = Hub()) GiveCameraControl(*hub);
}

void ModeManager::RememberPlay(const Soldier_FPS& character) {
    lastFirstPerson_ = FirstPersonPlay{character._Rank, character._Health, character.GetKills()};
}

void ModeManager::BackToSandboxMode() {
    if (_GameMode != GameMode::Sandbox) {
        // A sandbox battle ran: the reloaded sandbox restores the scene saved at its start.
        SavedValues::_LoadAutoSave = true;
        SavedValues::_LoadSandboxScene.reset();
    }
    const std::string name = GetScene().GetName();
    GameController* hub = Hub();
    if (ScenesController* flow = hub ? hub->_ScenesController.Get() : nullptr) flow->SceneLoad(name);
    else GetScene().RequestLoad(name);
}

#include "game/deployment/LevelSetup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "game/battle/ModeManager.h"
#include "game/cameras/CameraControls.h"
#include "game/core/GameController.h"
#include "game/core/SavedValues.h"
#include "game/core/ScenesController.h"
#include "game/deployment/BuildArray.h"
#include "game/deployment/MoneyManager.h"
#include "game/sandbox/LevelWeatherManager.h"

namespace {
void SetAllActive(const std::vector<vx::ObjectRef>& objects, bool active) {
    for (const vx::ObjectRef& ref : objects)
        if (vx::GameObject* o = ref.Get()) o->SetActive(active);
}

void DestroyInactive(const std::vector<vx::ObjectRef>& objects) {
    for (const vx::ObjectRef& ref : objects)
        if (vx::GameObject* o = ref.Get())
            if (!o->IsActiveSelf() && !o->IsBeingDestroyed()) o->GetScene().Destroy(o);
}
}  // namespace

int32_t LevelSetup::AdjustedBudget(int32_t budget, int32_t faction, int32_t difficulty) {
    if (faction == 1) budget += kBarbarianBonus;
    return budget - kDifficultyPenalty * difficulty;
}

bool LevelSetup::InSandbox() const {
    const GameController* hub = GameController::_I.Get();
    return hub != nullptr && hub->IsSandboxScene();
}

// The hub does not know the deployment room: the level setup makes itself known, when it wakes
// and again when it starts (for a setup created before its hub).
void LevelSetup::RegisterWithHub() {
    if (GameController* hub = GameController::_I.Get(); hub && &hub->GetScene() == &GetScene()) hub->_LevelSetup = this;
}

void LevelSetup::Awake() { RegisterWithHub(); }

void LevelSetup::Start() {
    // 0. Known to the hub; the scene flow, which starts after the level setup, decides from
    //    this scene's number where the chapter ends (see ScenesController::Start).
    RegisterWithHub();
    if (GameController* hub = GameController::_I.Get())
        if (ScenesController* flow = hub->_ScenesController.Get()) flow->_NumberOfLevel = _NumberOfLevel;

    // 1. The scene's weather manager, when it has one.
    if (LevelWeatherManager* weather = GetScene().FindObjectOfType<LevelWeatherManager>()) _LevelWeatherManager = weather;

    // 2. Test switch: the forced level replaces the requested one, once.
    if (_TestLoadLevel && _LevelToSetupTest.has_value()) {
        SavedValues::_LevelToLoad = *_LevelToSetupTest;
        _LevelToSetupTest.reset();
    }

    // 3. Nothing below happens in a sandbox scene.
    if (InSandbox()) return;

    // 4. Every side object of every level starts switched off.
    for (const LevelConfiguration& level : _LevelConfigurations) {
        SetAllActive(level._BarbariansActivate, false);
        SetAllActive(level._RomansActivate, false);
    }

    // 5. Every configuration with the requested name is applied, in array order.
    for (size_t i = 0; i < _LevelConfigurations.size(); ++i)
        if (_LevelConfigurations[i]._NameOfLevel == SavedValues::_LevelToLoad) Apply(_LevelConfigurations[i], i);

    // 6. Only the matched level's objects of the side played remain.
    for (const LevelConfiguration& level : _LevelConfigurations) {
        DestroyInactive(level._BarbariansActivate);
        DestroyInactive(level._RomansActivate);
    }

    // 7. - 8.
    GameController* hub = GameController::_I.Get();
    if (ModeManager* modes = hub ? hub->_ModeManager.Get() : nullptr) modes->_PlayerFactionColor = _PlayerFactionColor;
    Invoke("LateStart", kLateStartDelay);
}

void LevelSetup::Apply(const LevelConfiguration& level, size_t index) {
    const bool barbarians = SavedValues::_Faction == 1;
    GameController* hub = GameController::_I.Get();
    ModeManager* modes = hub ? hub->_ModeManager.Get() : nullptr;

    _ActualLevelConfiguration = static_cast<int32_t>(index);
    _LevelMoneyBudget = level._LevelMoneyBudget;

    // The strategy camera stands at the side's marker.
    const vx::GameObject* marker = (barbarians ? level._CameraPositionBARBARIANS : level._CameraPositionROMANS).Get();
    if (vx::Camera* camera = modes ? modes->_RtsCamera.Get() : nullptr; camera && marker) {
        camera->GetTransform().SetPosition(marker->GetTransform().GetPosition());
        camera->GetTransform().SetEulerAngles(marker->GetTransform().GetEulerAngles());
    }

    if (ScenesController* flow = hub ? hub->_ScenesController.Get() : nullptr) {
        flow->_NextLevel = level._NextLevel;
        flow->_NextScene = level._NextScene;
    }
    SavedValues::_LevelToGoFromRatedMenu = level._NextScene;

    if (CameraControls* controls = hub ? hub->_CameraControls.Get() : nullptr) {
        if (barbarians)
            controls->SetStop(level._MapMinXpositionBARBARIAN, level._MapMaxXpositionBARBARIAN);
        else
            controls->SetStop(level._MapMinXpositionROMANS, level._MapMaxXpositionROMANS);
    }

    if (SavedValues::_Faction == 1) SetAllActive(level._BarbariansActivate, true);
    if (SavedValues::_Faction == 0) SetAllActive(level._RomansActivate, true);

    if (LevelWeatherManager* weather = _LevelWeatherManager.Get()) {
        SavedValues::_LevelDayTime = static_cast<int32_t>(level._Daytime);
        SavedValues::_LevelFog = static_cast<int32_t>(level._Fog);
        SavedValues::_LevelRain = static_cast<int32_t>(level._Rain);
        weather->SetScene();
    }

    if (modes) {
        if (SavedValues::_Faction == 1) modes->_BuildArrayCreator = level._BuildArrayBarbarians;
        if (SavedValues::_Faction == 0) modes->_BuildArrayCreator = level._BuildArrayRomans;
    }
}

void LevelSetup::LateStart() {
    if (InSandbox()) return;
    SetDificculty();
    GameController* hub = GameController::_I.Get();
    if (MoneyManager* money = hub ? hub->_MoneyManager.Get() : nullptr) money->SetMoney(_LevelMoneyBudget);
}

void LevelSetup::ApplyDifficultyChange(int32_t previousDifficulty) {
    if (InSandbox() || IsInvoking("LateStart")) return;
    const int32_t change = kDifficultyPenalty * (previousDifficulty - SavedValues::_Difficulty);
    if (change == 0) return;
    _LevelMoneyBudget += change;
    GameController* hub = GameController::_I.Get();
    const ModeManager* modes = hub ? hub->_ModeManager.Get() : nullptr;
    if (modes == nullptr || modes->_GameMode != GlobalEnums::GameMode::Building) return;
    if (MoneyManager* money = hub->_MoneyManager.Get()) money->IncreaseMoney(change);
}

void LevelSetup::SetDificculty() {
    _LevelMoneyBudget = AdjustedBudget(_LevelMoneyBudget, SavedValues::_Faction, SavedValues::_Difficulty);
}

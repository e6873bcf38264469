#include "game/battle/BattleScreen.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/battle/ModeManager.h"
#include "game/core/AudioManager.h"
#include "game/core/GameController.h"

namespace {
using GameMode = GlobalEnums::GameMode;
GameController* Hub() { return GameController::_I.Get(); }
}  // namespace

void BattleScreen::Start() {
    // The battle screen waits for StartBattle while a deployment screen is up; a scene that
    // has none has nothing to deploy on, so its battle screen is the one to show.
    const GameController* hub = Hub();
    const ModeManager* modes = hub != nullptr ? hub->_ModeManager.Get() : nullptr;
    if (modes == nullptr) return;
    const bool deploying = modes->_GameMode == GameMode::Building || modes->_GameMode == GameMode::Sandbox;
    const bool deploymentScreen = static_cast<bool>(modes->_BuildingCanvas);
    if (vx::GameObject* canvas = _StrategyCanvas.Get()) canvas->SetActive(!(deploying && deploymentScreen));
}

void BattleScreen::LoadNextLevel() {
    // After the last level of a chapter the next scene is the menu: it opens on the level
    // selection, where the next chapter waits.
    ForwardToSceneFlow("MenuActive", vx::OpArg::String(kLevelMenu));
    if (ForwardToSceneFlow("LoadNextLevel")) return;
    PlayClick();
    LoadScene(GetScene().GetName());
}

void BattleScreen::RestartLevel() {
    if (ForwardToSceneFlow("RestartLevel")) return;
    PlayClick();
    LoadScene(GetScene().GetName());
}

void BattleScreen::BackToMenu() {
    // The player comes back to choose the next battle: the menu opens on the level selection.
    ForwardToSceneFlow("MenuActive", vx::OpArg::String(kLevelMenu));
    if (ForwardToSceneFlow("BackToMenu")) return;
    PlayClick();
    LoadScene(kMenuScene);
}

bool BattleScreen::ForwardToSceneFlow(std::string_view operation, const vx::OpArg& arg) {
    GameController* hub = Hub();
    if (hub == nullptr) return false;
    // The scene flow controller is reached by name, so this screen does not depend on it.
    auto* flow = static_cast<vx::Behaviour*>(vx::detail::BehaviourSlots().Get(hub->_ScenesController.GetId()));
    return flow != nullptr && flow->HasOperation(operation) && flow->CallOperation(operation, arg);
}

void BattleScreen::LoadScene(const std::string& sceneName) {
    if (vx::SceneRegistry::Find(sceneName) == nullptr) {
        VX_LOG("BattleScreen: no scene named " << sceneName << " to load");
        return;
    }
    vx::Time::SetTimeScale(1.0f);
    GetScene().RequestLoad(sceneName);
}

void BattleScreen::PlayClick() {
    if (const GameController* hub = Hub())
        if (const AudioManager* sounds = hub->_AudioManager.Get())
            AudioManager::PlayAt(sounds->_Click, GetTransform().GetPosition(), GetTransform().GetRotation());
}

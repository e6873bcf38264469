#include "game/frontend/PauseController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/battle/ModeManager.h"
#include "game/battle/WinLossChecker.h"
#include "game/core/AudioManager.h"
#include "game/core/GameController.h"
#include "game/core/ModulesToCome.h"
#include "game/deployment/MoneyManager.h"

namespace {
using GameMode = GlobalEnums::GameMode;

GameController* Hub() { return GameController::_I.Get(); }

bool Shown(const vx::ObjectRef& ref) {
    const vx::GameObject* o = ref.Get();
    return o != nullptr && o->IsActiveSelf();
}

void SetActive(const vx::ObjectRef& ref, bool active) {
    if (vx::GameObject* o = ref.Get()) o->SetActive(active);
}
}  // namespace

void PauseController::Start() {
    // The battle screens are the mode manager's unless the scene names others.
    if (GameController* hub = Hub())
        if (const ModeManager* modes = hub->_ModeManager.Get()) {
            if (!_BuildCanvas) _BuildCanvas = modes->_BuildingCanvas;
            if (!_RTSCanvas) _RTSCanvas = modes->_RtsCanvas;
            if (!_FPSCanvas) _FPSCanvas = modes->_FpsCanvas;
        }
}

void PauseController::Update() {
    if (vx::Input::GetKeyDown(vx::Key::Escape) || vx::Input::GetKeyDown(vx::Key::Back)) Back();
    // The pause button stands beside whichever battle screen is up.
    const bool screenShown = Shown(_BuildCanvas) || Shown(_RTSCanvas) || Shown(_FPSCanvas);
    if (Shown(_PauseButton) != screenShown) SetActive(_PauseButton, screenShown);
}

void PauseController::Back() {
    if (WinLossChecker::HasBattleEnded()) return;
    if (Shown(_OptionsMenu) || Shown(_RestartAskMenu) || Shown(_QuitAskMenu)) {
        GoToMainPauseMenu();
        return;
    }
    if (Shown(_PauseMenu)) {
        ContinueGame();
        return;
    }
    if (ModeManager* modes = Hub() ? Hub()->_ModeManager.Get() : nullptr; modes && modes->_GameMode == GameMode::Fps) {
        modes->EscapeFpsMode();
        return;
    }
    PauseGame();
}

bool PauseController::IsPaused() const {
    return Shown(_PauseMenu) || Shown(_OptionsMenu) || Shown(_RestartAskMenu) || Shown(_QuitAskMenu);
}

void PauseController::PauseGame() {
    vx::Time::SetTimeScale(0.0f);
    SetLastActiveCanvas();
    DisableAllCanvases();
    SetActive(_PauseMenu, true);
    PlayClick();
}

void PauseController::ContinueGame() {
    vx::Time::SetTimeScale(1.0f);
    DisableAllCanvases();
    SetActive(_LastActiveCanvas, true);
    SetActive(_PauseButton, static_cast<bool>(_LastActiveCanvas));
    // The deployment screen shows the coins as they are now (the options may have changed
    // the budget while its buttons were hidden).
    if (GameController* hub = Hub())
        if (_LastActiveCanvas.Get() == _BuildCanvas.Get())
            if (MoneyManager* money = hub->_MoneyManager.Get()) money->UpdateMoney();
    PlayClick();
}

void PauseController::GoToMainPauseMenu() {
    ShowOnly(_PauseMenu);
    PlayClick();
}

void PauseController::GoToQuitAskMenu() {
    ShowOnly(_QuitAskMenu);
    PlayClick();
}

void PauseController::GoToRestartAskMenu() {
    ShowOnly(_RestartAskMenu);
    PlayClick();
}

void PauseController::GoToOptionsMenu() {
    ShowOnly(_OptionsMenu);
    PlayClick();
}

void PauseController::ShowOnly(const vx::ObjectRef& panel) {
    DisableAllCanvases();
    SetActive(panel, true);
}

void PauseController::SetLastActiveCanvas() {
    if (Shown(_BuildCanvas)) _LastActiveCanvas = _BuildCanvas;
    else if (Shown(_RTSCanvas)) _LastActiveCanvas = _RTSCanvas;
    else _LastActiveCanvas = _FPSCanvas;
}

void PauseController::DisableAllCanvases() {
    for (const vx::ObjectRef* panel : {&_BuildCanvas, &_RTSCanvas, &_FPSCanvas, &_PauseMenu, &_OptionsMenu,
                                       &_RestartAskMenu, &_QuitAskMenu, &_LevelAskMenu, &_PauseButton})
        SetActive(*panel, false);
    later::CloseInfoBox();
}

void PauseController::PlayClick() {
    if (const GameController* hub = Hub())
        if (const AudioManager* sounds = hub->_AudioManager.Get())
            AudioManager::PlayAt(sounds->_Click, GetTransform().GetPosition(), GetTransform().GetRotation());
}

/*
 * Which objects are active is the pause state itself: Back, IsPaused and Update ask the panels and
 * screens instead of keeping a separate flag. PauseGame stops time, records the battle screen and
 * swaps it for the pause menu; the GoTo operations swap panels while time stays stopped;
 * ContinueGame undoes it all from _LastActiveCanvas and _TimeScale. Update turns keys into these
 * same operations, then brings the pause button and the speed bar in line with the battle screens.
 */
#include "game/frontend/PauseController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "game/battle/ModeManager.h"
#include "game/battle/WinLossChecker.h"
#include "game/core/AudioManager.h"
#include "game/core/GameController.h"
#include "game/deployment/MoneyManager.h"
#include "game/frontend/Cutscener.h"
#include "game/frontend/InfoController.h"

#include <cmath>
#include <iterator>
#include <string>

namespace {
using GameMode = GlobalEnums::GameMode;

GameController* Hub() { return GameController::_I.Get(); }

// Looks at the object's own switch, not its parents', and counts an empty reference as hidden.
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
    // A cutscene takes no pause or speed keys: its own taps skip it, and a pause opened now
    // would lie hidden under it.
    const bool cutscene = Cutscener::IsPlaying(GetScene());
    if (!cutscene && (vx::Input::GetKeyDown(vx::Key::Escape) || vx::Input::GetKeyDown(vx::Key::Back))) Back();
    // Read after Back, so a pause opened or closed by Escape in this frame is already seen.
    const bool screenShown = Shown(_BuildCanvas) || Shown(_RTSCanvas) || Shown(_FPSCanvas);
    // In first person Space strikes (FpsController), and the unit's status has the speeds' place.
    const bool firstPerson = Shown(_FPSCanvas);
    if (!cutscene && !WinLossChecker::HasBattleEnded()) {
        if (vx::Input::GetKeyDown(vx::Key::Space)) {
            if (Shown(_PauseMenu)) ContinueGame();
            else if (screenShown && !firstPerson) PauseGame();
        }
        if (vx::Input::GetKeyDown(vx::Key::RightBracket)) FasterTime();
        if (vx::Input::GetKeyDown(vx::Key::LeftBracket)) SlowerTime();
    }
    // The pause button and the speeds stand beside whichever battle screen is up.
    if (Shown(_PauseButton) != screenShown) SetActive(_PauseButton, screenShown);
    // With _TimeScaleWhileBuilding off, the deployment screen shows the pause button but no
    // speeds; those appear with the strategy screen.
    const bool speedsShown = !firstPerson && (_TimeScaleWhileBuilding ? screenShown : Shown(_RTSCanvas));
    if (_TimeScaleBar && Shown(_TimeScaleBar) != speedsShown) SetActive(_TimeScaleBar, speedsShown);
}

void PauseController::TimeScale(float scale) {
    // The search starts from 1 and moves only to a strictly nearer speed, so a tie keeps the
    // earlier find: 0.75 stays at 1, and 3, equally far from 2 and 4, gives 2.
    float best = 1.0f;
    for (float s : kTimeScales)
        if (std::abs(s - scale) < std::abs(best - scale)) best = s;
    _TimeScale = best;
    // A scale of 0 means something has stopped the game, and writing the speed now would set the
    // battle running behind an open pause menu.
    if (vx::Time::TimeScale() > 0.0f) vx::Time::SetTimeScale(_TimeScale);
    ShowChosenTimeScale();
}

void PauseController::FasterTime() {
    // The speeds ascend, so the first larger one is the next step: 1 goes to 2. At 4 none is
    // larger and nothing happens.
    for (float s : kTimeScales)
        if (s > _TimeScale) {
            TimeScale(s);
            return;
        }
}

void PauseController::SlowerTime() {
    // Walked from the fastest down so that the first smaller speed is the neighbour: 1 goes to
    // 0.5, where a forward walk would stop at 0.25.
    for (auto it = std::rbegin(kTimeScales); it != std::rend(kTimeScales); ++it)
        if (*it < _TimeScale) {
            TimeScale(*it);
            return;
        }
}

void PauseController::ShowChosenTimeScale() {
    const vx::GameObject* bar = _TimeScaleBar.Get();
    if (!bar) return;
    // TimeScale copies its result out of kTimeScales, so the exact float comparison below finds
    // the chosen button. A button missing from the bar is passed over.
    for (size_t i = 0; i < std::size(kTimeScales); ++i)
        if (vx::Transform* b = bar->GetTransform().Find(TimeScaleButtonName(kTimeScales[i])))
            if (auto* image = b->GetGameObject().GetComponent<vx::UiImage>())
                image->color = kTimeScales[i] == _TimeScale ? vx::Color{0.62f, 0.42f, 0.12f, 1.0f}
                                                            : vx::Color{0.35f, 0.27f, 0.14f, 1.0f};
}

std::string PauseController::TimeScaleButtonName(float scale) {
    // The two fractions are spelled out because the integer cast would turn both into 0.
    std::string arg = scale == 0.25f ? "0_25" : scale == 0.5f ? "0_5" : std::to_string(static_cast<int>(scale));
    return "TimeScaleButton" + arg;
}

// The panels are tested before the game mode because PauseGame leaves _GameMode alone: after a
// pause begun in first person, Escape must continue the game, not leave first person.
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
    // This must come before DisableAllCanvases: once the screens are hidden, the tests in
    // SetLastActiveCanvas fail and first person would be recorded whatever was shown.
    SetLastActiveCanvas();
    DisableAllCanvases();
    SetActive(_PauseMenu, true);
    PlayClick();
}

void PauseController::ContinueGame() {
    vx::Time::SetTimeScale(_TimeScale);
    DisableAllCanvases();
    SetActive(_LastActiveCanvas, true);
    // DisableAllCanvases has just hidden the button too, so it is shown again here, provided there
    // is a screen to return to.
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

// The time scale and _LastActiveCanvas are left alone, so the player can move between panels and
// still continue to the right screen.
void PauseController::ShowOnly(const vx::ObjectRef& panel) {
    DisableAllCanvases();
    SetActive(panel, true);
}

void PauseController::SetLastActiveCanvas() {
    // First person is the fallback, so it is recorded even when none of the three screens is
    // shown.
    if (Shown(_BuildCanvas)) _LastActiveCanvas = _BuildCanvas;
    else if (Shown(_RTSCanvas)) _LastActiveCanvas = _RTSCanvas;
    else _LastActiveCanvas = _FPSCanvas;
}

void PauseController::DisableAllCanvases() {
    // The speed bar is not in this list; Update hides it once no battle screen is shown.
    for (const vx::ObjectRef* panel : {&_BuildCanvas, &_RTSCanvas, &_FPSCanvas, &_PauseMenu, &_OptionsMenu,
                                       &_RestartAskMenu, &_QuitAskMenu, &_LevelAskMenu, &_PauseButton})
        SetActive(*panel, false);
    if (GameController* hub = Hub())
        if (InfoController* info = hub->_InfoController.Get()) info->CloseBox();
}

void PauseController::PlayClick() {
    if (const GameController* hub = Hub())
        if (const AudioManager* sounds = hub->_AudioManager.Get())
            AudioManager::PlayAt(sounds->_Click, GetTransform().GetPosition(), GetTransform().GetRotation());
}

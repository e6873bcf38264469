#include "game/core/ScenesController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
#include "game/core/AudioManager.h"
#include "game/core/GameController.h"
#include "game/core/SavedValues.h"

namespace {
constexpr const char* kMenuScene = "Scene_Menu";
constexpr const char* kRateGameScene = "Scene_RateGame";
constexpr const char* kBarracksScene = "Scene_Barracks";
constexpr const char* kFadeTag = "UIfade";

void PlayClick(const vx::Transform& at) {
    GameController* hub = GameController::_I.Get();
    if (AudioManager* sounds = hub ? hub->_AudioManager.Get() : nullptr)
        AudioManager::PlayAt(sounds->_Click, at.GetPosition(), at.GetRotation());
}
}  // namespace

vx::Operation ScenesController::MenuActiveOperation() {
    // One name for both forms: a button carrying a number opens that tab, any other opens tab 1.
    return vx::Operation{"MenuActive", [](vx::Behaviour& b, const vx::OpArg& a) {
                             auto& self = static_cast<ScenesController&>(b);
                             if (a.kind == vx::OpArg::Kind::Int || a.kind == vx::OpArg::Kind::Float)
                                 self.MenuActive(a.i);
                             else
                                 self.MenuActive(a.s);
                         }};
}

// ---- scene start --------------------------------------------------------------------------

void ScenesController::Awake() { playingIndex_ = SavedValues::_ActualLevelPlayingIndex; }

void ScenesController::Start() {
    vx::Scene& scene = GetScene();
    if (vx::GameObject* panel = scene.FindWithTag(kFadeTag)) _UIFade = panel->GetComponent<vx::CanvasGroup>();
    vx::Time::SetTimeScale(1.0f);  // a scene left while paused starts unpaused
    SetFadeOpacity(1.0f);
    _SceneName = scene.GetName();

    // After the sandbox and after the last level of a chapter the game returns to the menu.
    // This runs after the level setup's start (it is created first), which has handed over
    // the scene's number and its next scene, so this has the last word.
    GameController* hub = GameController::_I.Get();
    const bool sandbox = hub != nullptr && hub->IsSandboxScene();
    const bool lastLevel = _SceneName != kMenuScene && _SceneName != kRateGameScene && _SceneName != kBarracksScene &&
                           _NumberOfLevel > kLastLevelNumber;
    if (sandbox || lastLevel) _NextScene = kMenuScene;
}

// ---- every frame ----------------------------------------------------------------------------

void ScenesController::Update() {
    ++StartWorkingTimer;
    if (StartWorkingTimer <= kIdleFrames) return;
    const float dt = vx::Time::UnscaledDeltaTime();
    const float opacity = GetFadeOpacity();

    if (!_PlayerReachedEnd) {
        // Opening fade to clear; in the frame it reaches clear a pending cycle already starts.
        if (!_FadedOut) {
            const float next = opacity - dt;
            if (next > 0.0f) {
                SetFadeOpacity(next);
                return;
            }
            SetFadeOpacity(0.0f);
            _FadedOut = true;
        }
        if (_CycleFinished) return;
        // Cycle: up to black, then the opening fade clears the screen again.
        const float now = GetFadeOpacity();
        if (now >= 1.0f) {
            _FadedOut = false;
            _CycleFinished = true;
        } else {
            SetFadeOpacity(now + dt);
        }
        return;
    }

    // A load is requested: fade to black, then load.
    if (opacity >= 1.0f || !_UIFade) {
        if (!GetScene().RequestLoad(_SceneIwillLoad)) LoadRefused();
    } else {
        SetFadeOpacity(opacity + dt);
    }
}

void ScenesController::LoadRefused() {
    // The engine has logged the missing scene. The rating prompt is only a detour: without it
    // the player goes straight on to where it would have led.
    const std::string& after = SavedValues::_LevelToGoFromRatedMenu;
    if (_SceneIwillLoad == kRateGameScene && !after.empty() && after != kRateGameScene && GetScene().RequestLoad(after))
        return;
    // This scene stays: it fades in again and its buttons act again.
    _PlayerReachedEnd = false;
    _SceneIwillLoad.clear();
    _LoadNextPressed = false;
    _FadedOut = false;
    _CycleFinished = true;
}

float ScenesController::GetFadeOpacity() const {
    const vx::CanvasGroup* panel = _UIFade.Get();
    return panel ? panel->alpha : 0.0f;
}

void ScenesController::SetFadeOpacity(float alpha) {
    if (vx::CanvasGroup* panel = _UIFade.Get()) {
        panel->alpha = alpha;
        // A clear panel lets the pointer through; a black one holds it while it covers the screen.
        panel->blocksRaycasts = alpha > 0.0f;
    }
}

// ---- operations -----------------------------------------------------------------------------

void ScenesController::SceneLoad(const std::string& _SceneToLoad) {
    _PlayerReachedEnd = true;
    _SceneIwillLoad = _SceneToLoad;
    PlayClick(GetTransform());
}

void ScenesController::SetLevelToLoad(const std::string& pLevelToLoad) { SavedValues::_LevelToLoad = pLevelToLoad; }

void ScenesController::SetActualPlayingLevel(int pActualPlayingLevel) {
    VX_LOG("PLAYING LEVEL WITH INDEX : " << pActualPlayingLevel);
    SavedValues::_ActualLevelPlayingIndex = pActualPlayingLevel;
}

void ScenesController::MenuActive(const std::string& menuToOpen) { SavedValues::_MenuToOpen = menuToOpen; }

void ScenesController::MenuActive(int menuToOpen) { SavedValues::_IndexToOpen = menuToOpen; }

bool ScenesController::RatingDetourDue() const {
    return SavedValues::_GamesWon >= kGamesWonForRating && SavedValues::_GameRated == 0;
}

void ScenesController::LoadNextLevel() {
    if (_LoadNextPressed) return;
    _LoadNextPressed = true;
    SavedValues::_LevelToLoad = _NextLevel;
    if (!RatingDetourDue()) {
        SceneLoad(_NextScene);
        return;
    }
    SavedValues::_LevelToGoFromRatedMenu = _NextScene;
    LoadRateGameLevel();
}

void ScenesController::BackToMenu() {
    if (_LoadNextPressed) return;
    _LoadNextPressed = true;
    if (!RatingDetourDue()) {
        SceneLoad(kMenuScene);
        return;
    }
    SavedValues::_LevelToGoFromRatedMenu = kMenuScene;
    LoadRateGameLevel();
}

void ScenesController::LoadRateGameLevel() { SceneLoad(kRateGameScene); }

void ScenesController::LoadLevelFromRateGame() { SceneLoad(SavedValues::_LevelToGoFromRatedMenu); }

void ScenesController::RestartLevel() {
    // A victory has already handed the next level's index over; the replay keeps its own.
    SavedValues::_ActualLevelPlayingIndex = playingIndex_;
    _PlayerReachedEnd = true;
    _SceneIwillLoad = GetScene().GetName();
    PlayClick(GetTransform());
}

void ScenesController::ContinueToNextLevel() {
    VX_LOG("ContinueToNext Level se použila");
    if (_NextScene.empty()) {
        VX_LOG("Pozor, nedoplnil jsi jaky je NextLevel!");
        return;
    }
    SavedValues::_LevelToLoad = _NextLevel;
    VX_LOG(_NextLevel);
    _PlayerReachedEnd = true;
    _SceneIwillLoad = _NextScene;
}

void ScenesController::FadeScreenEffect() { _CycleFinished = false; }

#pragma once
// ScenesController: the scene flow of one scene. It fades the screen in from black when the
// scene starts, fades it out before the next scene loads, runs the short fade-to-black-and-back
// cycle used when the player takes over a soldier, and decides which scene and level follow a
// battle - through the rating prompt once enough battles are won and the game is not rated.
//
// Fades are measured in unscaled time, so they run at the same speed while the game is paused
// (the question menus after a battle stop time). Opacity 1 is black, 0 is clear.
//
// Fade states: fading in (1 -> 0) -> clear -> optionally cycling (0 -> 1 -> 0) -> fading out
// after a load request (-> 1) -> next scene. A load request cannot be withdrawn; a later
// SceneLoad in the same scene replaces the scene to load. A scene that does not exist is
// logged once the screen is black, and the scene fades in again with its buttons working.

#include "engine/core/Behaviour.h"

#include <cstdint>
#include <string>

namespace vx {
class CanvasGroup;
}

class ScenesController : public vx::Behaviour {
    VX_OPERATIONS(ScenesController, vx::Behaviour, VX_OP_STRING(SceneLoad), VX_OP_STRING(SetLevelToLoad),
                  VX_OP_INT(SetActualPlayingLevel), MenuActiveOperation(), VX_OP(LoadNextLevel), VX_OP(BackToMenu),
                  VX_OP(LoadRateGameLevel), VX_OP(LoadLevelFromRateGame), VX_OP(RestartLevel),
                  VX_OP(ContinueToNextLevel), VX_OP(FadeScreenEffect))

    std::string _SceneName;                 // the active scene, taken at start
    std::string _NextScene;                 // scene after this level (set by the level setup)
    std::string _NextLevel;                 // level configuration to build there
    vx::Ref<vx::CanvasGroup> _UIFade;       // the black fade panel (tag "UIfade")
    bool _PlayerReachedEnd = false;         // a scene load has been requested
    std::string _SceneIwillLoad;            // scene to load once the screen is black
    bool _FadedOut = false;                 // the opening fade to clear has finished
    bool _CycleFinished = true;             // no fade-to-black-and-back cycle is running
    int32_t StartWorkingTimer = 0;          // frames since the scene started
    bool _LoadNextPressed = false;          // next level or back to menu used in this scene
    int32_t _NumberOfLevel = 0;             // campaign number of this scene (from the level setup)

    // Frames at the start of a scene during which nothing fades (the first frames are long).
    static constexpr int32_t kIdleFrames = 3;
    // Won battles from which leaving a level goes through the rating prompt.
    static constexpr int32_t kGamesWonForRating = 5;
    // Levels numbered above this return to the menu afterwards (the end of a chapter).
    static constexpr int32_t kLastLevelNumber = 26;

    // ---- bound to buttons -----------------------------------------------------------------
    // Fades out and loads the named scene; plays the click sound.
    void SceneLoad(const std::string& _SceneToLoad);
    // The level configuration the next battle scene builds ("Level1", ...).
    void SetLevelToLoad(const std::string& pLevelToLoad);
    // The campaign number of the level about to be played (logged).
    void SetActualPlayingLevel(int pActualPlayingLevel);
    // The main menu opens tab 1 on entry (string) or the given tab (int).
    void MenuActive(const std::string& menuToOpen);
    void MenuActive(int menuToOpen);
    // After a victory: the next level, through the rating prompt when it is due. Once per scene.
    void LoadNextLevel();
    // Back to the main menu, through the rating prompt when it is due. Once per scene, shared
    // with LoadNextLevel.
    void BackToMenu();
    void LoadRateGameLevel();
    // The rating prompt's answers continue to _LevelToGoFromRatedMenu.
    void LoadLevelFromRateGame();
    // Reloads the active scene; the same level configuration is built again, with the level
    // index this scene was started with.
    void RestartLevel();
    // The next level without the rating detour and without a sound.
    void ContinueToNextLevel();
    // One fade-to-black-and-back cycle.
    void FadeScreenEffect();

    // The fade panel's opacity; 0 without a panel.
    float GetFadeOpacity() const;

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    static ::vx::Operation MenuActiveOperation();
    void SetFadeOpacity(float alpha);
    bool RatingDetourDue() const;
    // The engine refused to load _SceneIwillLoad (no such scene): go on past a missing rating
    // prompt, else stay in this scene and fade it in again.
    void LoadRefused();
    int32_t playingIndex_ = 0;  // _ActualLevelPlayingIndex when this scene was created
};
